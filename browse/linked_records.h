// Reading the records a link names. A link may name a record beyond the end
// of PERSON.DAT or FAMILY.DAT (a damaged database, or one cut short); reading
// such a record would end the program, so the browsing screens read only
// records that exist and treat any other link as naming nobody.
#pragma once

#include <cstdint>
#include <optional>

#include "store/family_record.h"
#include "store/person_record.h"

namespace browse {

// Whether n names a record of the file: 1 ... the file's count.
bool IsPersonNumber(uint16_t n);
bool IsFamilyNumber(uint16_t n);
// Person n through the cache, or nullopt when n names no person record.
std::optional<store::PersonRecord> LinkedPerson(uint16_t n);
// Family n, or nullopt when n names no family record.
std::optional<store::FamilyRecord> LinkedFamily(uint16_t n);
// Family n into `family`; false (and `family` unchanged) when n names none.
bool ReadLinkedFamily(uint16_t n, store::FamilyRecord& family);

}  // namespace browse
