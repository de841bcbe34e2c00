// The KSGED program body: start-up, the configuration test, the load of the
// configuration and the export options, the main menu and the way out. It
// runs on whatever terminal backend is active, so that tests drive it with
// the headless backend; the program's main() opens the real terminal.
#pragma once

#include <string>
#include <vector>

#include "screens/program_start.h"

namespace ksged {

// The layers KSGED resets once its terminal is open (the toolkit, the store,
// the configuration, each through its own reset) and KSGED's own state
// (options, import and export state, main menu) back to their start. The
// platform layer is reset and the alphabet table loaded before (RunKsged).
void ResetProgramState();

// The lines written to standard output when CONFIG.DAT is missing.
const std::vector<std::string>& MissingConfigurationLines();

using KsgedStartup = screens::ProgramStartup;

// Runs KSGED with the parameters after the program name ("MONO" in any
// letter case selects the monochrome colours; other parameters are ignored)
// and returns its exit code: 0 at a normal end and when CONFIG.DAT is missing, the DOS error
// number after a fatal error report.
int RunKsged(const std::vector<std::string>& parameters, const KsgedStartup& startup = {});

}  // namespace ksged
