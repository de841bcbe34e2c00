// The export run that every export mode goes through (the output file name,
// the questions, header, submitter, the mode's records and the trailer), the
// main menu's "Export Entire Database", and the same export from the command
// line for scripts.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ksged {

// What the file-name prompt makes of a name typed and ENTER pressed.
enum class FileNameCheck {
  Accept,        // a new file: use it
  Empty,         // nothing usable: ask again
  Directory,     // names an existing directory: tell, empty the name, ask again
  ExistingFile,  // names an existing file: ask whether to overwrite it
  MissingPath,   // its drive or a directory on its way does not exist: tell, ask again
  ReadOnly,      // an existing file that may not be written (read-only, a device)
  Protected,     // a file of the database or a program file: tell, ask again
};
// Applies the name rules to `name` in place (".GED" appended to a name whose
// last part has no ".", cut to 50 characters; a bare ".GED" emptied), then
// CheckExportTarget.
FileNameCheck CheckExportFileName(std::string& name);
// What a DOS name means as the export's output file, for the prompt and the
// command line alike (never Empty).
FileNameCheck CheckExportTarget(std::string_view name);

// The file-name prompt. Counters to 0; the field holds GedcomFileName; F1
// opens the file browser on "*.GED". Returns false when ESC was pressed;
// otherwise GedcomFileName holds the chosen name.
bool AskExportFileName();

// The whole run: file name (ESC ends it here, returning false), the output
// file created, the Ancestral File question, header, submitter, notes
// question or options screen, `body` (the mode's records, persons before
// families), trailer, and "Done!  Press any key.".
bool RunGedcomExport(const std::function<void()>& body);

// The records of the whole database: every person that is not deleted, then
// every family that is not deleted, with the action texts of the progress
// line; PersonsExported and FamiliesExported counted.
void WriteEntireDatabase();
// Main menu entry 8, "Export Entire Database".
void ExportEntireDatabase();

// The command-line export: loads the configuration, the database and the
// stored options without the full screen and writes the file that the full
// screen run writes when every question keeps its preset answer (no Ancestral
// File submission, the options of KSGED.DAT, the submitter record when the
// configuration names a user). The path is a DOS path or a host path on a
// mapped drive; an existing file is replaced only with `force`. Messages go
// to `out` and `err`; returns 0, or the DOS error number (1 when the failure
// has none).
int ExportAllCommand(const std::string& path, bool force, std::ostream& out, std::ostream& err);

// The same command-line run for the records that `body` writes. `check`,
// when given, runs once the database is open and before any file is made:
// a text it returns says why the request cannot be served (standard error,
// exit code 2, no file).
struct CommandExport {
  std::function<std::optional<std::string>()> check;
  std::function<void()> body;
};
int ExportCommand(const std::string& path, bool force, const CommandExport& what, std::ostream& out,
                  std::ostream& err);
// When the parameters ask for the command-line export ("--export-all FILE",
// optionally "--force"), runs it and returns its exit code; nullopt when they
// do not (the full-screen program then runs). A malformed request returns 2.
std::optional<int> RunExportCommandLine(const std::vector<std::string>& parameters,
                                        std::ostream& out, std::ostream& err);

}  // namespace ksged
