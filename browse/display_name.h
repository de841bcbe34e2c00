// The display name of a person: the given names and the surname in the order
// the record's NameOrder gives them, then the suffix; with the title or
// nickname in parentheses for the lists that show it.
#pragma once

#include <string>

#include "store/person_record.h"

namespace browse {

constexpr size_t kDisplayNameMax = 90;

// NameOrder position k names part k ("1" FirstName, "2" Middle1, "3" Middle2,
// "4" Surname; an empty order reads as "1234"). Part 1, " " + part 2 and
// " " + part 3 when part 2 is not empty, " " + part 4 always, then " " +
// Suffix when there is one; at most 90 characters.
std::string PersonDisplayName(const store::PersonRecord& person);
// PersonDisplayName, then " (" + TitleOrNickname + ")" when there is a title.
std::string PersonDisplayNameWithTitle(const store::PersonRecord& person);

}  // namespace browse
