#include "tui/menu.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "platform/key_codes.h"
#include "platform/screen_grid.h"
#include "text/text_utils.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

namespace tui {

namespace {

constexpr uint8_t kUpperHalfBlock = 223;
constexpr uint8_t kLineCharacter = 196;
constexpr char kMarkerTriangle = 16;

// The working copy of a menu with its computed geometry.
struct MenuLayout {
  Menu menu;
  int count = 0;
  int columns = 1;
  int hotKeys = kHotKeysNone;
  int width = 0;   // every item is exactly this long
  int rows = 0;    // items per column
  int header = 0;  // title, subtitle, separator and top lines
  int left = 0, top = 0, right = 0, bottom = 0;
};

std::string HotKeyLabel(int mode, int item, int count) {
  switch (mode) {
    case kHotKeysDigits:
      return std::to_string(item) + " ";
    case kHotKeysLetters:
      return std::string(1, static_cast<char>('A' + item - 1)) + " ";
    case kHotKeysFunctionKeys: {
      // With ten items the labels of items 1 to 9 get a second space so that
      // the texts line up with "F10 ".
      std::string label = "F";
      label += std::to_string(item);
      label += (count == 10 && item < 10) ? "  " : " ";
      return label;
    }
    default:
      return {};
  }
}

void ChooseHotKeyMode(MenuLayout& layout, int declaredCount) {
  int mode = layout.menu.MenuHotKeys;
  if (layout.count == 10 && mode == kHotKeysDigits) mode = kHotKeysLetters;
  if (layout.count > 10 && (mode == kHotKeysDigits || mode == kHotKeysFunctionKeys))
    mode = kHotKeysLetters;
  if (mode > kHotKeysFirstCapital || declaredCount > kMenuMaxItems) mode = kHotKeysNone;
  layout.hotKeys = mode;
}

// Fits the item width and the number of columns into the available width.
void FitWidth(MenuLayout& layout, int available) {
  int& w = layout.width;
  int& columns = layout.columns;
  if (columns * (w + 1) > available) {
    if (columns * (w - 2) <= available) {
      w = available / columns - 1;
    } else {
      while (columns > 0 && columns * (w + 1) > available) --columns;
      if (columns == 0) {
        w = available - 1;
        columns = 1;
      }
    }
  }
  // Many columns of very short items could still leave no room at all.
  w = std::max(w, 0);
  while (columns > 1 && columns * (w + 1) > available) --columns;
}

void PrepareItems(MenuLayout& layout) {
  Menu& m = layout.menu;
  int margin = std::min<int>(m.MenuMargin, 38);
  layout.menu.MenuMargin = static_cast<uint8_t>(margin);
  layout.width = 0;
  for (int i = 1; i <= layout.count; ++i) {
    std::string& item = m.MenuItems[i];
    item = (HotKeyLabel(layout.hotKeys, i, layout.count) + item).substr(0, kMenuTextMax);
    layout.width = std::max(layout.width, static_cast<int>(item.size()));
  }
  FitWidth(layout, 78 - 2 * margin);
  for (int i = 1; i <= layout.count; ++i)
    m.MenuItems[i] = text::JustifyLeft(text::LeftPart(m.MenuItems[i], layout.width), layout.width);
}

void PlaceBox(MenuLayout& layout) {
  const Menu& m = layout.menu;
  const int screenRows = Screen().screenRows;
  int boxWidth = 2 * m.MenuMargin + layout.columns * (layout.width + 1) + 1;
  layout.left = m.MenuLeft != 0 ? m.MenuLeft : (80 - boxWidth) / 2 + 1;
  if (layout.left + boxWidth >= 80) layout.left = std::max(1, 79 - boxWidth);
  layout.right = std::min(layout.left + boxWidth, 80);

  bool hasTitle = !m.MenuTitle.empty();
  bool hasSubtitle = !m.MenuSubtitle.empty();
  layout.header = (hasTitle ? 1 : 0) + (hasSubtitle ? 1 : 0) + (hasTitle || hasSubtitle ? 1 : 0) +
                  (m.MenuFrame == 5 ? 1 : 0);
  const int h = layout.header;
  auto rowsPerColumn = [&layout] {
    return layout.count / layout.columns + (layout.count % layout.columns != 0 ? 1 : 0);
  };
  layout.rows = rowsPerColumn();
  int height = layout.rows + h + 2 + (h > 0 ? 1 : 0);
  if (height > screenRows) {
    layout.count = std::min(layout.count, layout.columns * (screenRows - h - (h > 0 ? 3 : 2)));
    layout.rows = rowsPerColumn();
    height = screenRows;
  }

  int top = m.MenuTop != 0 ? m.MenuTop : (screenRows - height) / 2 + 1;
  int bottom;
  bool shadowed = m.MenuFrame > 4;
  if (top + height - 1 <= screenRows) {
    bottom = top + height - (shadowed ? 2 : 1);
  } else {
    bottom = shadowed ? screenRows - 1 : screenRows;
    top = screenRows - height;
  }
  layout.top = top + 1;
  layout.bottom = std::min(bottom + 1, screenRows);
}

MenuLayout PrepareLayout(const Menu& menu) {
  MenuLayout layout;
  layout.menu = menu;
  layout.columns = std::max<int>(menu.MenuColumns, 1);
  layout.count = std::min<int>(menu.MenuCount, kMenuMaxItems);
  ChooseHotKeyMode(layout, menu.MenuCount);
  layout.menu.MenuTitle = text::LeftPart(menu.MenuTitle, kMenuTextMax);
  layout.menu.MenuSubtitle = text::LeftPart(menu.MenuSubtitle, kMenuTextMax);
  PrepareItems(layout);
  PlaceBox(layout);
  return layout;
}

int ItemRow(const MenuLayout& layout, int item) {
  int k = item;
  if (layout.columns > 1) k = item % layout.rows == 0 ? layout.rows : item % layout.rows;
  return layout.top + layout.header + k - (layout.menu.MenuFrame == 0 ? 1 : 0);
}

int ItemColumn(const MenuLayout& layout, int item) {
  int column = layout.columns > 1 ? (item - 1) / layout.rows : 0;
  return layout.left + layout.menu.MenuMargin + 1 + (layout.menu.MenuFrame != 0 ? 1 : 0) +
         column * (layout.width + 1);
}

void DrawItem(const MenuLayout& layout, int item, bool underBar) {
  if (item < 1 || item > layout.count) return;
  const MenuColourSet& c = layout.menu.MenuColours;
  const std::string& text = layout.menu.MenuItems[item];
  int row = ItemRow(layout, item);
  int column = ItemColumn(layout, item);
  if (underBar) {
    WriteText(column, row, c.barFg, c.barBg, text);
    WriteText(column - 1, row, c.markerFg, c.barBg, std::string(1, kMarkerTriangle));
    return;
  }
  WriteText(column - 1, row, c.itemFg, c.itemBg, " " + text);
  if (layout.hotKeys == kHotKeysFirstCapital) {
    int at = text::FirstCapital(text);
    if (at > 0) WriteText(column + at - 1, row, c.barFg, c.itemBg, text.substr(at - 1, 1));
  }
}

void DrawBoxByHand(const MenuLayout& layout) {
  const Menu& m = layout.menu;
  FillRect(layout.left, layout.top, layout.right, layout.bottom, m.MenuColours.itemFg,
           m.MenuColours.itemBg);
  if (m.MenuFrame >= 5 && m.MenuFrame <= 9 && layout.left != 1) {
    FillRect(layout.right + 1, layout.top + 1, layout.right + 1, layout.bottom, Black, Black);
    FillRect(layout.left + 1, layout.bottom + 1, layout.right + 1, layout.bottom + 1, Black, Black);
  }
}

void DrawHeader(const MenuLayout& layout) {
  const Menu& m = layout.menu;
  const MenuColourSet& c = m.MenuColours;
  int span = layout.right - layout.left + 1;
  WriteText(layout.left, layout.top, c.markerFg, c.itemBg,
            std::string(static_cast<size_t>(span), static_cast<char>(kUpperHalfBlock)));
  // With no header line at all the separator would fall above the box.
  if (layout.header > 0)
    WriteText(layout.left, layout.top + layout.header - 1, c.separatorFg, c.itemBg,
              std::string(static_cast<size_t>(span), static_cast<char>(kLineCharacter)));
  int titleRow = m.MenuFrame == 0 ? layout.top : layout.top + 1;
  if (!m.MenuTitle.empty())
    WriteCentered(layout.left, layout.right, titleRow, c.titleFg, c.itemBg, m.MenuTitle);
  if (!m.MenuSubtitle.empty()) {
    int subtitleRow = layout.header == 2 ? titleRow : titleRow + 1;
    WriteCentered(layout.left, layout.right, subtitleRow, c.titleFg, c.itemBg, m.MenuSubtitle);
  }
}

uint8_t UpperKey(uint8_t key) {
  return key >= 'a' && key <= 'z' ? static_cast<uint8_t>(key - 32) : key;
}

// Restores the cursor shape the menu found when it leaves (ESC and errors too).
class HiddenCursor {
 public:
  HiddenCursor() : saved_(GetCursor()) { CursorHidden(); }
  ~HiddenCursor() { SetCursorShape(saved_.start, saved_.end); }
  HiddenCursor(const HiddenCursor&) = delete;
  HiddenCursor& operator=(const HiddenCursor&) = delete;

