/*
 * Hands the shared full-screen runner the missing-file text, the start-up settings and a callback
 * that resets the state, loads the options, stays in the menu and saves the options again.
 */
#include "ksged/ksged_program.h"

#include "browse/selection_history.h"
#include "config/config_state.h"
#include "ksged/export_options.h"
#include "ksged/export_output.h"
#include "ksged/import_state.h"
#include "ksged/main_menu.h"
#include "store/file_set.h"
#include "tui/toolkit.h"

namespace ksged {
namespace {

int RunSession(bool monoForced) {
  // Must precede LoadExportOptions, since ResetExportOptions would otherwise discard the options
  // just loaded.
  ResetProgramState();
  screens::OpenProgramSession(monoForced);
  LoadExportOptions();
  screens::ReadyProgramScreens();
  RunMainMenu();
  SaveExportOptions();
  screens::CloseProgramSession();
  return 0;
}

}  // namespace

void ResetProgramState() {
  tui::ResetToolkit();
  store::ResetStore();
  browse::ResetBrowse();
  config::ResetConfiguration();
  ResetExportOptions();
  ResetImport();
  ResetGedcomExport();
  ResetMainMenu();
}

const std::vector<std::string>& MissingConfigurationLines() {
  static const std::vector<std::string> lines = {
      "CONFIG.DAT file not found!  It must be in the same directory as KSGED.EXE",
      "",
      "If you have not run KINSTEAD.EXE at least once, you must do so to create the",
      "data files.",
  };
  return lines;
}

int RunKsged(const std::vector<std::string>& parameters, const KsgedStartup& startup) {
  // The callback holds parameters by reference, so the caller's vector must outlive every call of
  // it.
  return screens::RunFullScreenProgram(MissingConfigurationLines(), startup, [&parameters] {
    return RunSession(screens::MonoRequested(parameters));
  });
}

}  // namespace ksged
