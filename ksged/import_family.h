// Pass 3 of the GEDCOM import: one FAM record becomes a new family record;
// its HUSB, WIFE and CHIL pointers are turned into the persons imported in
// pass 2 (through KS.TMP), and the spouses and children are linked to it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "store/family_record.h"

namespace ksged {

struct FamilyImportState {
  store::FamilyRecord family;
  int childIndex = 0;
  bool lineDone = true;
  int retry = 0;
  bool namesPerson = false;  // a HUSB, WIFE or CHIL line was read
};
// Inline: the import asks for its state many times for every line.
inline FamilyImportState& FamilyImport() {
  static FamilyImportState state;
  return state;
}
void ResetFamilyImport();

// Called on a family record line; returns on the next level-0 line (or at
// the end of the file). False when no family number could be given.
bool ImportFamily();
// Gives the working family a record number; false (after the "This database
// is full." message) when none is free.
bool AllocateFamilyNumber();
// The spouse entry of `person` for the working family.
void LinkSpouse(uint16_t person, uint16_t spouse);
// The parents of a child of the working family.
void SetParents(uint16_t child);
// After a failure in pass 3 (a full disk): the family records that did not
// reach FAMILY.DAT whole are gone, so each of `persons` (those the run
// imported) drops its spouse entries and parent links that name a family
// the file does not hold, and every link is again on both sides or neither.
void UnlinkLostFamilies(std::span<const uint16_t> persons);
// The person named by a HUSB, WIFE or CHIL line (reading the next line in
// the compact dialect), 0 when it names no imported person.
uint16_t ReferencedPerson(int column);

}  // namespace ksged
