// The INDI record of one person: names, sex and reference number, birth,
// death and burial, the supplementary records the options ask for, notes, and
// the links to the person's families.
#pragma once

namespace ksged {

// The INDI record of CurrentPerson. Changes its name and place texts in
// place (foreign characters, blanks and commas); the record is not saved. A
// missing note file clears PersonFlags bit 0 in PERSON.DAT.
void WriteIndividual();

}  // namespace ksged
