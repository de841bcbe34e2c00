#include "store/file_set.h"

#include <algorithm>
#include <stdexcept>

#include "platform/dos_error.h"
#include "platform/dos_fs.h"

namespace store {
namespace {

// DOS error numbers raised here.
constexpr int kErrorNotFound = 2;
constexpr int kErrorAccessDenied = 5;
constexpr int kErrorWriteProtected = 150;
constexpr int kErrorReadPastEnd = 100;
constexpr int kErrorFileNotOpen = 103;

using L = IndexLayout;
constexpr std::array<StoreFileInfo, kStoreFileCount> kFiles = {{
    {"PERSON.DAT", 696, true, false, L::Number},  {"FAMILY.DAT", 209, true, false, L::Number},
    {"EVENT1.DAT", 185, false, false, L::Number}, {"EVENT2.DAT", 185, false, false, L::Number},
    {"CENS.DAT", 508, false, false, L::Number},   {"ADDR.DAT", 156, false, false, L::Number},
    {"NAMECH.DAT", 140, false, false, L::Number}, {"IMMI.DAT", 117, false, false, L::Number},
    {"LIST.DAT", 168, false, false, L::Number},   {"SSN.DAT", 113, false, false, L::Number},
    {"SOURCE.DAT", 81, false, false, L::Number},  {"MISC.DAT", 562, false, false, L::Number},
    {"NOTES.DAT", 312, false, false, L::Number},  {"PNUM.NDX", 4, true, true, L::Number},
    {"NAME.NDX", 23, true, true, L::Text},        {"FNUM.NDX", 63, true, true, L::Family},
    {"1STNAME.NDX", 23, true, true, L::Text},     {"BDAY.NDX", 14, false, true, L::Date},
    {"DECEASED.NDX", 14, false, true, L::Date},   {"BUR_CRE.NDX", 14, false, true, L::Date},
    {"ID.NDX", 15, false, true, L::Id},           {"MALES.NDX", 23, false, true, L::Text},
    {"FEMALES.NDX", 23, false, true, L::Text},    {"FNAME.NDX", 63, false, true, L::Family},
    {"MARRIAGE.NDX", 63, false, true, L::Family}, {"DIVORCED.NDX", 63, false, true, L::Family},
    {"KIDS.NDX", 4, false, true, L::Number},
}};

// The files the load opens, in their order.
constexpr std::array<StoreFile, 6> kLoadFiles = {StoreFile::Person, StoreFile::Family,
                                                 StoreFile::Pnum,   StoreFile::Name,
                                                 StoreFile::Fnum,   StoreFile::FirstName};

size_t Index(StoreFile file) {
  return static_cast<size_t>(file);
}
platform::DosFile& FileHandle(StoreFile file) {
  return Store().files[Index(file)];
}
uint64_t RecordSize(StoreFile file) {
  return InfoOf(file).recordSize;
}

std::optional<SupplementaryKind> KindOf(StoreFile file) {
  const int i = static_cast<int>(file) - 2;
  if (i < 0 || i >= kSupplementaryKindCount) return std::nullopt;
  return static_cast<SupplementaryKind>(i);
}

void ForgetOwnerIndex(StoreFile file) {
  if (auto kind = KindOf(file)) Store().ownerIndexes[static_cast<size_t>(*kind)].reset();
}

// Whole records in the file minus record 0; never negative.
int32_t CountFromSize(StoreFile file) {
  const uint64_t records = FileHandle(file).Size() / RecordSize(file);
  return records == 0 ? 0 : static_cast<int32_t>(std::min<uint64_t>(records - 1, INT32_MAX));
}

void SetCount(StoreFile file, int32_t count) {
  if (Count(file) != count) ForgetOwnerIndex(file);
  Count(file) = count;
}

void CloseQuietly(platform::DosFile& f) {
  if (!f.IsOpen()) return;
  try {
    f.Close();
  } catch (const platform::DosError&) {
    // A failing close loses nothing that was not written already.
  }
}

// A write that failed part way (a full disk takes the first bytes of a write
// and refuses the rest) may have left part of a record at the end of the
// file: the file is cut back to its whole records, so that it never ends in
// a partial one. A failing cut leaves the file to the error being reported.
void CutToWholeRecords(StoreFile file) {
  platform::DosFile& f = FileHandle(file);
  if (!f.IsOpen()) return;
  try {
    const uint64_t size = f.Size();
    const uint64_t whole = size - size % RecordSize(file);
    if (whole == size) return;
    f.Truncate(whole);
    SetCount(file, std::min(Count(file), CountFromSize(file)));
  } catch (const platform::DosError&) {
    // The failure of the write is the one the caller reports.
  }
}

// Runs a write to the file (or the writing of what was gathered for it);
// when it fails, the file keeps its whole records only.
template <class Write>
void WritingWholeRecords(StoreFile file, const Write& write) {
  try {
    write();
  } catch (const platform::DosError&) {
    CutToWholeRecords(file);
    throw;
  }
}

// The open handle of the file, with its block cache: however the handle was
// opened, the first record access gives it one.
platform::DosFile& OpenFileForRecords(StoreFile file) {
  platform::DosFile& f = FileHandle(file);
  if (!f.IsOpen()) platform::FailDos(kErrorFileNotOpen, std::string(InfoOf(file).name));
  if (!f.HasBlockCache() && Store().recordCache) f.UseBlockCache(*Store().recordCache);
  return f;
}

// A file opened for reading only fails a write with the error its open for
// writing gave (150 write-protected, 5 access denied).
void FailIfReadOnly(StoreFile file) {
  if (const int error = Store().readOnlyBecause[Index(file)]; error != 0)
    platform::FailDos(error, std::string(InfoOf(file).name));
}

// A record written through the store reaches the copies scans hold of it.
void UpdateHeldRecords(StoreFile file, uint16_t n, std::span<const uint8_t> bytes) {
  for (ScanHeldRecords* held = Store().scans[Index(file)]; held != nullptr; held = held->outer) {
    if (n < held->first || n - held->first >= held->count) continue;
    const auto at = held->bytes.subspan((n - held->first) * bytes.size(), bytes.size());
    if (at.data() != bytes.data()) std::copy(bytes.begin(), bytes.end(), at.begin());
  }
}

// A cut drops the records beyond it from the copies scans hold.
void CutHeldRecords(StoreFile file, uint32_t last) {
  for (ScanHeldRecords* held = Store().scans[Index(file)]; held != nullptr; held = held->outer) {
    const uint32_t kept = last + 1 > held->first ? last + 1 - held->first : 0;
    held->count = std::min<size_t>(held->count, kept);
  }
}

void CheckSize(StoreFile file, size_t size) {
  if (size != RecordSize(file))
    throw std::invalid_argument("record buffer of " + std::to_string(size) + " bytes for " +
                                std::string(InfoOf(file).name));
}

}  // namespace

const StoreFileInfo& InfoOf(StoreFile file) {
  return kFiles[Index(file)];
}

FileSetState& Store() {
  static FileSetState state;
  return state;
}

void ResetStore() {
  for (int k = 0; k < kStoreFileCount; ++k) CloseStoreFile(static_cast<StoreFile>(k));
  Store() = FileSetState{};
}

int32_t& Count(StoreFile file) {
  return Store().counts[Index(file)];
}

std::string StoreFilePath(StoreFile file) {
  return Store().settings.DataPath + std::string(InfoOf(file).name);
}

// ---- Opening and closing ----

namespace {

// The failures of an open for writing that an open for reading may not have.
bool CannotBeWritten(int error) {
  return error == kErrorWriteProtected || error == kErrorAccessDenied;
}

bool ReadsWhenProtected() {
  return Store().access == DatabaseAccess::ReadWhenProtected;
}

enum class Opening { Existing, Created, Absent };

// Opens the file for reading and writing, or creates it when it is missing;
// with ReadWhenProtected a file that cannot be written is opened for reading
// (and remembers why) and a missing one that cannot be created is Absent.
// Any other failure throws; nothing that exists is ever emptied.
Opening OpenOrCreate(StoreFile file) {
  const std::string path = StoreFilePath(file);
  CloseStoreFile(file);
  int error = 0;
  auto opened = platform::DosFile::TryOpen(path, platform::OpenMode::ReadWrite, error);
  int readOnlyBecause = 0;
  if (!opened && CannotBeWritten(error) && ReadsWhenProtected()) {
    readOnlyBecause = error;
    opened = platform::DosFile::TryOpen(path, platform::OpenMode::Read, error);
  }
  if (opened) {
    FileHandle(file) = std::move(*opened);
    Store().readOnlyBecause[Index(file)] = readOnlyBecause;
    return Opening::Existing;
  }
  if (error != kErrorNotFound) platform::FailDos(error, path);
  auto created = platform::DosFile::TryOpen(path, platform::OpenMode::Create, error);
  if (created) {
    FileHandle(file) = std::move(*created);
    return Opening::Created;
  }
  if (CannotBeWritten(error) && ReadsWhenProtected()) return Opening::Absent;
  platform::FailDos(error, path);
}

// What a host directory holds of one of the two files every database has.
struct DataFileProbe {
  bool missing = false;
  int error = 0;         // it exists but cannot be read
  uint64_t records = 0;  // beyond record 0
};

DataFileProbe Probe(const std::string& dataPath, StoreFile file) {
  DataFileProbe probe;
  int error = 0;
  auto opened = platform::DosFile::TryOpen(dataPath + std::string(InfoOf(file).name),
                                           platform::OpenMode::Read, error);
  if (!opened) {
    probe.missing = error == kErrorNotFound;
    probe.error = probe.missing ? 0 : error;
    return probe;
  }
  const uint64_t records = opened->Size() / RecordSize(file);
  probe.records = records == 0 ? 0 : records - 1;
  return probe;
}

// The damage that the probes of the two files show.
std::optional<DatabaseDamage> DamageOf(const DataFileProbe& person, const DataFileProbe& family) {
  const std::string_view personName = InfoOf(StoreFile::Person).name;
  const std::string_view familyName = InfoOf(StoreFile::Family).name;
  if (person.missing && family.records > 0) return DatabaseDamage{personName, familyName};
  if (family.missing && person.records > 0) return DatabaseDamage{familyName, personName};
  return std::nullopt;
}

// A damaged database, or one whose missing file must not be created because
// the other cannot be read (and may hold records), fails before any file is
// opened.
void RefuseDamagedDatabase(const std::string& dataPath) {
  const DataFileProbe person = Probe(dataPath, StoreFile::Person);
  const DataFileProbe family = Probe(dataPath, StoreFile::Family);
  if (auto damage = DamageOf(person, family))
    platform::FailDos(kErrorNotFound, DescribeDamage(*damage));
  if (person.missing && family.error != 0)
    platform::FailDos(family.error, dataPath + std::string(InfoOf(StoreFile::Family).name));
  if (family.missing && person.error != 0)
    platform::FailDos(person.error, dataPath + std::string(InfoOf(StoreFile::Person).name));
}

}  // namespace

std::optional<DatabaseDamage> FindDatabaseDamage(const std::string& dataPath) {
  return DamageOf(Probe(dataPath, StoreFile::Person), Probe(dataPath, StoreFile::Family));
}

std::string DescribeDamage(const DatabaseDamage& damage) {
  return std::string(damage.missing) + " is missing while " + std::string(damage.present) +
         " holds records";
}

namespace {

// PERSON.DAT or FAMILY.DAT: a file created here gets its blank record 0.
template <class WriteRecordZero>
void OpenRecordFile(StoreFile file, WriteRecordZero writeRecordZero) {
  const Opening opening = OpenOrCreate(file);
  SetCount(file, opening == Opening::Existing ? CountFromSize(file) : 0);
  if (opening == Opening::Created) writeRecordZero();
}

}  // namespace

void OpenPersonFile() {
  OpenRecordFile(StoreFile::Person, [] {
    BlankPerson(0);
    WritePerson(Store().CurrentPerson);
  });
  BlankPerson(0);
  Store().CurrentPerson.Deleted = 0;
}

void OpenFamilyFile() {
  OpenRecordFile(StoreFile::Family, [] {
    BlankFamily(0);
    WriteRecord(StoreFile::Family, 0, Store().CurrentFamily);
  });
  BlankFamily(0);
  Store().CurrentFamily.Deleted = 0;
}

void OpenStoreFile(StoreFile file) {
  if (file == StoreFile::Person) return OpenPersonFile();
  if (file == StoreFile::Family) return OpenFamilyFile();
  const bool opened = OpenOrCreate(file) != Opening::Absent;
  SetCount(file, !opened || PersonCount() == 0 ? 0 : CountFromSize(file));
}

bool OpenExistingStoreFile(StoreFile file, int& error) {
  CloseStoreFile(file);
  auto opened =
      platform::DosFile::TryOpen(StoreFilePath(file), platform::OpenMode::ReadWrite, error);
  if (!opened) return false;
  FileHandle(file) = std::move(*opened);
  SetCount(file, CountFromSize(file));
  return true;
}

void CreateStoreFile(StoreFile file) {
  CloseStoreFile(file);
  FileHandle(file) = platform::DosFile::Open(StoreFilePath(file), platform::OpenMode::Create);
  ForgetOwnerIndex(file);
  Count(file) = 0;
}

void CloseStoreFile(StoreFile file) {
  Store().readOnlyBecause[Index(file)] = 0;
  UnmapStoreFile(file);
  platform::DosFile& f = FileHandle(file);
  if (!f.IsOpen()) return;
  try {
    WritingWholeRecords(file, [&f] { f.Flush(); });  // what is gathered, before the close
  } catch (const platform::DosError&) {
    // A close reports nothing; callers that must know flush first.
  }
  CloseQuietly(f);
}

bool IsStoreFileOpen(StoreFile file) {
  return FileHandle(file).IsOpen();
}

bool IsStoreFileReadOnly(StoreFile file) {
  return IsStoreFileOpen(file) && Store().readOnlyBecause[Index(file)] != 0;
}

void OpenDatabase(const StoreSettings& settings, DatabaseAccess access) {
  RefuseDamagedDatabase(settings.DataPath);
  Store().settings = settings;
  Store().access = access;
  ForgetOwnerIndexes();
  for (StoreFile file : kLoadFiles) OpenStoreFile(file);
}

void CloseDatabase() {
  for (StoreFile file : kLoadFiles) CloseStoreFile(file);
  for (int k = 0; k < kStoreFileCount; ++k) CloseStoreFile(static_cast<StoreFile>(k));
  if (Store().marginsLoaded) {
    int error = 0;
    if (auto margins =
            platform::DosFile::TryOpen("MARGINS.DAT", platform::OpenMode::ReadWrite, error)) {
      try {
        margins->WriteAt(0, Store().marginsRecord);
      } catch (const platform::DosError&) {
        // The margins are the main program's; a failed save is not fatal here.
      }
      CloseQuietly(*margins);
    }
  }
  ClearPersonCache();
  ForgetOwnerIndexes();
}

void TruncateStoreFile(StoreFile file, int32_t count) {
  FailIfReadOnly(file);
  const int32_t kept = std::max<int32_t>(count, 0);
  platform::DosFile& f = OpenFileForRecords(file);
  UnmapStoreFile(file);
  WritingWholeRecords(file, [&f] { f.Flush(); });
  f.Truncate((static_cast<uint64_t>(kept) + 1) * RecordSize(file));
  CutHeldRecords(file, static_cast<uint32_t>(kept));
  ForgetOwnerIndex(file);
  Count(file) = kept;
}

void DeferStoreWrites(StoreFile file) {
  platform::DosFile& f = OpenFileForRecords(file);
  if (f.HasBlockCache()) f.DeferWrites();  // without a block cache every write goes at once
}

void FlushStoreFile(StoreFile file) {
  platform::DosFile& f = OpenFileForRecords(file);
  WritingWholeRecords(file, [&f] { f.Flush(); });
}

void EndDeferredStoreWrites(StoreFile file) {
  platform::DosFile& f = OpenFileForRecords(file);
  WritingWholeRecords(file, [&f] { f.Flush(); });
  // A new cache gathers nothing; the extents it drops are read again on demand.
  if (Store().recordCache) f.UseBlockCache(*Store().recordCache);
}

StoreFileGuard::StoreFileGuard(StoreFile file) : file_(file), opened_(!IsStoreFileOpen(file)) {
  if (opened_) OpenStoreFile(file);
}

StoreFileGuard::~StoreFileGuard() {
  if (opened_) CloseStoreFile(file_);
}

SupplementaryReading::SupplementaryReading() {
  if (Store().supplementaryReadings++ > 0) return;
  ForgetOwnerIndexes();
  for (int k = 0; k < kSupplementaryKindCount; ++k) {
    const StoreFile file = FileOf(static_cast<SupplementaryKind>(k));
    if (!platform::FileExists(StoreFilePath(file))) continue;
    guards_.emplace_back(file);
    MapStoreFile(file);
  }
}

SupplementaryReading::~SupplementaryReading() {
  if (--Store().supplementaryReadings > 0) return;
  for (int k = 0; k < kSupplementaryKindCount; ++k)
    UnmapStoreFile(FileOf(static_cast<SupplementaryKind>(k)));
  ForgetOwnerIndexes();
}

// ---- Records ----

void FailRecordPastEnd(StoreFile file, uint32_t n) {
  platform::FailDos(kErrorReadPastEnd,
                    std::string(InfoOf(file).name) + " record " + std::to_string(n));
}

void ReadRecord(StoreFile file, uint16_t n, std::span<uint8_t> out) {
  if (!TryReadRecord(file, n, out)) FailRecordPastEnd(file, n);
}

bool TryReadRecord(StoreFile file, uint16_t n, std::span<uint8_t> out) {
  CheckSize(file, out.size());
  platform::DosFile& f = OpenFileForRecords(file);
  const uint64_t at = static_cast<uint64_t>(n) * RecordSize(file);
  if (std::optional<MappedRecords>& mapped = Store().mappings[Index(file)]) {
    mapped->scattered = mapped->scattered || at < mapped->lastOffset;
    mapped->lastOffset = at;
    if (mapped->scattered && mapped->file.CopyAt(at, out)) return true;
  }
  return f.ReadAt(at, out) == out.size();
}

void MapStoreFile(StoreFile file) {
  std::optional<platform::MappedFile> mapped = platform::MappedFile::Map(OpenFileForRecords(file));
  if (mapped) Store().mappings[Index(file)] = MappedRecords{std::move(*mapped)};
}

void UnmapStoreFile(StoreFile file) {
  Store().mappings[Index(file)].reset();
}

void PrefetchRecord(StoreFile file, uint16_t n) {
  const std::optional<MappedRecords>& mapped = Store().mappings[Index(file)];
  if (!mapped || !mapped->scattered) return;
  mapped->file.Prefetch(static_cast<uint64_t>(n) * RecordSize(file), RecordSize(file));
}

size_t ReadRecords(StoreFile file, uint32_t first, std::span<uint8_t> out) {
  const uint64_t size = RecordSize(file);
  const size_t got = OpenFileForRecords(file).ReadAt(first * size, out);
  return static_cast<size_t>(got / size);
}

void WriteRecord(StoreFile file, uint16_t n, std::span<const uint8_t> bytes) {
  CheckSize(file, bytes.size());
  FailIfReadOnly(file);
  platform::DosFile& f = OpenFileForRecords(file);
  UnmapStoreFile(file);
  WritingWholeRecords(file, [&] { f.WriteAt(static_cast<uint64_t>(n) * RecordSize(file), bytes); });
  UpdateHeldRecords(file, n, bytes);
  ForgetOwnerIndex(file);
  if (n > Count(file)) Count(file) = n;
}

// ---- Persons through the cache ----

namespace {

// The first slot holding person n, or nullptr.
CacheSlot* CachedSlot(uint16_t n) {
  for (CacheSlot& slot : Store().cache)
    if (slot.key == n) return &slot;
  return nullptr;
}

// The slot holding person n, read into the slot after the cursor when no
// slot holds it.
CacheSlot& SlotOf(uint16_t n) {
  if (CacheSlot* cached = CachedSlot(n)) return *cached;
  FileSetState& s = Store();
  PersonBytes bytes;  // the read fills it or fails
  ReadRecord(StoreFile::Person, n, bytes);
  s.cacheCursor = s.cacheCursor % kCacheSlots + 1;
  CacheSlot& slot = s.cache[static_cast<size_t>(s.cacheCursor - 1)];
  slot.key = n;
  slot.bytes = bytes;
  slot.bytesKnown = true;
  slot.personKnown = false;  // unpacked when asked for
  return slot;
}

// The slot's record, unpacked straight into the slot (whose texts keep their
// buffers) the first time it is asked for.
PersonRecord& PersonIn(CacheSlot& slot) {
  if (!slot.personKnown) {
    Unpack(slot.bytes, slot.person);
    slot.personKnown = true;
  }
  return slot.person;
}

// Pack of the slot's record. A cleared slot holds record 0 as zeros,
// whatever the disk holds.
PersonBytes BytesOfRecordIn(const CacheSlot& slot) {
  return slot.bytesKnown ? slot.bytes : Pack(slot.person);
}

// Record n is written from `bytes` through its slot; a failure drops the slot.
void WriteThroughSlot(CacheSlot& slot, uint16_t n, const PersonBytes& bytes) {
  if (slot.bytesKnown && bytes == slot.bytes) {
    if (n > Count(StoreFile::Person)) Count(StoreFile::Person) = n;  // as a write would
    return;
  }
  slot.bytesKnown = false;
  WriteRecord(StoreFile::Person, n, bytes);
  slot.bytes = bytes;
  slot.bytesKnown = true;
}

// A change that read another person into the slot lost what it changed.
void ExpectSlotKept(const CacheSlot& slot, uint16_t n) {
  if (slot.key != n)
    throw std::logic_error("UpdatePerson: the person cache was used during the change");
}

}  // namespace

const PersonRecord& ReadCachedPerson(uint16_t n) {
  return PersonIn(SlotOf(n));
}

PersonBytes ReadCachedPersonBytes(uint16_t n) {
  return BytesOfRecordIn(SlotOf(n));
}

void ReadPersonNumbers(uint16_t n, PersonRecord& person) {
  if (const CacheSlot* slot = CachedSlot(n)) {
    UnpackNumbers(BytesOfRecordIn(*slot), person);
    return;
  }
  PersonBytes bytes;  // the read fills it or fails
  ReadRecord(StoreFile::Person, n, bytes);
  UnpackNumbers(bytes, person);
}

void ReadPerson(uint16_t n, PersonRecord& person) {
  person = ReadCachedPerson(n);
}

PersonRecord ReadPerson(uint16_t n) {
  PersonRecord person;
  ReadPerson(n, person);
  return person;
}

void WritePerson(const PersonRecord& person) {
  CacheSlot* cached = CachedSlot(person.RecordNumber);
  const PersonBytes bytes = Pack(person);
  if (cached != nullptr) {
    cached->person = person;
    cached->personKnown = true;
    cached->bytesKnown = false;  // known again once written
  }
  WriteRecord(StoreFile::Person, person.RecordNumber, bytes);
  if (cached != nullptr) {
    cached->bytes = bytes;
    cached->bytesKnown = true;
  }
}

void UpdatePerson(uint16_t n, const std::function<void(PersonRecord&)>& change) {
  CacheSlot& slot = SlotOf(n);
  try {
    change(PersonIn(slot));
    ExpectSlotKept(slot, n);
    WriteThroughSlot(slot, n, Pack(slot.person));
  } catch (...) {
    slot = CacheSlot{};  // as a cleared slot: record 0 as zeros
    throw;
  }
}

void UpdatePersonBytes(uint16_t n, const PersonBytesChange& change) {
  CacheSlot& slot = SlotOf(n);
  try {
    PersonBytes bytes = slot.personKnown ? Pack(slot.person) : RepackedPerson(slot.bytes);
    change(bytes);
    ExpectSlotKept(slot, n);
    WriteThroughSlot(slot, n, bytes);
    slot.personKnown = false;  // unpacked from the new bytes when asked for
  } catch (...) {
    slot = CacheSlot{};
    throw;
  }
}

bool IsPersonCached(uint16_t n) {
  return CachedSlot(n) != nullptr;
}

void BlankPerson(uint16_t n) {
  PersonRecord& p = Store().CurrentPerson;
  p = PersonRecord{};
  p.RecordNumber = n;
  p.NameOrder = "1234";
}

void BlankFamily(uint16_t n) {
  FamilyRecord& f = Store().CurrentFamily;
  f = FamilyRecord{};
  f.RecordNumber = n;
}

void ClearPersonCache() {
  FileSetState& s = Store();
  s.cache = {};
  s.cacheCursor = 1;
  if (s.clearHistories) s.clearHistories();
}

}  // namespace store
