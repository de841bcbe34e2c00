// The start and the end that KSGED and KSASCII share: the command line's
// "MONO", the test for CONFIG.DAT with its message on standard output, the
// terminal opened only once the screen is needed, the configuration load
// and the way out; and the head of their main menus (version and current
// database).
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace screens {

// Whether a parameter upper-cases (through the alphabet table) to "MONO".
bool MonoRequested(const std::vector<std::string>& parameters);

struct ProgramStartup {
  std::ostream* out = nullptr;  // standard output (nullptr: std::cout)
  std::function<void()>
      openTerminal;  // called once the screen is needed; empty: keep the active one
};

// Resets the platform layer and loads the alphabet table; when CONFIG.DAT
// is missing from the program directory writes `missingConfigurationLines`
// to the startup's output and returns 0 before any screen is drawn;
// otherwise opens the terminal and runs `session` through tui::RunProgram
// (the fatal-error report, the error number as exit code).
int RunFullScreenProgram(const std::vector<std::string>& missingConfigurationLines,
                         const ProgramStartup& startup, const std::function<int()>& session);

// The session's start once the layers are reset: the cursor hidden, the
// monochrome request noted, the configuration loaded and the database
// opened (LoadConfiguration).
void OpenProgramSession(bool monoForced);
// The colour set chosen and the form engine set up with three forms (after
// whatever the program loads of its own).
void ReadyProgramScreens();
// The session's end: the database closed, the cursor at column 1, row 25
// and normal again.
void CloseProgramSession();

constexpr std::string_view kVersionText = "1.15";
// The line of row 4 of a main menu: the current database's name and its
// counts less the deleted records (32-bit).
std::string CurrentDatabaseLine();
// A main menu's screen: the frame with `title` and `footer`, the version at
// column 73 of row 2 and the three lines about the current database.
void DrawDatabaseMenuScreen(std::string_view title, std::string_view footer);

}  // namespace screens
