#pragma once

#include <cstdint>

namespace browse {

// The fourteen kinds of index search; the numbers are those the kinds are
// known by (the index file, title, start prompt and columns follow from it).
enum class SearchKind : uint8_t {
  PersonBySurname = 0,      // NAME.NDX
  MaleBySurname = 1,        // MALES.NDX
  FemaleBySurname = 2,      // FEMALES.NDX
  PersonByBirthDate = 3,    // BDAY.NDX
  PersonByNumber = 4,       // PNUM.NDX
  FamilyByName = 5,         // FNAME.NDX
  FamilyByMarriage = 6,     // MARRIAGE.NDX
  FamilyByNumber = 7,       // FNUM.NDX
  PersonByDeathDate = 8,    // DECEASED.NDX
  PersonByFirstName = 9,    // 1STNAME.NDX
  PersonById = 10,          // ID.NDX
  FamilyByDivorce = 11,     // DIVORCED.NDX
  PersonByBurialDate = 12,  // BUR_CRE.NDX
  Child = 13,               // KIDS.NDX, built by the children picker
};

bool IsFamilyKind(SearchKind kind);

// Runs the search window of `kind`. `result` holds the caller's record on
// entry; it becomes the record of the entry the user picks with ENTER and
// stays as it was after ESC, an empty index or the choice of a deleted row.
void SearchIndex(SearchKind kind, uint16_t& result);

}  // namespace browse
