// Datamend's repair passes over the chosen database, in their order:
//  1. open PERSON.DAT and FAMILY.DAT (never created) and blank record 0 of each;
//  2. the person pass: own record number, parents, spouse entries (those of
//     live families that name the person, each family once, compacted),
//     supplementary links, deleted persons counted;
//  3. the family pass: own record number, spouses (a live person whose
//     entries name the family, each entry naming the other spouse), children
//     (live persons of this parent family, each once, none a spouse) and the
//     child count, deleted families counted;
//  4. the re-check pass: each live person's parents are the spouses of the
//     family that lists him as a child, or none;
//  5. deleted records cut off the end of both files;
//  6. the recounted deleted records saved in the settings file.
// A deleted record keeps its own links: every link from a live record to it
// is taken away (a surviving spouse keeps the family with no partner), so
// one run leaves each link on both sides or on neither, and a second run
// finds nothing to change.
// Every step is a log line. A failing read or write ends the pass it happens
// in, as the end of the file would; a failure to open PERSON.DAT or
// FAMILY.DAT is reported with its cause, a damaged database (one of them
// missing while the other holds records) is refused before anything is
// written, and a supplementary file that cannot be opened is named in the log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "datamend/supplementary_check.h"

namespace datamend {

struct RepairCounts {
  int32_t personCount = 0;  // records of PERSON.DAT beyond record 0
  int32_t familyCount = 0;
  uint16_t deletedPersons = 0;
  uint16_t deletedFamilies = 0;
  int unreadableFiles = 0;  // supplementary files that exist but could not be opened
};

// How the passes go about their work; every form gives the same files and
// the same log.
struct RepairForm {
  SupplementaryScan scan = SupplementaryScan::OnePerFile;
  // Links of families and persons kept in memory (link_tables.h, one table
  // per run) instead of read from the files every time a pass looks at them.
  bool linksInMemory = true;
  // The person pass changes the persons in one scan of PERSON.DAT
  // (store/record_scan.h) instead of one by one through the cache.
  bool personScan = true;
};
// The form the program runs.
constexpr RepairForm kFastForm{};
// The rules as they are written: each record read whenever a pass looks at
// it, each supplementary file scanned for every person (the reference the
// fast form is tested against).
constexpr RepairForm kReferenceForm{SupplementaryScan::PerPerson, false, false};

struct RepairState {
  RepairForm form;
  RepairCounts counts;
  // The lines of a run that repaired nothing, as logged.
  std::vector<std::string> refusal;
};
RepairState& Repair();
void ResetRepair(RepairForm form = kFastForm);

enum class RepairOutcome {
  Done,
  UnableToOpen,     // PERSON.DAT or FAMILY.DAT could not be opened; nothing was changed after that
  DamagedDatabase,  // one of them is missing while the other holds records; nothing was changed
};

// Runs every pass on the database of config::Configuration().Settings, whose
// deleted counters are recounted and written to the settings file of
// config::Configuration().Config.CurrentDatabase. Leaves the files closed.
RepairOutcome RunRepairPasses();

}  // namespace datamend
