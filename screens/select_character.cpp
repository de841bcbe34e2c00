/*
 * Lets the user pick one character from the upper half of the code page, 128 to 255.
 * SelectCharacter opens the list and a help box, then alternates between DrawCharacters and
 * MoveBar on one CharacterColumn until ENTER returns the character under the bar or ESC returns
 * nothing.
 */
#include <algorithm>

#include "config/palette.h"
#include "platform/key_codes.h"
#include "screens/database_screens.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

namespace screens {
namespace {

constexpr int kFirstChar = 128, kLastChar = 255, kShown = 16;
constexpr int kFirstRow = 6;

// The bar stays between top and top + 15, and top between 128 and 240, so each row drawn holds a
// valid character.
struct CharacterColumn {
  int column;
  int top = kFirstChar;  // character on the first row
  int bar = kFirstChar;  // character under the bar
};

void DrawCharacters(const CharacterColumn& c) {
  const config::PaletteState& p = config::Palette();
  for (int k = 0; k < kShown; ++k) {
    int ch = c.top + k;
    std::string cell = {' ', static_cast<char>(ch), ' '};
    bool onBar = ch == c.bar;
    tui::WriteText(c.column + 4, kFirstRow + k, onBar ? p.White : p.Black,
                   onBar ? p.Black : p.LightGray, cell);
  }
}

void MoveBar(CharacterColumn& c, uint8_t key) {
  const int lastTop = kLastChar - kShown + 1;
  switch (key) {
    case keys::kUp:
      // The bar moves within the window first; at its edge both values change together, which
      // scrolls the list under a bar that keeps its row.
      if (c.bar > c.top)
        --c.bar;
      else if (c.top > kFirstChar)
        --c.top, --c.bar;
      break;
    case keys::kDown:
      if (c.bar < c.top + kShown - 1)
        ++c.bar;
      else if (c.top < lastTop)
        ++c.top, ++c.bar;
      break;
    case keys::kPgUp: {
      // A shortened step keeps the bar on its row: from top 135 both values drop by 7. At top 128
      // the step is 0 and nothing moves.
      int step = std::min(kShown, c.top - kFirstChar);
      c.top -= step, c.bar -= step;
      break;
    }
    case keys::kPgDn: {
      int step = std::min(kShown, lastTop - c.top);
      c.top += step, c.bar += step;
      break;
    }
    case keys::kHome:
      c.top = c.bar = kFirstChar;
      break;
    case keys::kEnd:
      c.top = lastTop;
      c.bar = kLastChar;
      break;
    default:
      break;
  }
}

}  // namespace

std::optional<uint8_t> SelectCharacter(int column) {
  const config::PaletteState& p = config::Palette();
  // Frame rows 5 and 22 enclose rows 6 to 21, exactly the 16 characters of kShown.
  tui::PopupGuard list(column + 3, 5, column + 7, 22, p.FooterBarFg, p.FooterBarBg, 1);
  // The help box goes on the side with more room: column 30 puts it at 39 to 74, right of the
  // list, and column 60 at 26 to 61, left of it.
  int help = column <= 40 ? column + 9 : column - 34;
  tui::PopupGuard helpBox(help, 21, help + 35, 22, p.FooterBarFg, p.FooterBarBg, 0);
  tui::WriteCentered(help, help + 35, 21, p.FooterBarFg, p.FooterBarBg, "Select Character");
  tui::WriteCentered(help, help + 35, 22, p.FooterBarFg, p.FooterBarBg,
                     "\x18\x19=Scroll  ENTER=Select  ESC=Exit");
  CharacterColumn chooser{column};
  for (;;) {
    DrawCharacters(chooser);
    uint8_t key = tui::GetKey();
    if (key == keys::kEnter) return static_cast<uint8_t>(chooser.bar);
    if (key == keys::kEsc) return std::nullopt;
    MoveBar(chooser, key);
  }
}

}  // namespace screens
