// Pick-list menus: a box of items, sized from the items and centred unless
// told where to stand, each item labelled with a hot key, a highlight bar
// moved with the cursor keys, chosen with ENTER, a hot key, or left with ESC.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace tui {

constexpr int kMenuMaxItems = 26;
constexpr size_t kMenuTextMax = 45;

// Hot-key modes.
enum MenuHotKeyMode : uint8_t {
  kHotKeysNone = 0,
  kHotKeysDigits = 1,
  kHotKeysLetters = 2,
  kHotKeysFunctionKeys = 3,
  kHotKeysFirstCapital = 4,
};

// Results of RunMenu (the hook may end the menu with a value of its own).
constexpr int kMenuChosen = 0;
constexpr int kMenuEscaped = 1;

struct MenuColourSet {
  uint8_t barFg = 14, barBg = 0;
  uint8_t itemFg = 0, itemBg = 3;
  uint8_t markerFg = 9;
  uint8_t separatorFg = 12;
  uint8_t titleFg = 15;
};

// (var key, current item, var result): called with every key before the menu
// handles it. Setting the key to 0 ends the menu with the hook's result.
using MenuHookProc = std::function<void(uint8_t& key, int currentItem, int& result)>;

struct Menu {
  std::string MenuTitle;                                 // at most 45 characters
  std::string MenuSubtitle;                              // at most 45 characters
  std::array<std::string, kMenuMaxItems + 1> MenuItems;  // items 1..26; [0] unused
  uint16_t MenuCount = 0;
  uint8_t MenuColumns = 1;
  uint8_t MenuHotKeys = kHotKeysDigits;
  uint8_t MenuLeft = 0;  // 0: centred
  uint8_t MenuTop = 0;   // 0: centred
  uint8_t MenuFrame = 5;
  MenuColourSet MenuColours;
  uint8_t MenuMargin = 0;
  bool MenuEscAllowed = true;
  MenuHookProc MenuHook;
};

// Fills the record with the defaults; the colours follow IsColour.
void MenuDefaults(Menu& menu);

// Shows the menu with the bar on item `choice` and runs it. Returns the item
// under the bar in choice and kMenuChosen, kMenuEscaped or the hook's value in
// result. With closeAtEnd the box is a popup closed before returning; without
// it the box stays on the screen. The caller's record is never changed.
void RunMenu(const Menu& menu, bool closeAtEnd, int& choice, int& result);

}  // namespace tui
