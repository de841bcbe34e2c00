/*
 * Takes the program from start-up to its exit code. RunKsascii passes the session as a callback to
 * RunFullScreenProgram, along with the lines for a missing CONFIG.DAT. The session resets the
 * layers, opens the screens, stays in the menu until ESC and then closes what it opened.
 */
#include "ksascii/ksascii_program.h"

#include "browse/selection_history.h"
#include "config/config_state.h"
#include "ksascii/main_menu.h"
#include "store/file_set.h"
#include "tui/toolkit.h"

namespace ksascii {
namespace {

int RunSession(bool monoForced) {
  ResetProgramState();
  screens::OpenProgramSession(monoForced);
  screens::ReadyProgramScreens();
  // Local to the session, so each run starts on item 1 with a comma as delimiter.
  MenuState menu;
  RunMainMenu(menu);
  screens::CloseProgramSession();
  return 0;
}

}  // namespace

void ResetProgramState() {
  tui::ResetToolkit();
  store::ResetStore();
  browse::ResetBrowse();
  config::ResetConfiguration();
}

const std::vector<std::string>& MissingConfigurationLines() {
  static const std::vector<std::string> lines = {
      "This utility program works with the Kinstead v1.15 genealogy",
      "program's data files.  It is a KST data to ASCII exportation utility.",
      "",
      "CONFIG.DAT file not found!  It must be in the same directory as KSASCII.EXE",
      "",
      "If you have not run KINSTEAD.EXE at least once, you must do so to create the",
      "data files.",
  };
  return lines;
}

int RunKsascii(const std::vector<std::string>& parameters, const screens::ProgramStartup& startup) {
  return screens::RunFullScreenProgram(MissingConfigurationLines(), startup, [&parameters] {
    return RunSession(screens::MonoRequested(parameters));
  });
}

}  // namespace ksascii
