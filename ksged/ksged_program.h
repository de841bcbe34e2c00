// The KSGED program body: start-up, the configuration test, the load of the
// configuration and the export options, the main menu and the way out. It
// runs on whatever terminal backend is active, so that tests drive it with
// the headless backend; the program's main() opens the real terminal.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace ksged {

// What the command line asks for. Every parameter is read here.
struct KsgedArguments {
  bool monoForced = false;  // a parameter that upper-cases to "MONO"
};
// The parameters after the program name; unknown ones are ignored.
KsgedArguments ParseArguments(const std::vector<std::string>& parameters);

// The layers KSGED resets once its terminal is open (the toolkit, the store,
// the configuration, each through its own reset) and KSGED's own state
// (options, import and export state, main menu) back to their start. The
// platform layer is reset and the alphabet table loaded before (RunKsged).
void ResetProgramState();

// The lines written to standard output when CONFIG.DAT is missing.
const std::vector<std::string>& MissingConfigurationLines();
// Whether CONFIG.DAT exists in the program directory.
bool ConfigurationFilePresent();

struct KsgedStartup {
  std::ostream* out = nullptr;  // standard output (nullptr: std::cout)
  std::function<void()>
      openTerminal;  // called once the screen is needed; empty: keep the active one
};

// Runs KSGED with the parameters after the program name and returns its exit
// code: 0 at a normal end and when CONFIG.DAT is missing, the DOS error
// number after a fatal error report.
int RunKsged(const std::vector<std::string>& parameters, const KsgedStartup& startup = {});

}  // namespace ksged
