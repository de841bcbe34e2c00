// The eleven supplementary record files (one record per person at most) and
// the external note files P<n>.NOT and F<n>.NOT.
//
// Every record is stored in its memory form: words little-endian, a text of
// at most n characters as one length byte and n character bytes. Each record
// starts with
//
// OFFSET  SIZE  DESCRIPTION
//      0     2  RecordNumber   the record's own number
//      2     2  OwnerRecord    number of the person it belongs to
//
// The layouts after these two words are given beside each record below. Bytes
// of a text slot after its text are not interpreted: every record keeps the
// bytes it was read from in `diskBytes` and Pack writes its fields over them.
//
// Each record's fields are one template on the type of its texts: the record
// (EventRecord, ...: std::string texts and diskBytes) and its view form
// (EventView, ...: std::string_view texts into the bytes it was read from,
// valid while those bytes are), for runs that only copy the texts out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace store {

enum class SupplementaryKind : uint8_t {
  Event1,
  Event2,
  Census,
  Address,
  NameChange,
  Immigration,
  PassengerList,
  Ssn,
  Source,
  Misc,
  Notes,
};
constexpr int kSupplementaryKindCount = 11;

// PersonFlags member of a kind: Event1 is 1, ..., Notes is 11.
constexpr int FlagBitOf(SupplementaryKind kind) {
  return static_cast<int>(kind) + 1;
}
// Record size of a kind's file (185, 185, 508, 156, 140, 117, 168, 113, 81, 562, 312).
size_t RecordSizeOf(SupplementaryKind kind);
// File name in the data path: "EVENT1.DAT", ..., "NOTES.DAT".
std::string_view FileNameOf(SupplementaryKind kind);

// EVENT1.DAT and EVENT2.DAT, 185 bytes.
//      4    14  EventDate         text 13
//     18     2  EventDateCode     text 1
//     20   4x33 EventPlace[1..4]  text 32 at 20, 53, 86, 119
//    152    33  EventNote         text 32
template <class Text>
struct BasicEventRecord {
  static constexpr size_t kSize = 185;
  uint16_t RecordNumber = 0;
  uint16_t OwnerRecord = 0;
  Text EventDate;
  Text EventDateCode;
  std::array<Text, 4> EventPlace;
  Text EventNote;
};
struct EventRecord : BasicEventRecord<std::string> {
  std::array<uint8_t, kSize> diskBytes{};
};
using EventView = BasicEventRecord<std::string_view>;

// CENS.DAT, 508 bytes: nine entries, entry k at 4 + 56*(k-1):
//     +0     5  CensusYear[k]     text 4; empty = entry not used
//     +5    51  CensusPlace[k]    text 50
template <class Text>
struct BasicCensusRecord {
  static constexpr size_t kSize = 508;
  static constexpr int kEntries = 9;
  uint16_t RecordNumber = 0;
  uint16_t OwnerRecord = 0;
  std::array<Text, kEntries> CensusYear;
  std::array<Text, kEntries> CensusPlace;
};
struct CensusRecord : BasicCensusRecord<std::string> {
  std::array<uint8_t, kSize> diskBytes{};
};
using CensusView = BasicCensusRecord<std::string_view>;

// ADDR.DAT, 156 bytes.
//      4   3x33 AddressLine[1..3] text 32 at 4, 37, 70
//    103    18  Phone             text 17
//    121     1  InAddressList     byte, nonzero = in the address list
//    122     1  FamilyAddress     byte, nonzero = a family address
//    123    33  MailTo            text 32
template <class Text>
struct BasicAddressRecord {
  static constexpr size_t kSize = 156;
  uint16_t RecordNumber = 0;
  uint16_t OwnerRecord = 0;
  std::array<Text, 3> AddressLine;
  Text Phone;
  uint8_t InAddressList = 0;
  uint8_t FamilyAddress = 0;
  Text MailTo;
};
struct AddressRecord : BasicAddressRecord<std::string> {
  std::array<uint8_t, kSize> diskBytes{};
};
using AddressView = BasicAddressRecord<std::string_view>;

// NAMECH.DAT, 140 bytes.
//      4    14  ChangeDate        text 13
//     18     2  ChangeDateCode    text 1
//     20    19  NewSurname        text 18
//     39    19  NewFirstName      text 18
//     58    19  NewMiddle1        text 18
//     77    19  NewMiddle2        text 18
//     96     6  NewSuffix         text 5
//    102     5  NewNameOrder      text 4
//    107    33  ChangeNote        text 32
template <class Text>
struct BasicNameChangeRecord {
  static constexpr size_t kSize = 140;
  uint16_t RecordNumber = 0;
  uint16_t OwnerRecord = 0;
  Text ChangeDate;
  Text ChangeDateCode;
  Text NewSurname;
  Text NewFirstName;
  Text NewMiddle1;
  Text NewMiddle2;
  Text NewSuffix;
  Text NewNameOrder;
  Text ChangeNote;
};
struct NameChangeRecord : BasicNameChangeRecord<std::string> {
  std::array<uint8_t, kSize> diskBytes{};
};
using NameChangeView = BasicNameChangeRecord<std::string_view>;

