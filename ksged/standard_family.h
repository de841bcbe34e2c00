// The FAM record of one family in a standard GEDCOM 5.5.1 export: spouses
// and children that are exported, the marriage, the end of the marriage by
// its kind, and the family's note file.
#pragma once

#include "ksged/standard_context.h"
#include "store/family_record.h"

namespace ksged {

// Writes the FAM record of `family`:
// - HUSB, WIFE and CHIL (in slot order) for the exported persons;
// - MARR for a marriage (a date or a place, the date code not "U"); the
//   couple that did not marry ("U") gets a note saying so, and its date or
//   place, when given, in an EVEN of TYPE "Unmarried couple";
// - for a divorce date: ANUL for the code "N", an EVEN of TYPE "Separated"
//   for "S", otherwise DIV (a date of one character, "Y": no date known);
// - the note file, when the options export note files.
void WriteStandardFamily(StandardContext& context, const store::FamilyRecord& family);

}  // namespace ksged
