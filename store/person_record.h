// The person record of PERSON.DAT (696 bytes) and its memory form.
//
// On disk every text is a fixed-width, zero-filled field without a length
// byte; in memory it is a text of at most that many characters. Packing starts
// from a cleared buffer, so the bytes of a field beyond its text, and the
// reserved bytes 659-694, are always written as zero.
//
// OFFSET  SIZE  DESCRIPTION
//      0     2  RecordNumber        the record's own number (word)
//      2     1  Sex                 "M", "F", or empty
//      3    15  IdNumber            the user's reference number
//     18    18  Surname
//     36    18  FirstName
//     54    18  Middle1
//     72    18  Middle2
//     90    18  TitleOrNickname
//    108     5  Suffix
//    113    13  BirthDate
//    126     1  BirthDateCode
//    127   4x27 BirthPlace[1..4]    at 127, 154, 181, 208
//    235   4x1  BirthPlaceCode[1..4]
//    239    13  DeathDate
//    252     1  DeathDateCode
//    253   4x27 DeathPlace[1..4]    at 253, 280, 307, 334
//    361   4x1  DeathPlaceCode[1..4]
//    365     1  BurialKind          "B" buried, "C" cremated
//    366    13  BurialDate
//    379     1  BurialDateCode
//    380   4x27 BurialPlace[1..4]   at 380, 407, 434, 461
//    488   4x1  BurialPlaceCode[1..4]
//    492     2  FatherRecord        person number (word)
//    494     2  MotherRecord        person number (word)
//    496     2  ParentFamily        family number (word)
//    498     2  PersonFlags         flag set (PersonFlagBit)
//    500     4  NameOrder           "1234" in a new record
//    504     1  SpouseCount         entries of Spouses in use, 0-7
//    505   7x22 Spouses[1..7]       entry k at 505 + 22*(k-1):
//                 +0   2  SpouseRecord        the other partner (word)
//                 +2   2  SpouseFamily        family of the marriage; 0 = empty entry
//                 +4   9  SpouseMarriageDate  compact date
//                 +13  9  SpouseDivorceDate   compact date
//    659    36  reserved, always zero on disk
//    695     1  Deleted             nonzero = deleted
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace store {

constexpr size_t kPersonRecordSize = 696;
constexpr int kMaxSpouses = 7;
constexpr int kPlaceLines = 4;

// Members of PersonFlags.
enum PersonFlagBit : int {
  kFlagNoteFile = 0,  // P<n>.NOT exists
  kFlagEvent1 = 1,
  kFlagEvent2 = 2,
  kFlagCensus = 3,
  kFlagAddress = 4,
  kFlagNameChange = 5,
  kFlagImmigration = 6,
  kFlagPassengerList = 7,
  kFlagSsn = 8,
  kFlagSource = 9,
  kFlagMisc = 10,
  kFlagNotes = 11,
  kFlagAdopted = 12,
};

// Widths of the person record's text fields on disk (their maximum lengths).
namespace person_width {
constexpr size_t kSex = 1, kIdNumber = 15, kName = 18, kSuffix = 5, kDate = 13, kCode = 1,
                 kPlace = 27, kNameOrder = 4, kCompactDate = 9;
}

// The person's fields with their texts as `Text`: std::string in the memory
// form (PersonRecord), std::string_view in the view form (PersonView).
template <class Text>
struct BasicSpouseEntry {
  uint16_t SpouseRecord = 0;
  uint16_t SpouseFamily = 0;
  Text SpouseMarriageDate;  // at most 9 characters
  Text SpouseDivorceDate;   // at most 9 characters
  bool operator==(const BasicSpouseEntry&) const = default;
};

// Array index i holds line/entry i+1.
template <class Text>
struct BasicPersonRecord {
  uint16_t RecordNumber = 0;
  Text Sex;
  Text IdNumber;
  Text Surname;
  Text FirstName;
  Text Middle1;
  Text Middle2;
  Text TitleOrNickname;
  Text Suffix;
  Text BirthDate;
  Text BirthDateCode;
  std::array<Text, kPlaceLines> BirthPlace;
  std::array<Text, kPlaceLines> BirthPlaceCode;
  Text DeathDate;
  Text DeathDateCode;
  std::array<Text, kPlaceLines> DeathPlace;
  std::array<Text, kPlaceLines> DeathPlaceCode;
  Text BurialKind;
  Text BurialDate;
  Text BurialDateCode;
  std::array<Text, kPlaceLines> BurialPlace;
  std::array<Text, kPlaceLines> BurialPlaceCode;
  uint16_t FatherRecord = 0;
  uint16_t MotherRecord = 0;
  uint16_t ParentFamily = 0;
  uint16_t PersonFlags = 0;
  Text NameOrder;
  uint8_t SpouseCount = 0;
  std::array<BasicSpouseEntry<Text>, kMaxSpouses> Spouses;
  uint8_t Deleted = 0;
  bool operator==(const BasicPersonRecord&) const = default;
};

using SpouseEntry = BasicSpouseEntry<std::string>;
// Memory form of a person.
using PersonRecord = BasicPersonRecord<std::string>;
// View form of a person: its texts are views of the bytes it was read from,
// valid while those bytes are. For runs that only copy the texts out.
using PersonView = BasicPersonRecord<std::string_view>;

using PersonBytes = std::array<uint8_t, kPersonRecordSize>;

// Disk form of a person: a cleared buffer with every field put in place; texts
// longer than their field are cut to its width.
PersonBytes Pack(const PersonRecord& person);
// Memory form from disk bytes; a short span reads as if zero-filled.
void Unpack(std::span<const uint8_t> bytes, PersonRecord& person);
PersonRecord UnpackPerson(std::span<const uint8_t> bytes);
// The view form of a whole record's bytes: every field as Unpack gives it.
void View(std::span<const uint8_t, kPersonRecordSize> bytes, PersonView& person);
// Whether the person is in its stored form (field_codec.h).
bool InStoredForm(const PersonRecord& person);
// Only the numbers (field_codec.h); the texts of `person` stay as they are.
void UnpackNumbers(std::span<const uint8_t> bytes, PersonRecord& person);
// The repacked bytes (field_codec.h): Pack(UnpackPerson(bytes)), made without
// the texts.
PersonBytes RepackedPerson(std::span<const uint8_t> bytes);
// A person's record in place, as a pass changes it.
using PersonBytesView = std::span<uint8_t, kPersonRecordSize>;
// The same in place: bytes := RepackedPerson(bytes) (most records on disk are
// repacked already and stay as they are). Returns whether a byte changed.
bool RepackPerson(PersonBytesView bytes);
// The numbers of `person` (those UnpackNumbers reads) into bytes; the bytes
// of the texts stay as they are. Returns whether a number differed from what
// the bytes held.
bool PackNumbers(const PersonRecord& person, std::span<uint8_t> bytes);
// The spouse entries of a record by position (0-based).
using SpouseEntrySet = std::bitset<kMaxSpouses>;
// In repacked bytes: the spouse entries in `kept`, each with its numbers and
// texts, move to the front in their order and the other entries become zero,
// as Pack lays out a record whose entries were so moved. Returns false only
// when the bytes stayed as they were.
bool KeepSpouseEntries(PersonBytesView bytes, SpouseEntrySet kept);

// The text of a zero-filled field: the bytes up to the first zero byte, or all
// width bytes when none is zero.
std::string UnpackText(std::span<const uint8_t> bytes, size_t width);
// Copies the text's characters to the start of the destination (at most its
// size) and touches nothing else.
void PackText(std::string_view text, std::span<uint8_t> bytes);

// The name order to apply: an empty NameOrder reads as "1234".
std::string EffectiveNameOrder(const PersonRecord& person);

}  // namespace store
