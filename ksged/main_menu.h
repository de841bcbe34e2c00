// KSGED's "Gedcom Menu": the full-screen frame with the version and the
// current database, the eight entries that start the preview, the import and
// the six export modes, and the F1 help window. The bar returns to the entry
// last chosen every time the menu is drawn again.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace ksged {

constexpr int kMainMenuEntryCount = 8;
constexpr size_t kMainMenuEntryWidth = 35;

// The entry texts, entry 1 first.
const std::array<std::string_view, kMainMenuEntryCount>& MainMenuEntries();
// An entry as the menu shows it: a leading space, the text, spaces to 35.
std::string MainMenuItem(int entry);
// "F1=Help  " + up and down arrows + "=Scroll  ENTER=Select  ESC=Previous Menu".
std::string MainMenuFooter();
// The eight lines of the F1 help window.
const std::array<std::string_view, 8>& MainMenuHelpLines();

struct MainMenuState {
  int lastChoice = 1;  // 1-8, where the bar stands when the menu is drawn
};
MainMenuState& MainMenu();
void ResetMainMenu();

// The frame, the version and the three lines about the current database,
// with the counts as they are now.
void DrawMainMenuScreen();
// The help window: a popup that waits for any key.
void ShowMainMenuHelp();
// Runs entry 1-8 to completion.
void RunMainMenuEntry(int entry);
// The menu loop: draws the screen, runs the menu and the chosen entry, and
// starts again until ESC.
void RunMainMenu();

}  // namespace ksged