// IMMI.DAT, 117 bytes.
//      4    14  ImmigrationDate          text 13
//     18     2  ImmigrationDateCode      text 1
//     20    27  EmigratedFrom            text 26
//     47    14  NaturalizationDate       text 13
//     61     2  NaturalizationDateCode   text 1
//     63    27  ImmigratedTo             text 26
//     90    27  ImmigrationNote          text 26
template <class Text>
struct BasicImmigrationRecord {
  static constexpr size_t kSize = 117;
  uint16_t RecordNumber = 0;
  uint16_t OwnerRecord = 0;
  Text ImmigrationDate;
  Text ImmigrationDateCode;
  Text EmigratedFrom;
  Text NaturalizationDate;
  Text NaturalizationDateCode;
  Text ImmigratedTo;
  Text ImmigrationNote;
};
struct ImmigrationRecord : BasicImmigrationRecord<std::string> {
  std::array<uint8_t, kSize> diskBytes{};
};
using ImmigrationView = BasicImmigrationRecord<std::string_view>;

// LIST.DAT, 168 bytes.
//      4    33  ShipName          text 32
//     37    33  EmbarkPort        text 32
//     70    14  EmbarkDate        text 13
//     84     2  EmbarkDateCode    text 1
//     86    33  ArrivalPort       text 32
//    119    14  ArrivalDate       text 13
//    133     2  ArrivalDateCode   text 1
//    135    33  ListNote          text 32
template <class Text>
struct BasicPassengerListRecord {
  static constexpr size_t kSize = 168;
  uint16_t RecordNumber = 0;
  uint16_t OwnerRecord = 0;
  Text ShipName;
  Text EmbarkPort;
  Text EmbarkDate;
  Text EmbarkDateCode;
  Text ArrivalPort;
  Text ArrivalDate;
  Text ArrivalDateCode;
  Text ListNote;
};
struct PassengerListRecord : BasicPassengerListRecord<std::string> {
  std::array<uint8_t, kSize> diskBytes{};
};
using PassengerListView = BasicPassengerListRecord<std::string_view>;

// SSN.DAT, 113 bytes.
//      4    10  SsNumber          text 9
//     14    33  SsIssued          text 32
//     47    33  SsResided         text 32
//     80    33  SsNote            text 32
template <class Text>
struct BasicSsnRecord {
  static constexpr size_t kSize = 113;
  uint16_t RecordNumber = 0;
  uint16_t OwnerRecord = 0;
  Text SsNumber;
  Text SsIssued;
  Text SsResided;
  Text SsNote;
};
struct SsnRecord : BasicSsnRecord<std::string> {
  std::array<uint8_t, kSize> diskBytes{};
};
using SsnView = BasicSsnRecord<std::string_view>;

// SOURCE.DAT, 81 bytes.
//      4    77  SourceText        text 76
template <class Text>
struct BasicSourceRecord {
  static constexpr size_t kSize = 81;
  uint16_t RecordNumber = 0;
  uint16_t OwnerRecord = 0;
  Text SourceText;
};
struct SourceRecord : BasicSourceRecord<std::string> {
  std::array<uint8_t, kSize> diskBytes{};
};
using SourceView = BasicSourceRecord<std::string_view>;

// MISC.DAT, 562 bytes.
//      4    33  Occupation        text 32
//     37    33  Education         text 32
//     70    33  Religion          text 32
//    103    33  PoliticalParty    text 32
//    136    33  Hobbies           text 32
//    169    33  Military          text 32
//    202    14  MilitaryDate1     text 13
//    216     2  MilitaryDate1Code text 1
//    218    14  MilitaryDate2     text 13
//    232     2  MilitaryDate2Code text 1
//    234   4x33 Membership[1..4]  text 32 at 234 + 33*(k-1)
//    366   4x49 Achievement[1..4] entry k at 366 + 49*(k-1):
//                 +0  14  AchievementDate      text 13
//                 +14  2  AchievementDateCode  text 1
//                 +16 33  AchievementText      text 32
template <class Text>
struct BasicAchievement {
  Text AchievementDate;
  Text AchievementDateCode;
  Text AchievementText;
};
using Achievement = BasicAchievement<std::string>;
template <class Text>
struct BasicMiscRecord {
  static constexpr size_t kSize = 562;
  uint16_t RecordNumber = 0;
  uint16_t OwnerRecord = 0;
  Text Occupation;
  Text Education;
  Text Religion;
  Text PoliticalParty;
  Text Hobbies;
  Text Military;
  Text MilitaryDate1;
  Text MilitaryDate1Code;
  Text MilitaryDate2;
  Text MilitaryDate2Code;
  std::array<Text, 4> Membership;
  std::array<BasicAchievement<Text>, 4> Achievement;
};
struct MiscRecord : BasicMiscRecord<std::string> {
  std::array<uint8_t, kSize> diskBytes{};
};
using MiscView = BasicMiscRecord<std::string_view>;

