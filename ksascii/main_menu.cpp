/*
 * Shows the export menu and starts the chosen item, again and again until ESC. RunMainMenu builds
 * the menu once, redraws the screen before each round and hands the choice to RunMenuItem.
 * MenuState carries the last choice and the export session from one round to the next.
 */
#include "ksascii/main_menu.h"

#include "config/palette.h"
#include "platform/key_codes.h"
#include "screens/program_start.h"
#include "tui/keyboard.h"
#include "tui/menu.h"
#include "tui/screen.h"

namespace ksascii {
namespace {

// In code page 437 the codes 24 and 25 are drawn as the up and down arrows.
constexpr char kArrowUp = 24;
constexpr char kArrowDown = 25;

// The order matters: an entry's position plus one is the number that RunMenuItem switches on.
constexpr std::array<std::string_view, kMenuItemCount> kItems = {
    " Export One Person               ", " Export One Person and Ancestors ",
    " Export All Persons              ", " Export One Family               ",
    " Export All Families             "};

constexpr std::array<std::string_view, 5> kHelpLines = {
    "This utility will let you export your Kinstead v1.1x data into ASCII",
    "text files.  Two basic type of records can be exported: person records and",
    "family records.  Each type of information is exported into separate files.",
    "Refer to the documentation (KSASCII.DOC) for explainations of how the text",
    "files are structured."};

// F1 opens the help window; a character typed with code 187 is not F1.
void MenuKeyHandler(uint8_t& key, int /*currentItem*/, int& /*result*/) {
  if (key == keys::kF1 && !tui::TypedHighCharacter()) ShowMenuHelp();
}

tui::Menu BuildMenu() {
  tui::Menu menu;
  tui::MenuDefaults(menu);
  // MenuItems is filled from 1 and kItems counts from 0, hence the shift.
  for (int item = 1; item <= kMenuItemCount; ++item)
    menu.MenuItems[item] = std::string(kItems[item - 1]);
  menu.MenuCount = kMenuItemCount;
  menu.MenuHook = MenuKeyHandler;
  return menu;
}

}  // namespace

const std::array<std::string_view, kMenuItemCount>& MenuItems() {
  return kItems;
}

std::string MenuFooter() {
  return std::string("F1=Help  ") + kArrowUp + kArrowDown +
         "=Scroll  ENTER=Select  ESC=Exit Program";
}

void ShowMenuHelp() {
  const config::PaletteState& p = config::Palette();
  // The popup spans rows 10 to 16, which leaves rows 11 to 15 for the five help lines. A sixth
  // line needs a taller popup.
  tui::PopupGuard popup(1, 10, 80, 16, p.White, p.Red, 1);
  tui::WriteText(3, 10, p.Black, p.LightGray, " Help ");
  int row = 11;
  for (std::string_view line : kHelpLines) tui::WriteText(3, row++, p.LightGray, p.Red, line);
  tui::GetKey();
}

void RunMenuItem(int item, ExportSession& session) {
  switch (item) {
    case 1:
    case 2:
      // The item number doubles as the mode: 1 exports the person alone, 2 the ancestors too.
      // Renumbering the menu breaks this.
      ExportOnePersonScreen(item, session);
      return;
    case 3:
      ExportWholeFileScreen(ExportKind::Persons, session);
      return;
    case 4:
      ExportOneFamilyScreen(session);
      return;
    case 5:
      ExportWholeFileScreen(ExportKind::Families, session);
      return;
    default:
      return;
  }
}

void RunMainMenu(MenuState& state) {
  const tui::Menu menu = BuildMenu();
  for (;;) {
    screens::DrawDatabaseMenuScreen("Ascii Export Menu", MenuFooter());
    int choice = state.lastChoice;
    // Preset to escaped, so the loop ends unless the menu reports something else.
    int result = tui::kMenuEscaped;
    tui::RunMenu(menu, false, choice, result);
    if (result == tui::kMenuEscaped) return;
    if (choice < 1 || choice > kMenuItemCount) continue;
    // Stored before the item runs, so the bar is back on it afterwards.
    state.lastChoice = choice;
    RunMenuItem(choice, state.exports);
  }
}

}  // namespace ksascii
