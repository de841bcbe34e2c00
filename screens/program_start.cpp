/*
 * Carries a program from its command line to its main menu and out again. RunFullScreenProgram
 * prepares the platform and runs the session function; within that session OpenProgramSession
 * comes first, then ReadyProgramScreens, and CloseProgramSession last. The menu head reads the
 * configuration and the open database, so it can be drawn only between opening and closing.
 */
#include "screens/program_start.h"

#include <iostream>

#include "config/alphabet_file.h"
#include "config/config_state.h"
#include "config/palette.h"
#include "platform/dos_fs.h"
#include "screens/load_configuration.h"
#include "screens/screen_frame.h"
#include "store/file_set.h"
#include "text/text_utils.h"
#include "tui/error_report.h"
#include "tui/form_engine.h"
#include "tui/screen.h"

namespace screens {

namespace {
constexpr int kFormContexts = 3;
}  // namespace

bool MonoRequested(const std::vector<std::string>& parameters) {
  // The whole parameter must match: "mono" counts, "/MONO" does not.
  for (const std::string& parameter : parameters)
    if (text::UpperText(parameter) == "MONO") return true;
  return false;
}

int RunFullScreenProgram(const std::vector<std::string>& missingConfigurationLines,
                         const ProgramStartup& startup, const std::function<int()>& session) {
  platform::ResetPlatform();
  config::LoadAlphabet();
  // Written before the screen is taken over, so that it stays readable after
  // the program has ended.
  if (!platform::FileExists("CONFIG.DAT")) {
    std::ostream& out = startup.out ? *startup.out : std::cout;
    for (const std::string& line : missingConfigurationLines) out << line << '\n';
    out.flush();
    return 0;
  }
  // An empty openTerminal must be skipped, since calling an empty std::function throws.
  if (startup.openTerminal) startup.openTerminal();
  return tui::RunProgram(session);
}

void OpenProgramSession(bool monoForced) {
  tui::CursorHidden();
  // Set before the load, which can itself put up database screens and error boxes.
  tui::Screen().monoForced = monoForced;
  LoadConfiguration();
}

void ReadyProgramScreens() {
  config::ChooseColourSet();
  tui::FormSetup(kFormContexts);
}

void CloseProgramSession() {
  store::CloseDatabase();
  tui::MoveCursor(1, 25);
  tui::CursorNormal();
}

std::string CurrentDatabaseLine() {
  const config::ConfigState& c = config::Configuration();
  // The store's count still includes deleted records: 120 persons with 5 deleted are shown as 115.
  // Both operands are 32-bit, so the difference is not cut to a smaller type.
  const int32_t persons = store::PersonCount() - int32_t{c.Settings.DeletedPersons};
  const int32_t families = store::FamilyCount() - int32_t{c.Settings.DeletedFamilies};
  std::string line("Current database : ");
  line += c.Config.CurrentDatabase + " (" + std::to_string(persons) + " persons, " +
          std::to_string(families) + " families)";
  return line;
}

void DrawDatabaseMenuScreen(std::string_view title, std::string_view footer) {
  const config::PaletteState& p = config::Palette();
  const config::DatabaseSettings& s = config::Configuration().Settings;
  // The frame goes first because the version is written onto its title bar, and the three database
  // lines onto its blue interior.
  DrawScreenFrame(p, store::Store().settings.NeedsReindex, title, footer);
  tui::WriteText(73, 2, p.TitleBarFg, p.TitleBarBg, std::string("v").append(kVersionText));
  tui::WriteText(3, 4, p.LightGray, p.Blue, CurrentDatabaseLine());
  tui::WriteText(3, 5, p.LightGray, p.Blue,
                 std::string("Description      : ").append(s.Description));
  tui::WriteText(3, 6, p.LightGray, p.Blue, std::string("Path to data     : ").append(s.DataPath));
}

}  // namespace screens