// NOTES.DAT, 312 bytes.
//      4   4x77 NoteLine[1..4]    text 76 at 4 + 77*(k-1)
template <class Text>
struct BasicNotesRecord {
  static constexpr size_t kSize = 312;
  uint16_t RecordNumber = 0;
  uint16_t OwnerRecord = 0;
  std::array<Text, 4> NoteLine;
};
struct NotesRecord : BasicNotesRecord<std::string> {
  std::array<uint8_t, kSize> diskBytes{};
};
using NotesView = BasicNotesRecord<std::string_view>;

// Codecs. Unpack keeps the bytes in diskBytes; a short span reads as if
// zero-filled. Pack writes every field over diskBytes (texts cut to their
// maximum length).
std::array<uint8_t, EventRecord::kSize> Pack(const EventRecord& r);
std::array<uint8_t, CensusRecord::kSize> Pack(const CensusRecord& r);
std::array<uint8_t, AddressRecord::kSize> Pack(const AddressRecord& r);
std::array<uint8_t, NameChangeRecord::kSize> Pack(const NameChangeRecord& r);
std::array<uint8_t, ImmigrationRecord::kSize> Pack(const ImmigrationRecord& r);
std::array<uint8_t, PassengerListRecord::kSize> Pack(const PassengerListRecord& r);
std::array<uint8_t, SsnRecord::kSize> Pack(const SsnRecord& r);
std::array<uint8_t, SourceRecord::kSize> Pack(const SourceRecord& r);
std::array<uint8_t, MiscRecord::kSize> Pack(const MiscRecord& r);
std::array<uint8_t, NotesRecord::kSize> Pack(const NotesRecord& r);
void Unpack(std::span<const uint8_t> bytes, EventRecord& r);
void Unpack(std::span<const uint8_t> bytes, CensusRecord& r);
void Unpack(std::span<const uint8_t> bytes, AddressRecord& r);
void Unpack(std::span<const uint8_t> bytes, NameChangeRecord& r);
void Unpack(std::span<const uint8_t> bytes, ImmigrationRecord& r);
void Unpack(std::span<const uint8_t> bytes, PassengerListRecord& r);
void Unpack(std::span<const uint8_t> bytes, SsnRecord& r);
void Unpack(std::span<const uint8_t> bytes, SourceRecord& r);
void Unpack(std::span<const uint8_t> bytes, MiscRecord& r);
void Unpack(std::span<const uint8_t> bytes, NotesRecord& r);
// The view form of a whole record's bytes (of the kind's record size): every
// field as Unpack gives it.
void View(std::span<const uint8_t> bytes, EventView& r);
void View(std::span<const uint8_t> bytes, CensusView& r);
void View(std::span<const uint8_t> bytes, AddressView& r);
void View(std::span<const uint8_t> bytes, NameChangeView& r);
void View(std::span<const uint8_t> bytes, ImmigrationView& r);
void View(std::span<const uint8_t> bytes, PassengerListView& r);
void View(std::span<const uint8_t> bytes, SsnView& r);
void View(std::span<const uint8_t> bytes, SourceView& r);
void View(std::span<const uint8_t> bytes, MiscView& r);
void View(std::span<const uint8_t> bytes, NotesView& r);

// The owner word of any supplementary record's bytes.
uint16_t OwnerOf(std::span<const uint8_t> recordBytes);

// ---- Finding a person's record ----

