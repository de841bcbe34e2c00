// Entries of the index files (*.NDX). Entry 0 of every index is reserved;
// entries 1 ... count are in use. Texts are a length byte and a full slot.
// Every entry starts with
//
// OFFSET  SIZE  DESCRIPTION
//      0     2  EntryKey     PNUM/FNUM: the record number sorted by; KIDS: the
//                            entry's own position; not read in the others
//      2     2  EntryRecord  the person (family indexes: the family) pointed to
//
// Number entry (PNUM.NDX, KIDS.NDX), 4 bytes: nothing after the two words.
// Text entry (NAME, MALES, FEMALES: surname; 1STNAME: first name), 23 bytes:
//      4    19  EntryText    text 18
// Date entry (BDAY, DECEASED, BUR_CRE), 14 bytes:
//      4    10  EntryDate    text 9, compact date
// ID entry (ID.NDX), 15 bytes:
//      4    11  EntryId      text 10
// Family entry (FNUM, FNAME, MARRIAGE, DIVORCED), 63 bytes:
//      4    38  EntryFamilyName    text 37: family name, " - ", wife's maiden name
//     42    10  EntryMarriageDate  text 9, compact date
//     52    10  EntryDivorceDate   text 9, compact date
//     62     1  EntryChildCount    byte
//
// Order: texts ascend in the byte order of their characters (a prefix comes
// first), dates by DateSortKey, EntryKey as an unsigned number.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace store {

template <class Text>
struct BasicPersonRecord;
using PersonRecord = BasicPersonRecord<std::string>;

enum class IndexLayout : uint8_t { Number, Text, Date, Id, Family };
size_t EntrySizeOf(IndexLayout layout);  // 4, 23, 14, 15, 63

struct IndexNumberEntry {
  static constexpr size_t kSize = 4;
  uint16_t EntryKey = 0;
  uint16_t EntryRecord = 0;
};

struct IndexTextEntry {
  static constexpr size_t kSize = 23;
  uint16_t EntryKey = 0;
  uint16_t EntryRecord = 0;
  std::string EntryText;
  std::array<uint8_t, kSize> diskBytes{};
};

struct IndexDateEntry {
  static constexpr size_t kSize = 14;
  uint16_t EntryKey = 0;
  uint16_t EntryRecord = 0;
  std::string EntryDate;
  std::array<uint8_t, kSize> diskBytes{};
};

struct IndexIdEntry {
  static constexpr size_t kSize = 15;
  uint16_t EntryKey = 0;
  uint16_t EntryRecord = 0;
  std::string EntryId;
  std::array<uint8_t, kSize> diskBytes{};
};

struct IndexFamilyEntry {
  static constexpr size_t kSize = 63;
  uint16_t EntryKey = 0;
  uint16_t EntryRecord = 0;
  std::string EntryFamilyName;
  std::string EntryMarriageDate;
  std::string EntryDivorceDate;
  uint8_t EntryChildCount = 0;
  std::array<uint8_t, kSize> diskBytes{};
};

std::array<uint8_t, IndexNumberEntry::kSize> Pack(const IndexNumberEntry& e);
std::array<uint8_t, IndexTextEntry::kSize> Pack(const IndexTextEntry& e);
std::array<uint8_t, IndexDateEntry::kSize> Pack(const IndexDateEntry& e);
std::array<uint8_t, IndexIdEntry::kSize> Pack(const IndexIdEntry& e);
std::array<uint8_t, IndexFamilyEntry::kSize> Pack(const IndexFamilyEntry& e);
void Unpack(std::span<const uint8_t> bytes, IndexNumberEntry& e);
void Unpack(std::span<const uint8_t> bytes, IndexTextEntry& e);
void Unpack(std::span<const uint8_t> bytes, IndexDateEntry& e);
void Unpack(std::span<const uint8_t> bytes, IndexIdEntry& e);
void Unpack(std::span<const uint8_t> bytes, IndexFamilyEntry& e);

// The two words every entry starts with.
uint16_t EntryKeyOf(std::span<const uint8_t> entryBytes);
uint16_t EntryRecordOf(std::span<const uint8_t> entryBytes);

// Order of index keys: negative, zero or positive as a sorts before, equal
// to or after b.
int CompareIndexText(std::string_view a, std::string_view b);  // byte order
int CompareIndexDate(std::string_view a, std::string_view b);  // by DateSortKey

// Builds KIDS.NDX afresh for a person: for each of the person's first
// SpouseCount Spouses entries, the family named by SpouseFamily is read and
// each non-zero Children slot, in slot order, is appended with EntryKey = the
// running entry number and EntryRecord = the child. Entry 0 is not written.
// Family numbers beyond FamilyCount (and 0) are skipped. Leaves KIDS.NDX open
// with its count; returns the number of entries.
int BuildKidsIndex(const PersonRecord& person);

}  // namespace store
