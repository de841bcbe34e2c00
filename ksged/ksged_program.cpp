#include "ksged/ksged_program.h"

#include <iostream>

#include "browse/selection_history.h"
#include "config/alphabet_file.h"
#include "config/config_state.h"
#include "config/palette.h"
#include "ksged/export_options.h"
#include "ksged/export_output.h"
#include "ksged/import_state.h"
#include "ksged/main_menu.h"
#include "platform/dos_fs.h"
#include "screens/load_configuration.h"
#include "store/file_set.h"
#include "text/text_utils.h"
#include "tui/error_report.h"
#include "tui/form_engine.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/toolkit.h"

namespace ksged {
namespace {

constexpr int kFormContexts = 3;

int RunSession(const KsgedArguments& arguments) {
  ResetProgramState();
  tui::CursorHidden();
  tui::Screen().monoForced = arguments.monoForced;
  screens::LoadConfiguration();
  LoadExportOptions();
  config::ChooseColourSet();
  tui::FormSetup(kFormContexts);
  RunMainMenu();
  SaveExportOptions();
  store::CloseDatabase();
  tui::MoveCursor(1, 25);
  tui::CursorNormal();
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

KsgedArguments ParseArguments(const std::vector<std::string>& parameters) {
  KsgedArguments arguments;
  for (const std::string& parameter : parameters)
    if (text::UpperText(parameter) == "MONO") arguments.monoForced = true;
  return arguments;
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

bool ConfigurationFilePresent() {
  return platform::FileExists("CONFIG.DAT");
}

int RunKsged(const std::vector<std::string>& parameters, const KsgedStartup& startup) {
  platform::ResetPlatform();
  config::LoadAlphabet();
  const KsgedArguments arguments = ParseArguments(parameters);
  // Written before the screen is taken over, so that it stays readable after
  // the program has ended.
  if (!ConfigurationFilePresent()) {
    std::ostream& out = startup.out ? *startup.out : std::cout;
    for (const std::string& line : MissingConfigurationLines()) out << line << '\n';
    out.flush();
    return 0;
  }
  if (startup.openTerminal) startup.openTerminal();
  return tui::RunProgram([&arguments] { return RunSession(arguments); });
}

}  // namespace ksged