// The literal lookup: opens the kind's file when it is not open (and closes it
// again), reads records 1, 2, ... up to the file's count and returns the
// number of the first record whose OwnerRecord is `person`; nullopt when the
// end of the file is reached without a match. Record 0 is reserved and never
// matches (all zero in a sound file, it would otherwise give its zeros, or
// whatever a damaged file holds there, as a person's record), and person 0
// has no records: 0 in a link field means "none", so a record whose owner
// is 0 belongs to nobody.
std::optional<uint16_t> FindSupplementaryNumber(SupplementaryKind kind, uint16_t person);
// The same lookup, returning the record's bytes in `record` (resized to the
// kind's record size); false when none was found.
bool FindSupplementary(SupplementaryKind kind, uint16_t person, std::vector<uint8_t>& record);
// Typed form: fills `record` (one of the record structs above).
template <class Record>
bool FindSupplementary(SupplementaryKind kind, uint16_t person, Record& record) {
  std::vector<uint8_t> bytes;
  if (!FindSupplementary(kind, person, bytes)) return false;
  Unpack(bytes, record);
  return true;
}

// Owner index of one file: the first record of each owner, learnt by reading
// the file once, in order, only as far as the lookups need. A lookup of an
// owner not met yet reads on, a block of records at a time, until it meets
// the owner or the file ends; the block read last is kept, so a record found
// in it is not read again. A file whose records lie in their owners' order
// is so read once in all, however its records are looked up afterwards.
// Gives exactly the records the literal scan finds.
class OwnerIndex {
 public:
  explicit OwnerIndex(SupplementaryKind kind);
  // The file's count when the index began.
  int32_t Count() const { return count_; }
  // The number of the owner's first record; nullopt when the file has none.
  std::optional<uint16_t> FirstOf(uint16_t owner);
  // Record n in the block read last when it holds it (empty when not); the
  // bytes stay valid until the index reads on.
  std::span<const uint8_t> InBlock(uint16_t n) const;
  // The owner's first record when the reading has met it already, else 0
  // (for hints, which must not read on).
  uint16_t FirstMetOf(uint16_t owner) const { return first_[owner]; }

 private:
  bool ReadNextBlock();  // false at the end of the file
  bool AtEnd() const { return count_ <= 0 || scanned_ >= static_cast<uint32_t>(count_); }

  SupplementaryKind kind_;
  size_t recordSize_;
  int32_t count_;
  std::vector<uint16_t> first_;  // per owner; 0 while not met
  uint32_t scanned_ = 0;         // records 1 .. scanned_ have been looked at
  std::vector<uint8_t> block_;   // records blockFirst_ .. scanned_
  uint32_t blockFirst_ = 0;
};
// The index of a kind, begun on first use and kept for the run; the kind's
// file must be open while it is used. It begins again when the kind's count
// has changed or a record of the kind was written since. Records the count
// promised and the file no longer holds end a lookup with DosError 100.
OwnerIndex& OwnerIndexOf(SupplementaryKind kind);
// FindSupplementary through the owner index (same results, no repeated scan).
std::optional<uint16_t> FindSupplementaryNumberIndexed(SupplementaryKind kind, uint16_t person);
bool FindSupplementaryIndexed(SupplementaryKind kind, uint16_t person,
                              std::vector<uint8_t>& record);
// The same record's bytes where they lie: in the index's last block, or read
// into `scratch`; empty when none was found. They stay valid until the next
// lookup of the kind (or a change of `scratch`).
std::span<const uint8_t> FindSupplementaryBytesIndexed(SupplementaryKind kind, uint16_t person,
                                                       std::vector<uint8_t>& scratch);
template <class Record>
bool FindSupplementaryIndexed(SupplementaryKind kind, uint16_t person, Record& record) {
  std::vector<uint8_t> scratch;  // used only for a record the index's block does not hold
  const std::span<const uint8_t> found = FindSupplementaryBytesIndexed(kind, person, scratch);
  if (found.empty()) return false;
  Unpack(found, record);
  return true;
}
// A hint that the person's records are looked up soon through the owner
// indexes (PrefetchRecord for the first record of each kind the person owns,
// where the kind's index has met it already).
void PrefetchSupplementaryRecords(uint16_t person);
// Drops every owner index (after CloseDatabase and when a database changes).
void ForgetOwnerIndexes();

// ---- External note files ----

enum class NoteKind : uint8_t { Person, Family };

// The DOS path of the note file of person or family n:
// notesPath + ["P" + n div 100 + "\"] + "P" + n + ".NOT" (F for families); the
// subdirectory level is used when notesInOneDirectory is false.
std::string NoteFilePath(NoteKind kind, uint32_t n, std::string_view notesPath,
                         bool notesInOneDirectory);
// The same with the paths of the open database (Store().settings).
std::string NoteFilePath(NoteKind kind, uint32_t n);
// The directory the note file lies in (the notes path, or its "P<n div 100>"
// subdirectory), ending in "" unless the notes path is empty.
std::string NoteDirectoryPath(NoteKind kind, uint32_t n, std::string_view notesPath,
                              bool notesInOneDirectory);

}  // namespace store
