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

#include "ksged/standard_links.h"
#include "screens/output_file.h"

namespace ksged {

using screens::CheckExportTarget;
using screens::FileNameCheck;
// The name rules of the GEDCOM file (screens::CheckExportFileName with
// ".GED" and the 50 characters of the file name), then CheckExportTarget.
FileNameCheck CheckExportFileName(std::string& name);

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

// The form of a command-line export's file: the product's own dialect, or
// standard GEDCOM 5.5.1 in UTF-8 ("--standard").
enum class GedcomForm { Dialect, Standard };

// The command-line export: loads the configuration, the database and the
// stored options without the full screen and writes the file that the full
// screen run writes when every question keeps its preset answer (no Ancestral
// File submission, the options of KSGED.DAT, the submitter record when the
// configuration names a user). The path is a DOS path or a host path on a
// mapped drive; an existing file is replaced only with `force`. Messages go
// to `out` and `err`; returns 0, or the DOS error number (1 when the failure
// has none).
int ExportAllCommand(const std::string& path, bool force, std::ostream& out, std::ostream& err,
                     GedcomForm form = GedcomForm::Dialect);

// The same command-line run for other records. `check`, when given, runs
// once the database is open and before any file is made: a text it returns
// says why the request cannot be served (standard error, exit code 2, no
// file). `body` writes the records in the product's dialect; `records`
// names the same records for the standard form.
struct CommandExport {
  std::function<std::optional<std::string>()> check;
  std::function<void()> body;
  std::function<ExportSelection()> records;
};
int ExportCommand(const std::string& path, bool force, const CommandExport& what, GedcomForm form,
                  std::ostream& out, std::ostream& err);
// When the parameters ask for the command-line export ("--export-all FILE",
// optionally "--standard" and "--force"), runs it and returns its exit code;
// nullopt when they do not (the full-screen program then runs). A malformed
// request returns 2.
std::optional<int> RunExportCommandLine(const std::vector<std::string>& parameters,
                                        std::ostream& out, std::ostream& err);

}  // namespace ksged
