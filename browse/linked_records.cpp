/*
 * Checks a link number against the file's record count before a read, so that zero or a number
 * past the end gives false or nullopt.
 */
#include "browse/linked_records.h"

#include "store/file_set.h"

namespace browse {

bool IsPersonNumber(uint16_t n) {
  // With 120 persons, 1 to 120 pass; 0 and 121 fail.
  return n != 0 && n <= store::PersonCount();
}

bool IsFamilyNumber(uint16_t n) {
  return n != 0 && n <= store::FamilyCount();
}

std::optional<store::PersonRecord> LinkedPerson(uint16_t n) {
  if (!IsPersonNumber(n)) return std::nullopt;
  return store::ReadPerson(n);
}

std::optional<store::FamilyRecord> LinkedFamily(uint16_t n) {
  store::FamilyRecord family;
  if (!ReadLinkedFamily(n, family)) return std::nullopt;
  return family;
}

bool ReadLinkedFamily(uint16_t n, store::FamilyRecord& family) {
  if (!IsFamilyNumber(n)) return false;
  store::ReadRecord(store::StoreFile::Family, n, family);
  return true;
}

}  // namespace browse
