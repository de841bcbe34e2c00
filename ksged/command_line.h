// KSGED's command line: the full-screen program (with "MONO"), or one of the
// commands for scripts, which run without the full screen.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "ksged/ksged_program.h"

namespace ksged {

// The usage text of `ksged --help`.
const std::string& UsageText();

// Runs what the parameters ask for and returns the exit code:
//   --help                                   the usage text on `out`
//   --export-all FILE [--standard] [--force] the whole database as GEDCOM
//   --export-person N FILE [mode] [--standard] [--force]  a person selection
//   --export-family N FILE [--standard] [--force]         one family
//   --import FILE [--notes-mode 0-4] [--suffixes y|n]
//   --preview FILE                           the persons of a GEDCOM file, sorted
//   anything else                            the full-screen program
int RunCommandLine(const std::vector<std::string>& parameters, std::ostream& out, std::ostream& err,
                   const KsgedStartup& startup);

}  // namespace ksged
