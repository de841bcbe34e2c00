/*
 * Describes the byte layouts of the supplementary records, finds a person's record in their files
 * and builds the paths of note files. Each layout is a single template that gives every field's
 * offset and length and leaves the direction to the `io` object, so Pack, Unpack and View cannot
 * drift apart. A lookup either scans the file from record 1 or goes through an OwnerIndex kept per
 * kind in Store().ownerIndexes. On the indexed path OwnerIndexOf picks the index, FirstOf reads on
 * as needed, and InBlock then saves a second read. The lookup functions hold a StoreFileGuard
 * while they read; OwnerIndex itself relies on its caller's.
 */
#include "store/supplementary.h"

#include <algorithm>

#include "store/field_codec.h"
#include "store/file_set.h"

namespace store {
namespace {

// Character counts without the length byte, so a slot is one byte longer: a date at 4 fills 4 to
// 17, and its code starts at 18.
constexpr size_t kDate = 13, kCode = 1, kLine = 32;

// OwnerOf reads the owner word straight from offset 2, so a change of this layout must be made
// there too.
template <class R, class Io>
void Head(R& r, Io& io) {
  io.Word(0, r.RecordNumber);
  io.Word(2, r.OwnerRecord);
}

template <class R, class Io>
void EventFields(R& r, Io& io) {
  Head(r, io);
  io.Text(4, kDate, r.EventDate);
  io.Text(18, kCode, r.EventDateCode);
  // The step of 33 is the length byte plus 32 characters; the last place starts at 20 + 99 = 119
  // and ends just before the note at 152.
  for (size_t i = 0; i < 4; ++i) io.Text(20 + 33 * i, kLine, r.EventPlace[i]);
  io.Text(152, kLine, r.EventNote);
}

template <class R, class Io>
void CensusFields(R& r, Io& io) {
  Head(r, io);
  // An entry takes 5 + 51 = 56 bytes. The last one (k = 8) starts at 452, its place at 457, and it
  // ends at 508, the record size.
  for (size_t k = 0; k < CensusRecord::kEntries; ++k) {
    io.Text(4 + 56 * k, 4, r.CensusYear[k]);
    io.Text(4 + 56 * k + 5, 50, r.CensusPlace[k]);
  }
}

template <class R, class Io>
void AddressFields(R& r, Io& io) {
  Head(r, io);
  for (size_t i = 0; i < 3; ++i) io.Text(4 + 33 * i, kLine, r.AddressLine[i]);
  io.Text(103, 17, r.Phone);
  // The two flags are bare bytes with no length byte, which is why they lie at neighbouring
  // offsets between the phone slot (103 to 120) and MailTo.
  io.Byte(121, r.InAddressList);
  io.Byte(122, r.FamilyAddress);
  io.Text(123, kLine, r.MailTo);
}

template <class R, class Io>
void NameChangeFields(R& r, Io& io) {
  Head(r, io);
  io.Text(4, kDate, r.ChangeDate);
  io.Text(18, kCode, r.ChangeDateCode);
  io.Text(20, 18, r.NewSurname);
  io.Text(39, 18, r.NewFirstName);
  io.Text(58, 18, r.NewMiddle1);
  io.Text(77, 18, r.NewMiddle2);
  io.Text(96, 5, r.NewSuffix);
  io.Text(102, 4, r.NewNameOrder);
  io.Text(107, kLine, r.ChangeNote);
}

template <class R, class Io>
void ImmigrationFields(R& r, Io& io) {
  Head(r, io);
  io.Text(4, kDate, r.ImmigrationDate);
  io.Text(18, kCode, r.ImmigrationDateCode);
  io.Text(20, 26, r.EmigratedFrom);
  io.Text(47, kDate, r.NaturalizationDate);
  io.Text(61, kCode, r.NaturalizationDateCode);
  io.Text(63, 26, r.ImmigratedTo);
  io.Text(90, 26, r.ImmigrationNote);
}

template <class R, class Io>
void PassengerListFields(R& r, Io& io) {
  Head(r, io);
  io.Text(4, kLine, r.ShipName);
  io.Text(37, kLine, r.EmbarkPort);
  io.Text(70, kDate, r.EmbarkDate);
  io.Text(84, kCode, r.EmbarkDateCode);
  io.Text(86, kLine, r.ArrivalPort);
  io.Text(119, kDate, r.ArrivalDate);
  io.Text(133, kCode, r.ArrivalDateCode);
  io.Text(135, kLine, r.ListNote);
}

template <class R, class Io>
void SsnFields(R& r, Io& io) {
  Head(r, io);
  io.Text(4, 9, r.SsNumber);
  io.Text(14, kLine, r.SsIssued);
  io.Text(47, kLine, r.SsResided);
  io.Text(80, kLine, r.SsNote);
}

template <class R, class Io>
void SourceFields(R& r, Io& io) {
  Head(r, io);
  io.Text(4, 76, r.SourceText);
}

template <class R, class Io>
void MiscFields(R& r, Io& io) {
  Head(r, io);
  io.Text(4, kLine, r.Occupation);
  io.Text(37, kLine, r.Education);
  io.Text(70, kLine, r.Religion);
  io.Text(103, kLine, r.PoliticalParty);
  io.Text(136, kLine, r.Hobbies);
  io.Text(169, kLine, r.Military);
  io.Text(202, kDate, r.MilitaryDate1);
  io.Text(216, kCode, r.MilitaryDate1Code);
  io.Text(218, kDate, r.MilitaryDate2);
  io.Text(232, kCode, r.MilitaryDate2Code);
  for (size_t k = 0; k < 4; ++k) io.Text(234 + 33 * k, kLine, r.Membership[k]);
  for (size_t k = 0; k < 4; ++k) {
    auto& a = r.Achievement[k];
    // An achievement takes 14 + 2 + 33 = 49 bytes; the last starts at 366 + 147 = 513 and ends at
    // 562, the record size.
    const size_t at = 366 + 49 * k;
    io.Text(at, kDate, a.AchievementDate);
    io.Text(at + 14, kCode, a.AchievementDateCode);
    io.Text(at + 16, kLine, a.AchievementText);
  }
}

template <class R, class Io>
void NotesFields(R& r, Io& io) {
  Head(r, io);
  for (size_t k = 0; k < 4; ++k) io.Text(4 + 77 * k, 76, r.NoteLine[k]);
}

// Makes the three codec functions of one record type from its field template. The generic lambdas
// are needed because a function template's name alone cannot be passed as an argument. View hands
// a whole record to the reader as a span with its length in the type, dropping bytes past kSize; a
// shorter span goes in with its run-time length.
#define KS_SUPPLEMENTARY_CODEC(Record, Fields)                                    \
  std::array<uint8_t, Record::kSize> Pack(const Record& r) {                      \
    return PackWithDiskBytes(r, [](auto& rec, auto& io) { Fields(rec, io); });    \
  }                                                                               \
  void Unpack(std::span<const uint8_t> bytes, Record& r) {                        \
    UnpackWithDiskBytes(bytes, r, [](auto& rec, auto& io) { Fields(rec, io); });  \
  }                                                                               \
  void View(std::span<const uint8_t> bytes, Basic##Record<std::string_view>& r) { \
    if (bytes.size() >= Record::kSize) {                                          \
      FieldViewReader rd{bytes.first<Record::kSize>()};                           \
      Fields(r, rd);                                                              \
      return;                                                                     \
    }                                                                             \
    FieldViewReader rd{bytes};                                                    \
    Fields(r, rd);                                                                \
  }

struct KindInfo {
  std::string_view name;
  size_t size;
};
// Rows must stand in the order of SupplementaryKind, whose value is the subscript. A row left out
// would still compile and leave an empty name and size 0 at the end.
constexpr std::array<KindInfo, kSupplementaryKindCount> kKinds = {{
    {"EVENT1.DAT", EventRecord::kSize},
    {"EVENT2.DAT", EventRecord::kSize},
    {"CENS.DAT", CensusRecord::kSize},
    {"ADDR.DAT", AddressRecord::kSize},
    {"NAMECH.DAT", NameChangeRecord::kSize},
    {"IMMI.DAT", ImmigrationRecord::kSize},
    {"LIST.DAT", PassengerListRecord::kSize},
    {"SSN.DAT", SsnRecord::kSize},
    {"SOURCE.DAT", SourceRecord::kSize},
    {"MISC.DAT", MiscRecord::kSize},
    {"NOTES.DAT", NotesRecord::kSize},
}};

size_t KindIndex(SupplementaryKind kind) {
  return static_cast<size_t>(kind);
}

}  // namespace

// Expanded outside the unnamed namespace, so that these definitions are the functions the header
// declares.
KS_SUPPLEMENTARY_CODEC(EventRecord, EventFields)
KS_SUPPLEMENTARY_CODEC(CensusRecord, CensusFields)
KS_SUPPLEMENTARY_CODEC(AddressRecord, AddressFields)
KS_SUPPLEMENTARY_CODEC(NameChangeRecord, NameChangeFields)
KS_SUPPLEMENTARY_CODEC(ImmigrationRecord, ImmigrationFields)
KS_SUPPLEMENTARY_CODEC(PassengerListRecord, PassengerListFields)
KS_SUPPLEMENTARY_CODEC(SsnRecord, SsnFields)
KS_SUPPLEMENTARY_CODEC(SourceRecord, SourceFields)
KS_SUPPLEMENTARY_CODEC(MiscRecord, MiscFields)
KS_SUPPLEMENTARY_CODEC(NotesRecord, NotesFields)

#undef KS_SUPPLEMENTARY_CODEC

size_t RecordSizeOf(SupplementaryKind kind) {
  // The subscript is not checked: `kind` must be one of the eleven enumerators.
  return kKinds[KindIndex(kind)].size;
}
std::string_view FileNameOf(SupplementaryKind kind) {
  return kKinds[KindIndex(kind)].name;
}

uint16_t OwnerOf(std::span<const uint8_t> recordBytes) {
  return SpanReader(recordBytes).Word(2);
}

// ---- The literal scan ----

std::optional<uint16_t> FindSupplementaryNumber(SupplementaryKind kind, uint16_t person) {
  if (person == 0) return std::nullopt;  // 0 names no person
  const StoreFile file = FileOf(kind);
  StoreFileGuard guard(file);
  std::vector<uint8_t> bytes(RecordSizeOf(kind));
  const int32_t count = Count(file);
  // The counter is wider than a record number: with a count of 65535 a 16-bit one would wrap to 0
  // and the loop would not end.
  for (int32_t n = 1; n <= count; ++n) {
    ReadRecord(file, static_cast<uint16_t>(n), bytes);
    if (OwnerOf(bytes) == person) return static_cast<uint16_t>(n);
  }
  return std::nullopt;
}

namespace {

// Takes a guard of its own because the one in FindSupplementaryNumber has ended by the time the
// number arrives here. Without a number, `record` is left as it was.
bool ReadFound(SupplementaryKind kind, std::optional<uint16_t> number,
               std::vector<uint8_t>& record) {
  if (!number) return false;
  StoreFileGuard guard(FileOf(kind));
  record.resize(RecordSizeOf(kind));  // the read fills it or fails
  ReadRecord(FileOf(kind), *number, record);
  return true;
}

}  // namespace

bool FindSupplementary(SupplementaryKind kind, uint16_t person, std::vector<uint8_t>& record) {
  return ReadFound(kind, FindSupplementaryNumber(kind, person), record);
}

// ---- The owner index ----

namespace {
// One entry for each 16-bit value, so an owner read from a file can be used as a subscript without
// a range check.
constexpr size_t kOwners = 65536;
constexpr size_t kIndexBlockBytes = 128 * 1024;
}  // namespace

// Reads no records yet. The count is qualified with store:: because the member Count would
// otherwise hide the function.
OwnerIndex::OwnerIndex(SupplementaryKind kind)
    : kind_(kind),
      recordSize_(RecordSizeOf(kind)),
      count_(store::Count(FileOf(kind))),
      first_(kOwners, 0) {}

// Reads the records after scanned_ into block_, replacing the block before, and enters their
// owners in first_.
bool OwnerIndex::ReadNextBlock() {
  if (AtEnd()) return false;
  const StoreFile file = FileOf(kind_);
  // At 185 bytes a record, 131072 / 185 gives 708 records a block. The lower bound of 1 keeps the
  // reading moving should a record ever be larger than a block.
  const size_t perBlock = std::max<size_t>(1, kIndexBlockBytes / recordSize_);
  // The last block is shorter: with 1000 records and 708 scanned, 292 are wanted. AtEnd was false,
  // so the difference is at least 1.
  const size_t wanted = std::min<size_t>(perBlock, static_cast<size_t>(count_) - scanned_);
  block_.resize(wanted * recordSize_);
  const uint32_t first = scanned_ + 1;
  const size_t got = ReadRecords(file, first, block_);
  // Records the count promised and the file lost since it was opened.
  if (got < wanted) FailRecordPastEnd(file, first + static_cast<uint32_t>(got));
  blockFirst_ = first;
  for (size_t i = 0; i < got; ++i) {
    const uint16_t owner = OwnerOf(std::span<const uint8_t>(block_).subspan(i * recordSize_));
    // Only an owner's first record is entered, so the lowest number wins as in the literal scan:
    // an owner in records 3 and 9 keeps 3.
    if (first_[owner] == 0) first_[owner] = static_cast<uint16_t>(first + i);
  }
  scanned_ += static_cast<uint32_t>(got);
  return true;
}

std::optional<uint16_t> OwnerIndex::FirstOf(uint16_t owner) {
  if (owner == 0) return std::nullopt;  // 0 names no person
  // The body is empty because ReadNextBlock itself fills first_. An owner without a record makes
  // the file be read to its end once; later misses stop at the AtEnd test.
  while (first_[owner] == 0 && ReadNextBlock()) {
  }
  if (first_[owner] == 0) return std::nullopt;
  return first_[owner];
}

std::span<const uint8_t> OwnerIndex::InBlock(uint16_t n) const {
  if (n < blockFirst_ || n > scanned_) return {};
  // With blocks of 708 records the second begins at 709, so record 711 of a 185-byte kind lies at
  // 2 * 185 = 370.
  const size_t at = static_cast<size_t>(n - blockFirst_) * recordSize_;
  // Also covers n = 0 before the first block is read, when blockFirst_ and scanned_ are both 0 and
  // the test above lets it through.
  if (at + recordSize_ > block_.size()) return {};
  return std::span<const uint8_t>(block_).subspan(at, recordSize_);
}

OwnerIndex& OwnerIndexOf(SupplementaryKind kind) {
  auto& slot = Store().ownerIndexes[KindIndex(kind)];
  // Beginning again destroys the old index, so references to it and spans into its block end here.
  if (!slot || slot->Count() != Count(FileOf(kind))) slot.emplace(kind);
  return *slot;
}

std::optional<uint16_t> FindSupplementaryNumberIndexed(SupplementaryKind kind, uint16_t person) {
  // The guard comes first because both the index's constructor and FirstOf may need the open file.
  StoreFileGuard guard(FileOf(kind));
  return OwnerIndexOf(kind).FirstOf(person);
}

bool FindSupplementaryIndexed(SupplementaryKind kind, uint16_t person,
                              std::vector<uint8_t>& record) {
  const std::span<const uint8_t> found = FindSupplementaryBytesIndexed(kind, person, record);
  if (found.empty()) return false;
  // When the bytes were read into `record` itself there is nothing to copy, and a vector must not
  // be assigned from its own elements.
  if (found.data() != record.data()) record.assign(found.begin(), found.end());
  return true;
}

std::span<const uint8_t> FindSupplementaryBytesIndexed(SupplementaryKind kind, uint16_t person,
                                                       std::vector<uint8_t>& scratch) {
  StoreFileGuard guard(FileOf(kind));
  OwnerIndex& index = OwnerIndexOf(kind);
  const std::optional<uint16_t> number = index.FirstOf(person);
  if (!number) return {};
  // Must follow FirstOf, which may replace the block. A record met in an earlier block is no
  // longer held and is read again below. The span points into the index or `scratch`, so it
  // outlives the guard.
  if (const std::span<const uint8_t> held = index.InBlock(*number); !held.empty()) return held;
  scratch.resize(RecordSizeOf(kind));  // the read fills it or fails
  ReadRecord(FileOf(kind), *number, scratch);
  return scratch;
}

void PrefetchSupplementaryRecords(uint16_t person) {
  for (int k = 0; k < kSupplementaryKindCount; ++k) {
    // Looks at the slot directly, since OwnerIndexOf would begin an index where none exists, too
    // much work for a hint.
    const auto& slot = Store().ownerIndexes[static_cast<size_t>(k)];
    if (!slot) continue;
    if (const uint16_t first = slot->FirstMetOf(person); first != 0)
      PrefetchRecord(FileOf(static_cast<SupplementaryKind>(k)), first);
  }
}

void ForgetOwnerIndexes() {
  // The emptied slots make the next OwnerIndexOf begin anew; spans handed out from the old blocks
  // become invalid.
  for (auto& slot : Store().ownerIndexes) slot.reset();
}

// ---- Note files ----

namespace {
char NoteLetter(NoteKind kind) {
  return kind == NoteKind::Person ? 'P' : 'F';
}
}  // namespace

std::string NoteDirectoryPath(NoteKind kind, uint32_t n, std::string_view notesPath,
                              bool notesInOneDirectory) {
  std::string path(notesPath);
  if (!notesInOneDirectory) {
    path += NoteLetter(kind);
    path += std::to_string(n / 100);
    path += '\\';
  }
  return path;
}

// With notesPath NOTES\, person 1234 gives NOTES\P12\P1234.NOT, and family 57 in one directory
// gives NOTES\F57.NOT.
std::string NoteFilePath(NoteKind kind, uint32_t n, std::string_view notesPath,
                         bool notesInOneDirectory) {
  std::string path = NoteDirectoryPath(kind, n, notesPath, notesInOneDirectory);
  path += NoteLetter(kind);
  path += std::to_string(n);
  path += ".NOT";
  return path;
}

std::string NoteFilePath(NoteKind kind, uint32_t n) {
  const StoreSettings& s = Store().settings;
  return NoteFilePath(kind, n, kind == NoteKind::Person ? s.PersonNotesPath : s.FamilyNotesPath,
                      s.NotesInOneDirectory);
}

}  // namespace store
