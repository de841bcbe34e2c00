// The person and family panels of the selection screens: every field of the
// record in the work area (rows 4 to 23), with the parents, the last spouse
// and the marriage counts of a person, the spouses and the 24 child slots of
// a family. The panels only display; they change no record. Links that name
// no record (0, or beyond the end of the file) show no person.
#pragma once

#include "store/family_record.h"
#include "store/person_record.h"

namespace browse {

// The person panel for `person` (normally CurrentPerson). The record-number
// field of the selection screen sits at column 20, row 4.
void DrawPersonPanel(const store::PersonRecord& person);
// The family panel for `family` (normally CurrentFamily). The record-number
// field of the selection screen sits at column 26, row 4.
void DrawFamilyPanel(const store::FamilyRecord& family);

// The spouse summary of the person panel as counted from the spouse slots
// (and, for slots without dates, the families' "U" code).
struct MarriageCounts {
  int married = 0;
  int unmarried = 0;
  bool lastUnmarried = false;  // the last slot is an unmarried partner
};
MarriageCounts CountMarriages(const store::PersonRecord& person);

}  // namespace browse
