/*
 * Builds the menu and loops over it, turning each selection into a call of the preview, import or
 * export code. Entry numbers run from 1 and tie the parts together: the same number picks the
 * text, comes back as the choice, is kept in the shared MainMenuState and selects the case to run.
 * An entry finishes before the screen is drawn again, so the database lines reflect its work.
 */
#include "ksged/main_menu.h"

#include <cstdint>

#include "config/palette.h"
#include "ksged/export_run.h"
#include "ksged/import_run.h"
#include "ksged/preview.h"
#include "ksged/selection_entries.h"
#include "platform/key_codes.h"
#include "screens/program_start.h"
#include "text/text_utils.h"
#include "tui/keyboard.h"
#include "tui/menu.h"
#include "tui/screen.h"

namespace ksged {
namespace {

constexpr int kSingleFrame = 1;
constexpr char kArrowUp = 24;
constexpr char kArrowDown = 25;

constexpr std::array<std::string_view, kMainMenuEntryCount> kEntries = {
    "Preview a Gedcom File",
    "Import Gedcom File Into Database",
    "Export One Person",
    "Export One Person and Ancestors",
    "Export One Person and Descendants",
    "Export One Person and Relatives",
    "Export One Family",
    "Export Entire Database",
};

constexpr std::array<std::string_view, 8> kHelpLines = {
    "This utility allows you import and export your data.  It",
    "uses the Gedcom v2.1/v2.2 specifcation, which is supported",
    "by many other genealogy programs.  With Gedcom, you can",
    "trade information with other people.  This utility will",
    "never overwrite your existing information.  All imported",
    "data is done as new persons and families.  Be careful not",
    "to import the same file twice, or you will have two copies",
    "of that information in your database.",
};

// F1 opens the help window; a character typed with code 187 is not F1.
void MainMenuKeyHandler(uint8_t& key, int /*currentItem*/, int& /*result*/) {
  if (key == keys::kF1 && !tui::TypedHighCharacter()) ShowMainMenuHelp();
}

tui::Menu BuildMainMenu() {
  tui::Menu menu;
  // The defaults go in first so that the items, count and hook set below stay in force.
  tui::MenuDefaults(menu);
  for (int entry = 1; entry <= kMainMenuEntryCount; ++entry)
    menu.MenuItems[entry] = MainMenuItem(entry);
  menu.MenuCount = kMainMenuEntryCount;
  menu.MenuHook = MainMenuKeyHandler;
  return menu;
}

}  // namespace

const std::array<std::string_view, kMainMenuEntryCount>& MainMenuEntries() {
  return kEntries;
}

std::string MainMenuItem(int entry) {
  std::string item(" ");
  // Entry must be 1 to 8, as the index is not checked; entry 3 takes kEntries[2].
  item += kEntries[entry - 1];
  return text::JustifyLeft(item, kMainMenuEntryWidth);
}

std::string MainMenuFooter() {
  // Starting from a std::string makes each + append a character; on a bare literal, adding
  // kArrowUp would move the pointer by 24.
  return std::string("F1=Help  ") + kArrowUp + kArrowDown +
         "=Scroll  ENTER=Select  ESC=Previous Menu";
}

const std::array<std::string_view, 8>& MainMenuHelpLines() {
  return kHelpLines;
}

MainMenuState& MainMenu() {
  static MainMenuState state;
  return state;
}

void ResetMainMenu() {
  // Assigns into the one static object, so references already obtained from MainMenu() stay valid
  // and see lastChoice back at 1.
  MainMenu() = MainMenuState{};
}

void DrawMainMenuScreen() {
  screens::DrawDatabaseMenuScreen("Gedcom Menu", MainMenuFooter());
}

void ShowMainMenuHelp() {
  const config::PaletteState& p = config::Palette();
  // The frame lies on rows 8 and 17, leaving rows 9 to 16 for exactly eight lines; a longer text
  // needs a taller popup.
  tui::PopupGuard popup(10, 8, 71, 17, p.White, p.Red, kSingleFrame);
  tui::WriteText(12, 8, p.Black, p.LightGray, " Gedcom ");
  int row = 9;
  for (std::string_view line : kHelpLines) tui::WriteText(12, row++, p.LightGray, p.Red, line);
  tui::GetKey();
}

void RunMainMenuEntry(int entry) {
  switch (entry) {
    case 1:
      PreviewGedcom();
      return;
    case 2:
      RunImportMenuEntry();
      return;
    case 3:
    case 4:
    case 5:
    case 6:
      // The four person exports share one routine numbered from 1: entry 3 passes 1 and entry 6
      // passes 4.
      RunPersonSelectionEntry(entry - 2);
      return;
    case 7:
      RunFamilySelectionEntry();
      return;
    case 8:
      ExportEntireDatabase();
      return;
    default:
      return;  // the menu offers no other entry
  }
}

void RunMainMenu() {
  const tui::Menu menu = BuildMainMenu();
  MainMenuState& state = MainMenu();
  for (;;) {
    DrawMainMenuScreen();
    // A local copy, so leaving with ESC does not alter lastChoice.
    int choice = state.lastChoice;
    int result = tui::kMenuEscaped;
    tui::RunMenu(menu, false, choice, result);
    if (result == tui::kMenuEscaped) return;
    if (choice < 1 || choice > kMainMenuEntryCount) continue;
    state.lastChoice = choice;
    RunMainMenuEntry(choice);
  }
}

}  // namespace ksged
