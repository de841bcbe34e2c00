// The GEDCOM import run: KSGED's "Import Gedcom File Into Database". The
// file is read three times: pass 1 shows the header and submitter and notes
// the source titles, pass 2 adds the persons, pass 3 the families and their
// links. Everything is appended as new records; the indexes are left for the
// main program, which the settings' reindex flag asks to rebuild them.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ksged {

// The whole run from the main menu: reminder, file name, suffix and notes
// questions, the three passes and the end step.
void ImportGedcom();
// Main-menu entry 2.
inline void RunImportMenuEntry() {
  ImportGedcom();
}

// What the file-name prompt says and how its field takes the name.
struct GedcomFilePrompt {
  std::string_view firstLine = "Type the name of the gedcom file to read and press ENTER";
  char picture = '*';  // the field's picture character, 50 of them
};
// The file-name prompt; true when an existing file that can be read was
// chosen (its name is left in GedcomFileName of KSGED.DAT's options).
bool AskGedcomFileName(const GedcomFilePrompt& prompt = {});

// Opens the GEDCOM file and the temporary files, then runs the three passes
// and the end step with the answers already in the import state. Returns
// false when the file could not be opened (nothing else is touched then).
bool RunImportPasses(const std::string& gedcomFileName);

// ---- Command line ----
// ksged --import FILE [--notes-mode 0-4] [--suffixes y|n]
struct ImportCommandOptions {
  std::string file;
  std::optional<int> notesMode;  // default: ImportNotesMode of KSGED.DAT
  std::optional<bool> suffixes;  // default: ImportSearchSuffixes of KSGED.DAT
};
// Parses the words after "--import"; an error text when they are not valid.
std::optional<ImportCommandOptions> ParseImportCommand(const std::vector<std::string>& words,
                                                       std::string& error);
// The import without a screen, on the current database of CONFIG.DAT in the
// current directory: progress on `err`, a summary of the persons and families
// imported on `out`. Returns 0 on success, non-zero on failure (a DOS error
// number for a file failure).
int ImportCommand(const ImportCommandOptions& options, std::ostream& out, std::ostream& err);
// The same from the words after "--import".
int ImportCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);

}  // namespace ksged