 private:
  CursorInfo saved_;
};

struct MenuRun {
  const MenuLayout& layout;
  int current = 0;
  bool ended = false;
  int result = kMenuChosen;

  void MoveBar(int item) {
    if (item < 1 || item > layout.count || item == current) return;
    DrawItem(layout, current, false);
    current = item;
    DrawItem(layout, current, true);
  }
  void Choose(int item) {
    MoveBar(item);
    ended = true;
    result = kMenuChosen;
  }
  void Next() { MoveBar(current >= layout.count ? 1 : current + 1); }
  void Previous() { MoveBar(current <= 1 ? layout.count : current - 1); }
};

void ChooseByFirstCapital(MenuRun& run, uint8_t key) {
  const MenuLayout& layout = run.layout;
  for (int n = 0; n < layout.count; ++n) {
    int item = (run.current - 1 + n) % layout.count + 1;
    if (static_cast<uint8_t>(text::FirstCapitalChar(layout.menu.MenuItems[item])) == key) {
      run.Choose(item);
      return;
    }
  }
}

void HandleMenuKey(MenuRun& run, uint8_t key) {
  const MenuLayout& layout = run.layout;
  bool severalColumns = layout.columns > 1;
  switch (key) {
    case 0:
      run.ended = true;
      return;
    case keys::kEsc:
    case keys::kAltEsc:
      if (layout.menu.MenuEscAllowed) {
        run.ended = true;
        run.result = kMenuEscaped;
      } else {
        run.MoveBar(layout.count);
      }
      return;
    case keys::kEnter:
    case keys::kAltEnter:
      run.ended = true;
      run.result = kMenuChosen;
      return;
    case ' ':
    case keys::kAltRight:
    case keys::kRight:
      if (!severalColumns) return run.Next();
      if (run.current + layout.rows <= layout.count) run.MoveBar(run.current + layout.rows);
      return;
    case keys::kLeft:
    case keys::kAltLeft:
      if (!severalColumns) return run.Previous();
      if (run.current - layout.rows >= 1) run.MoveBar(run.current - layout.rows);
      return;
    case keys::kDown:
    case keys::kAltDown:
      return run.Next();
    case keys::kUp:
    case keys::kAltUp:
      return run.Previous();
    case keys::kHome:
      return run.MoveBar(1);
    case keys::kEnd:
      return run.MoveBar(layout.count);
    default:
      break;
  }
  bool digitKeys = layout.hotKeys == kHotKeysDigits || layout.hotKeys == kHotKeysFunctionKeys;
  if (digitKeys && key >= '1' && key <= '9') {
    if (key - '0' <= layout.count) run.Choose(key - '0');
  } else if (layout.hotKeys == kHotKeysLetters && key >= 'A' && key <= 'Z') {
    if (key - 'A' + 1 <= layout.count) run.Choose(key - 'A' + 1);
  } else if (layout.hotKeys == kHotKeysFirstCapital && key >= 'A' && key <= 'Z') {
    ChooseByFirstCapital(run, key);
  }
}

}  // namespace

void MenuDefaults(Menu& menu) {
  menu = Menu{};
  if (!IsColour()) menu.MenuColours = {7, 0, 0, 7, 15, 15, 0};
}

void RunMenu(const Menu& menu, bool closeAtEnd, int& choice, int& result) {
  const MenuLayout layout = PrepareLayout(menu);
  const MenuColourSet& c = layout.menu.MenuColours;
  std::optional<PopupGuard> popup;
  if (closeAtEnd)
    popup.emplace(layout.left, layout.top, layout.right, layout.bottom, c.itemFg, c.itemBg,
                  layout.menu.MenuFrame);
  else
    DrawBoxByHand(layout);
  DrawHeader(layout);

  MenuRun run{layout};
  run.current = layout.count == 0 ? 0 : (choice >= 1 && choice <= layout.count ? choice : 1);
  for (int i = 1; i <= layout.count; ++i) DrawItem(layout, i, false);
  DrawItem(layout, run.current, true);

  HiddenCursor hidden;
  while (!run.ended) {
    uint8_t key = GetKey();
    if (layout.menu.MenuHook) layout.menu.MenuHook(key, run.current, run.result);
    HandleMenuKey(run, UpperKey(key));
  }
  choice = run.current;
  result = run.result;
}

}  // namespace tui
