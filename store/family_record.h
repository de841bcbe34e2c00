// The family record of FAMILY.DAT (209 bytes); disk form = memory form.
// Texts are a length byte followed by the full slot of characters.
//
// OFFSET  SIZE  DESCRIPTION
//      0     2  RecordNumber            the record's own number (word)
//      2     2  HusbandRecord           person number (word)
//      4     2  WifeRecord              person number (word)
//      6    14  MarriageDate            text 13; "Y" = married, no date
//     20     2  MarriageDateCode        text 1; "U" = did not marry
//     22   4x28 MarriagePlace[1..4]     text 27 at 22, 50, 78, 106
//    134   4x2  MarriagePlaceCode[1..4] text 1 at 134, 136, 138, 140
//    142    14  DivorceDate             text 13; empty = not divorced, "Y" = no date
//    156     2  DivorceDateCode         text 1; "N" annulled, "S" separated
//    158  24x2  Children[1..24]         person numbers (words); 0 = empty slot
//    206     1  ChildCount
//    207     1  FamilyHasNotes          nonzero = F<n>.NOT exists
//    208     1  Deleted                 nonzero = deleted
//
// The bytes of a text slot after its text are not interpreted; they are kept
// in `diskBytes` and written back unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace store {

constexpr size_t kFamilyRecordSize = 209;
constexpr int kMaxChildren = 24;

struct FamilyRecord {
  static constexpr size_t kSize = kFamilyRecordSize;
  uint16_t RecordNumber = 0;
  uint16_t HusbandRecord = 0;
  uint16_t WifeRecord = 0;
  std::string MarriageDate;
  std::string MarriageDateCode;
  std::array<std::string, 4> MarriagePlace;
  std::array<std::string, 4> MarriagePlaceCode;
  std::string DivorceDate;
  std::string DivorceDateCode;
  std::array<uint16_t, kMaxChildren> Children{};
  uint8_t ChildCount = 0;
  uint8_t FamilyHasNotes = 0;
  uint8_t Deleted = 0;
  // The record as last read (zeros for a new record); Pack starts from it.
  std::array<uint8_t, kFamilyRecordSize> diskBytes{};
  bool operator==(const FamilyRecord&) const = default;
};

using FamilyBytes = std::array<uint8_t, kFamilyRecordSize>;

FamilyBytes Pack(const FamilyRecord& family);
// A short span reads as if zero-filled.
void Unpack(std::span<const uint8_t> bytes, FamilyRecord& family);
FamilyRecord UnpackFamily(std::span<const uint8_t> bytes);
// Only the numbers (field_codec.h); the texts and diskBytes of `family` stay
// as they are.
void UnpackNumbers(std::span<const uint8_t> bytes, FamilyRecord& family);
// The repacked bytes (field_codec.h): Pack(UnpackFamily(bytes)), made without
// the texts.
FamilyBytes RepackedFamily(std::span<const uint8_t> bytes);
// The numbers of `family` into bytes; the bytes of the texts stay. Returns
// whether a number differed from what the bytes held.
bool PackNumbers(const FamilyRecord& family, std::span<uint8_t> bytes);

// "Y" or any one character: divorced without a recorded date.
inline bool IsDivorced(const FamilyRecord& f) {
  return !f.DivorceDate.empty();
}

}  // namespace store
