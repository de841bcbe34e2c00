#pragma once

#include <array>
#include <cstdint>

#include "store/person_record.h"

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

constexpr int kSearchRingSlots = 23;

// What a search window keeps while it runs: the persons of the rows drawn
// last (a ring, so that scrolling by a row re-reads one person, not every
// row's), and what the drawing did, for the tests.
struct SearchWindowState {
  struct RingSlot {
    bool used = false;
    uint16_t record = 0;
    store::PersonRecord person;
  };
  std::array<RingSlot, kSearchRingSlots> ring;
  int ringCursor = 1;   // 1-23: the slot the next person goes to
  int ringHits = 0;     // rows whose person came from the ring
  int personReads = 0;  // rows whose person was read through the store
};

// Runs the search window of `kind`. `result` holds the caller's record on
// entry; it becomes the record of the entry the user picks with ENTER and
// stays as it was after ESC, an empty index or the choice of a row that
// names no record (a deleted person, a record beyond the data file).
void SearchIndex(SearchKind kind, uint16_t& result);
// The same with the caller's state (emptied at the start).
void SearchIndex(SearchKind kind, uint16_t& result, SearchWindowState& state);

}  // namespace browse
