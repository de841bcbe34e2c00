// KSASCII's command line: the full-screen program (with "MONO"), or one of
// the exports for scripts, which run without the full screen and write
// exactly the file the screens write for the same answers.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ksascii/ascii_export.h"
#include "screens/program_start.h"

namespace ksascii {

// The usage text of `ksascii --help`.
const std::string& UsageText();

enum class ExportCommandKind { Persons, Families, Person, Family, Ancestors };

// An export asked for on the command line.
struct ExportCommand {
  ExportCommandKind kind = ExportCommandKind::Persons;
  uint32_t record = 0;  // --person, --family, --ancestors
  std::string file;     // a host path
  char delimiter = ',';
  bool force = false;
  OutputForm form = OutputForm::Blocks;
  int generations = 4;  // --ancestors: 0 to 255 (BoundedGenerations)
  bool emptyRecords = false;
};

// The export the parameters ask for; nullopt when they ask for none (no
// parameter starts with "--"). A malformed request is a
// screens::CommandFailure with exit code 2.
std::optional<ExportCommand> ParseExportCommand(const std::vector<std::string>& parameters);

// Loads the configuration and the database without the full screen, checks
// the record and the output file and writes the export. A record number 0
// or beyond its file is refused with exit code 2 before any file is made;
// a deleted person is replaced by the nearest lower one that is not, as the
// selection screen does. Returns 0, or the exit code of the failure
// (messages on `err`).
int RunExportCommand(const ExportCommand& command, std::ostream& out, std::ostream& err);

// Runs what the parameters ask for and returns the exit code: --help, an
// export command, or the full-screen program.
int RunCommandLine(const std::vector<std::string>& parameters, std::ostream& out, std::ostream& err,
                   const screens::ProgramStartup& startup);

}  // namespace ksascii
