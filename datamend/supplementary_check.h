// The person pass's check of the links from a person to the eleven
// supplementary files (PersonFlags bits 1-11).
//
// For every set bit the person's check scans that file from record 0: a
// record whose RecordNumber is not its position gets its position; among the
// records from 1 up whose OwnerRecord is the person, the first is the
// person's record and every later one gets OwnerRecord 0; without any, the
// bit is cleared. A missing file clears the bit and is not created; a file
// that exists but cannot be opened for reading and writing (a directory, a
// link that loops, a file without permission, write-protected media) keeps
// the bits, and the log says so once for the file.
//
// Two forms give the same files and flags:
// - PerPerson scans the whole file again for every person whose bit is set
//   (the reference form; its work grows with persons times records);
// - OnePerFile reads each file once, the first time a person needs it,
//   makes the RecordNumber repairs then (as the first person's scan would),
//   notes every owner's first record and later duplicates, and at each
//   person's turn writes exactly the OwnerRecord repairs that person's scan
//   would write. Records owned by a person are changed only by that person's
//   own scan, so the one scan sees what every later scan would have seen.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "datamend/repair_log.h"
#include "store/supplementary.h"

namespace datamend {

enum class SupplementaryScan { PerPerson, OnePerFile };

// What the check found a file to be the first time a person needed it.
enum class SupplementaryFileState : uint8_t { Unknown, Missing, Unreadable, Present };

struct SupplementaryFileScan {
  SupplementaryFileState state = SupplementaryFileState::Unknown;
  // OnePerFile: the records of each owner after its first (records from 1
  // up), ordered by owner and then position.
  std::vector<std::pair<uint16_t, uint16_t>> duplicates;
};

struct SupplementaryCheckState {
  SupplementaryScan scan = SupplementaryScan::OnePerFile;
  std::array<SupplementaryFileScan, store::kSupplementaryKindCount> files;
  // OnePerFile, as PersonFlags bits of the files: the files looked at
  // (found missing, or read), those missing and those that could not be
  // opened; and by person (made when the first file is read), the files
  // where a record of the person was met and those where later ones were.
  uint16_t lookedAt = 0;
  uint16_t missing = 0;
  uint16_t unusable = 0;
  std::vector<uint16_t> metIn;
  std::vector<uint16_t> duplicatesIn;
  // Files found unreadable (in both forms).
  int unreadableFiles = 0;
  // The log lines of each combination of flag bits 1-11, made when first
  // needed (a database has few combinations; the pass logs one for every
  // person).
  std::vector<std::optional<PreparedLogLines>> logLines;
};
SupplementaryCheckState& SupplementaryCheck();
// Forgets every file's scan and chooses the form for the next person pass;
// the log lines are made for the event names of the settings as they are.
void ResetSupplementaryCheck(SupplementaryScan scan);

// Checks the supplementary links of `person` whose PersonFlags are `flags`:
// writes the log line of each set bit 1-11 and clears the bits that have no
// record behind them. Bits 0 and 12-15 are left alone.
void CheckSupplementaryLinks(uint16_t person, uint16_t& flags);
// Closes the files the one-scan form keeps open during the person pass.
void FinishSupplementaryCheck();

}  // namespace datamend
