// The exports of a selection: one person, one person with ancestors,
// descendants or relatives (chosen on the person selection screen), and one
// family (the family selection screen); the records each writes, the bodies
// of the export run, the screen actions and the command line for scripts.
//
// A collection (ancestors, descendants, relatives) gathers family numbers
// into a family list file in the work directory (KS.TMP, for relatives
// KS1.TMP), sorts it and removes duplicates through the sort engine, derives
// the persons of those families into a person list file (KS2.TMP) sorted the
// same way, and then writes the persons in ascending record number followed
// by the families in ascending record number. A file of 2-byte records,
// each a record number (unsigned 16-bit, little-endian); both are erased
// when the lists are taken, also after a failure.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ksged/relative_collection.h"
#include "ksged/standard_links.h"

namespace ksged {

// ExportMode of the person selection screen.
enum class PersonExportMode : int {
  OnePerson = 1,
  Ancestors = 2,
  Descendants = 3,
  Relatives = 4,
};

constexpr int kDefaultDescendantGenerations = 10;
constexpr int kMaxDescendantGenerations = 99;

// What a person export is to write.
struct PersonSelection {
  PersonExportMode mode = PersonExportMode::OnePerson;
  uint16_t startPerson = 0;
  int descendantGenerations = kDefaultDescendantGenerations;  // 0: every generation
  bool includeHalfRelatives = true;
};

// The records of an export in the order they are written: persons, then
// families. Deleted records and links beyond the files are left out.

// The steps of a collection after the walk, for the relatives screen.
enum class ListStep { SortFamilies, BuildPersons, SortPersons };
struct CollectionProgress {
  RelativesProgress phase;                   // the relatives walk's phases
  std::function<void(ListStep step)> lists;  // the list files' steps
};

// The records of a person export: one person alone; for a collection the
// persons of the collected families and the start person, in ascending
// record number, then those families in ascending record number. Nothing
// for a start person that is deleted or beyond the file. List file
// failures throw DosError.
ExportSelection SelectPersonRecords(const PersonSelection& request,
                                    const CollectionProgress& progress = {});
// The records of the one-family export: the husband, the wife and the
// children in slot order (a person named twice only at the first place),
// then the family.
// Nothing for a deleted family or one beyond the file.
ExportSelection SelectFamilyRecords(uint16_t family);

// Writes the selection's persons (WriteIndividual) and families
// (WriteFamily), counting PersonsExported and FamiliesExported; a non-empty
// action text is shown before each of the two parts.
void WriteSelection(const ExportSelection& selection, std::string_view personAction,
                    std::string_view familyAction);
// A person export without questions or screen lines, from the start
// person to the start person loaded again as CurrentPerson.
void WritePersonSelection(const PersonSelection& request);

// ---- The bodies of the export run ----
// Each starts from CurrentPerson (CurrentFamily for the family) and ends
// with that record loaded again.

void ExportOnePerson();
void ExportAncestors();
// Asks "Export how many generations? " first (0 to 99, ESC keeps 10).
void ExportDescendants();
// Its own screen: the half-relatives question, then a line per phase.
void ExportRelatives();
void ExportOneFamily();

// ---- The screen actions (F10) ----

// F10 on the person selection screen in ExportMode `exportMode` (1 to 4)
// on person `person`: saves the screen (slot 1), clears the work area,
// runs the export with the mode's body, restores the screen and loads the
// person again as CurrentPerson. Returns whether the run finished (false:
// ESC at the file name).
bool ExportPersonSelection(int exportMode, uint16_t person);
// F10 on the family selection screen on family `family` (not 0): clears
// the work area and runs the one-family export; CurrentFamily holds the
// family again afterwards. When it returns true the run ended with
// "Done!  Press any key." and the key pressed; the screen then clears its
// work area, shows its footer and redraws the panel. False: ESC at the file
// name (or family 0, for which nothing runs).
bool ExportFamilySelection(uint16_t family);

// ---- The command line ----

// "--export-person N FILE [--ancestors | --descendants G | --relatives
// [--no-half]] [--force]" and "--export-family N FILE [--force]": runs the
// export and returns its exit code (2 for a malformed request or a record N
// that is 0, deleted or missing); nullopt when the parameters ask for
// neither.
std::optional<int> RunSelectionCommandLine(const std::vector<std::string>& parameters,
                                           std::ostream& out, std::ostream& err);

}  // namespace ksged
