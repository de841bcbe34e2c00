// The KSASCII program body: start-up, the configuration test, the load of
// the configuration, the "Ascii Export Menu" and the way out. It runs on
// whatever terminal backend is active, so that tests drive it with the
// headless backend; the program's main() opens the real terminal.
#pragma once

#include <string>
#include <vector>

#include "screens/program_start.h"

namespace ksascii {

// The layers KSASCII uses back at their start (the toolkit, the store, the
// configuration, each through its own reset). KSASCII keeps no program-wide
// state of its own: the menu's and the exports' state lives in the session.
void ResetProgramState();

// The lines written to standard output when CONFIG.DAT is missing.
const std::vector<std::string>& MissingConfigurationLines();

// Runs KSASCII with the parameters after the program name ("MONO" in any
// letter case selects the monochrome colours; other parameters are ignored)
// and returns its exit code: 0 at a normal end and when CONFIG.DAT is
// missing, the DOS error number after a fatal error report.
int RunKsascii(const std::vector<std::string>& parameters,
               const screens::ProgramStartup& startup = {});

}  // namespace ksascii
