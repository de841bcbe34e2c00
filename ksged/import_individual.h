// Pass 2 of the GEDCOM import: one INDI record becomes a new person record
// and its supplementary records. The person gets a record number (a deleted
// slot first), its identifier goes to KS.TMP, and every line of the record is
// offered to the person tag table.
#pragma once

#include <array>
#include <cstdint>

#include "store/person_record.h"
#include "store/supplementary.h"

namespace ksged {

// Working copies, reused for every person.
struct PersonImportState {
  store::PersonRecord person;
  store::EventRecord event;
  store::CensusRecord census;
  store::AddressRecord address;
  store::NameChangeRecord nameChange;
  store::ImmigrationRecord immigration;
  store::PassengerListRecord passengers;
  store::SsnRecord ssn;
  store::SourceRecord source;
  store::MiscRecord misc;
  store::NotesRecord notes;
  // Per kind: the record this person's working copy belongs to (0: none yet).
  std::array<uint16_t, store::kSupplementaryKindCount> started{};
  int noteLineIndex = 1;  // next internal note line, 1-4 (5: all four filled)
  // The person's name, birth, death and burial come from the first NAME,
  // BIRT, DEAT and BURI of the record (the preferred ones); later ones are
  // alternatives, which the record has no place for.
  bool nameTaken = false;
  std::array<bool, 3> lifeEventTaken{};
  bool embarkation = false;
  bool arrival = false;
  int retry = 0;  // passes of the dispatch over the current line
};
// Inline: the import asks for its state many times for every line.
inline PersonImportState& PersonImport() {
  static PersonImportState state;
  return state;
}
void ResetPersonImport();

// Called on a person record line; returns on the next level-0 line (or at
// the end of the file). Nothing is stored when no record number is free.
void ImportIndividual();
// Gives the working person a record number, or sets DatabaseFull (after the
// "This database is full." message) and returns false.
bool AllocatePersonNumber();
// Closes the supplementary files the persons of the pass opened on demand.
void CloseSupplementaryFiles();
// Offers CurrentLine to the person tag table.
void DispatchPersonLine();

}  // namespace ksged
