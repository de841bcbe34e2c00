// The Datamend program from start to end: the warning and "Continue? ", the
// CONFIG.DAT check (re-created with default contents when missing or of the
// wrong size), the database question and its settings file, the repair
// passes, the final message and the exit routine.
//
// Batch mode (`datamend --yes NAME`) runs the same steps without questions:
// it goes on, re-creates a wrong-sized CONFIG.DAT, processes database NAME,
// writes the log lines to standard output and does not wait for a key.
#pragma once

#include <string>
#include <vector>

#include "datamend/repair_passes.h"

namespace datamend {

struct DatamendOptions {
  bool batch = false;
  std::string database;        // batch mode: the database to process (UTF-8 as typed)
  std::string firstParameter;  // "MONO" (any case) selects the monochrome colours
  RepairForm form = kFastForm;
};

// Exit codes of batch mode when the run could not repair everything (the
// full-screen program ends with 0 on every path, as the user has seen why).
constexpr int kExitSettingsNotFound = 2;
// PERSON.DAT or FAMILY.DAT cannot be opened, or one of them is missing while
// the other holds records.
constexpr int kExitUnableToOpen = 3;
// The repair ran, but a supplementary file could not be opened: its links
// were not verified.
constexpr int kExitFilesUnreadable = 4;

struct DatamendState {
  DatamendOptions options;
  // Lines to show on standard output once the screen has been given back,
  // so that a message of the last screen stays readable.
  std::vector<std::string> closingLines;
};
DatamendState& Datamend();

// A database name given on the command line (UTF-8) as the name field takes
// it typed: code page 437, upper-cased, at most 8 characters.
std::string DatabaseNameFromArgument(const std::string& utf8);

// Runs the whole program on the installed terminal backend (or standard
// output in batch mode) and returns the exit code. A failure to read or
// write CONFIG.DAT throws platform::DosError (the caller's runner reports it).
int RunDatamend(const DatamendOptions& options);

constexpr const char* kProgramTitle = "Datamend for Kinstead v1.15";

}  // namespace datamend
