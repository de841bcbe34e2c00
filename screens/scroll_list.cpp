/*
 * Shows a list in a frame and lets the user move a bar through it until a key ends it. ScrollList
 * measures the frame once, draws it, then loops: paint the items and arrows, read a key, offer it
 * to the handler, test for an exit, and otherwise let ActOnKey move the bar. The move functions
 * draw nothing; they change only current and first in the shared ListView, and the next pass
 * repaints every visible row from these. With at least one visible row, each move leaves the
 * current item inside the window.
 */
#include "screens/scroll_list.h"

#include <algorithm>
#include <cctype>

#include "platform/key_codes.h"
#include "text/text_utils.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

namespace screens {
namespace {

// ColoursForAdapter fills these by position, so the order of the fields must match its two lists.
struct ListColours {
  int frameFg, frameBg, itemFg, itemBg, barFg, barBg, capitalFg, capitalBg, arrowFg, arrowBg;
};

// The list's colours follow the adapter, not the MONO switch.
ListColours ColoursForAdapter() {
  if (tui::Screen().monoBuffer) return {15, 7, 7, 0, 0, 7, 15, 0, 15, 7};
  return {14, 3, 0, 7, 11, 0, 4, 7, 12, 3};
}

struct Geometry {
  int width = 0, rows = 0, left = 0, top = 0, bottom = 0;
  bool isLong = false;
};

Geometry Measure(const std::vector<std::string>& items, const ScrollListOptions& o) {
  Geometry g;
  g.width = o.ListWidth;
  if (g.width <= 0)
    for (const std::string& item : items)
      g.width = std::max(g.width, static_cast<int>(item.size()));
  // The 6 extra columns are two for the frame, three before the text (the bar's left character and
  // two blanks) and one after it. Other functions reach the right edge as left + width + 5.
  int frameWidth = g.width + 6;
  int count = static_cast<int>(items.size());
  g.rows = std::min(o.ListRows > 0 ? o.ListRows : 14, count);
  // Items 20 wide make a frame of 26: centred it starts at column 28 and ends at 53, and with a
  // right column of 60 it starts at 35.
  if (o.ListColumn == 0)
    g.left = (80 - frameWidth) / 2 + 1;
  else
    g.left = o.ListColumnIsLeft ? o.ListColumn : o.ListColumn - frameWidth + 1;
  g.top = o.ListTopRow > 0 ? o.ListTopRow : 6;
  g.bottom = g.top + g.rows + 1;
  int lastRow = tui::Screen().screenRows;
  // A frame that would pass the screen's last row loses item rows. On 25 rows, a top of 15 with 14
  // items gives a bottom of 30, cut to 25, which leaves 9 rows. This must precede isLong, as the
  // cut alone can make a list scroll.
  if (g.bottom > lastRow) {
    g.bottom = lastRow;
    g.rows = std::max(0, g.bottom - g.top - 1);
  }
  g.isLong = g.rows < count;
  return g;
}

struct ListView {
  const std::vector<std::string>& items;
  const ScrollListOptions& options;
  Geometry g;
  ListColours c;
  int current = 1;  // 1-based
  int first = 1;    // first visible item
  int count() const { return static_cast<int>(items.size()); }
  // The highest first item that still fills the window: 17 for 30 items in 14 rows.
  int lastPageFirst() const { return std::max(1, count() - g.rows + 1); }
  bool Visible(int item) const { return item >= first && item < first + g.rows; }
};

void DrawItems(const ListView& v) {
  const int x = v.g.left + 1;
  for (int k = 0; k < v.g.rows; ++k) {
    int item = v.first + k;
    int row = v.g.top + 1 + k;
    std::string text = item <= v.count() ? v.items[item - 1] : "";
    std::string padded = text::JustifyLeft(text, v.g.width);
    if (item == v.current) {
      std::string bar = std::string(1, static_cast<char>(v.options.ListLeftChar)) + "  " + padded +
                        std::string(1, static_cast<char>(v.options.ListRightChar));
      tui::WriteText(x, row, v.c.barFg, v.c.barBg, bar);
    } else {
      tui::WriteText(x, row, v.c.itemFg, v.c.itemBg, "   " + padded + " ");
      int capital = text::FirstCapital(padded);
      // FirstCapital counts from 1 and gives 0 for none. The text starts at x + 3, so capital 1
      // falls on x + 3.
      if (capital > 0)
        tui::WriteText(x + 2 + capital, row, v.c.capitalFg, v.c.capitalBg,
                       std::string(1, padded[capital - 1]));
    }
  }
}

void DrawArrows(const ListView& v) {
  if (!v.g.isLong || v.g.rows <= 0) return;
  const int right = v.g.left + v.g.width + 5;
  const int firstRow = v.g.top + 1, lastRow = v.g.top + v.g.rows;
  // Redrawing this stretch of the frame removes arrows left by the previous pass.
  tui::DrawVLine(right, firstRow, lastRow, v.c.frameFg, v.c.frameBg, v.options.ListFrameStyle);
  if (v.first > 1) tui::WriteText(right, firstRow, v.c.arrowFg, v.c.arrowBg, "\x18");
  if (v.first + v.g.rows - 1 < v.count())
    tui::WriteText(right, lastRow, v.c.arrowFg, v.c.arrowBg, "\x19");
}

void DrawList(const ListView& v) {
  const int right = v.g.left + v.g.width + 5;
  tui::DrawFrame(v.g.left, v.g.top, right, v.g.bottom, v.c.frameFg, v.c.frameBg,
                 v.options.ListFrameStyle);
  tui::FillRect(v.g.left + 1, v.g.top + 1, right - 1, v.g.bottom - 1, v.c.itemFg, v.c.itemBg);
}

// Next item after the current one (wrapping) whose first capital is `letter`.
int FindByLetter(const ListView& v, char letter) {
  // The last step comes back to the current item, so a sole match stays selected. From item 3 of 5
  // the order is 4, 5, 1, 2, 3.
  for (int step = 1; step <= v.count(); ++step) {
    int item = (v.current - 1 + step) % v.count() + 1;
    if (text::FirstCapitalChar(v.items[item - 1]) == letter) return item;
  }
  return 0;
}

void MoveToLetter(ListView& v, char letter) {
  int item = FindByLetter(v, letter);
  if (item == 0) return;
  v.current = item;
  // An item outside the window moves to its top row, except near the end: of 30 items in 14 rows,
  // item 28 gives a first of 17.
  if (!v.Visible(item)) v.first = std::min(item, v.lastPageFirst());
}

void MoveUp(ListView& v, uint8_t key) {
  if (v.current > 1) {
    --v.current;
    // Wrapping from the first item to the last needs a list that fits its window and the plain
    // arrow key; kAltUp stops at the top.
    if (v.current < v.first) v.first = v.current;
  } else if (!v.g.isLong && key == keys::kUp) {
    v.current = v.count();
  }
}

void MoveDown(ListView& v, uint8_t key) {
  if (v.current < v.count()) {
    ++v.current;
    // Scrolls just far enough to put the item on the bottom row: with 14 rows, reaching item 15
    // makes first 2.
    if (v.current >= v.first + v.g.rows) v.first = v.current - v.g.rows + 1;
  } else if (!v.g.isLong && key == keys::kDown) {
    v.current = 1;
  }
}

void PageUp(ListView& v) {
  if (!v.g.isLong) {
    v.current = 1;
    return;
  }
  v.current = std::max(1, v.current - v.g.rows);
  v.first = std::max(1, v.first - v.g.rows);
  if (!v.Visible(v.current)) v.first = v.current;
}

void PageDown(ListView& v) {
  if (!v.g.isLong) {
    v.current = v.count();
    return;
  }
  v.current = std::min(v.count(), v.current + v.g.rows);
  // Bar and window advance by a page but are limited separately. With 30 items, 14 rows, first 10
  // and current 12, the result is current 26 and first 17.
  v.first = std::min(v.first + v.g.rows, v.lastPageFirst());
  if (!v.Visible(v.current)) v.first = std::min(v.current, v.lastPageFirst());
}

void ActOnKey(ListView& v, uint8_t key) {
  // The limit of 128 keeps key codes such as 196 (F10) out of the letter search.
  if (key < 128 && std::isalpha(key)) return MoveToLetter(v, static_cast<char>(std::toupper(key)));
  switch (key) {
    case keys::kUp:
    case keys::kAltUp:
      return MoveUp(v, key);
    case keys::kDown:
    case keys::kAltDown:
      return MoveDown(v, key);
    case keys::kHome:
      v.current = v.first = 1;
      return;
    case keys::kEnd:
      v.current = v.count();
      v.first = v.lastPageFirst();
      return;
    case keys::kPgUp:
      return PageUp(v);
    case keys::kPgDn:
      return PageDown(v);
    default:
      return;
  }
}

}  // namespace

ScrollListResult ScrollList(const std::vector<std::string>& items,
                            const ScrollListOptions& options) {
  // Returns even when ESC is not allowed; the letter search divides by the count and needs at
  // least one item.
  if (items.empty()) return {keys::kEsc, 0};
  // The view refers to the caller's vector, but its geometry is taken only here. A handler that
  // changes the number of items must end the list so that a new call measures again.
  ListView v{items, options, Measure(items, options), ColoursForAdapter()};
  DrawList(v);
  for (;;) {
    DrawItems(v);
    DrawArrows(v);
    uint8_t key = tui::GetKey();
    if (options.ListKeyHandler) options.ListKeyHandler(key, v.current);
    // Tested after the handler, so a key it substitutes can end the list, and before ActOnKey, so
    // a letter among the exit keys ends it instead of searching.
    if (options.ListExitKeys.contains(key)) return {key, v.current};
    if ((key == keys::kEsc || key == keys::kAltEsc) && options.ListEscAllowed)
      return {key, v.current};
    ActOnKey(v, key);
  }
}

}  // namespace screens
