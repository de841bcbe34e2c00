// KSASCII's "Ascii Export Menu": the frame with the version and the current
// database, five items and the F1 help window; the bar returns to the item
// last chosen each time the menu comes back.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "ksascii/export_screens.h"

namespace ksascii {

constexpr int kMenuItemCount = 5;

// The items as the menu shows them (33 characters each).
const std::array<std::string_view, kMenuItemCount>& MenuItems();
// "F1=Help  " + up and down arrows + "=Scroll  ENTER=Select  ESC=Exit Program".
std::string MenuFooter();
// The help window: a popup that waits for any key.
void ShowMenuHelp();

struct MenuState {
  int lastChoice = 1;  // 1-5
  ExportSession exports;
};

// Runs item 1-5 to completion.
void RunMenuItem(int item, ExportSession& session);
// The menu loop until ESC.
void RunMainMenu(MenuState& state);

}  // namespace ksascii
