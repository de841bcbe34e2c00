/*
 * Paints text, frames, fills and popups as character cells in the display's shared grid, and keeps
 * copies of screen areas to put back later. Frames, lines, fills and vertical text reach the grid
 * through PutChar, which drops positions off the screen, while WriteText indexes the run of cells
 * directly and wraps. Popups form a stack, so the last one saved is the first restored;
 * full-screen copies sit in numbered slots instead. InitScreen resets this state and chooses
 * colour or monochrome, which IsColour and the cursor presets then consult.
 */
#include "tui/screen.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

#include "platform/terminal.h"

namespace tui {

namespace {

constexpr int kMaxPopups = 10;
constexpr int kScreenSlots = 10;
constexpr uint8_t kFullBlock = 219;

// What a popup covered: the corners include the shadow's extra column and row, and the cells lie
// row by row in the order SaveRect reads them.
struct SavedArea {
  int x1, y1, x2, y2;
  std::vector<Cell> cells;
  platform::CursorState cursor;
};

struct SavedScreen {
  std::vector<Cell> cells;
  platform::CursorState cursor;
};

// The windows and screen copies this module keeps between calls.
struct WindowState {
  std::vector<SavedArea> popups;
  // A slot without a value has not been saved since start-up or was discarded; RestoreScreen then
  // leaves the display as it is.
  std::array<std::optional<SavedScreen>, kScreenSlots> slots;
};

WindowState& Windows() {
  // Built on the first call, so it exists for any caller regardless of the order in which static
  // objects start.
  static WindowState state;
  return state;
}

platform::ScreenGrid& Grid() {
  return platform::TheDisplay().grid;
}

struct FrameChars {
  uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};

FrameChars FrameStyleChars(int style) {
  switch (style) {
    case 0:
      return {32, 32, 32, 32, 32, 32};
    case 1:
      return {218, 191, 192, 217, 196, 179};
    case 2:
      return {201, 187, 200, 188, 205, 186};
    case 3:
      return {214, 183, 211, 189, 196, 186};
    case 4:
      return {213, 184, 212, 190, 205, 179};
    default:
      // Any other style gets the plain ASCII frame of plus signs, dashes and bars.
      return {43, 43, 43, 43, 45, 124};
  }
}

struct LineChars {
  uint8_t horizontal, vertical;
};

LineChars LineStyleChars(int style) {
  uint8_t byte = static_cast<uint8_t>(style);
  switch (byte) {
    case 0:
      return {32, 32};
    case 1:
    case 6:
    case 8:
      return {196, 179};
    case 3:
      return {196, 186};
    case 4:
      return {205, 179};
    case 2:
    case 7:
    case 9:
      return {205, 186};
    case 10:
      return {45, 124};
    default:
      // A number without a case of its own is itself the character to draw, so style 42 gives a
      // line of asterisks in both directions.
      return {byte, byte};
  }
}

void PutChar(int column, int row, uint8_t ch, uint8_t attr) {
  // The clipping for the routines that draw through here: they may run past an edge and only the
  // visible cells change.
  if (!platform::ScreenGrid::Inside(column, row)) return;
  Grid().At(column, row) = Cell{ch, attr};
}

void SetCursorState(const platform::CursorState& cursor) {
  Grid().cursor = cursor;
}

}  // namespace

ScreenState& Screen() {
  static ScreenState state;
  return state;
}

void InitScreen() {
  // The fresh ScreenState must come before DetectVideo, which writes monoBuffer into it. It also
  // clears monoForced, so a forced monochrome mode has to be set after this call. Open popups are
  // forgotten without restoring what they covered.
  Screen() = ScreenState{};
  Windows() = WindowState{};
  DetectVideo();
}

void DetectVideo() {
  const char* noColour = std::getenv("NO_COLOR");
  bool colourTerminal = platform::TheDisplay().backend->ColourCapable();
  // An empty NO_COLOR counts as not set. Only monoBuffer changes here; monoForced keeps its value.
  Screen().monoBuffer = !colourTerminal || (noColour != nullptr && *noColour != '\0');
}

bool IsColour() {
  return !Screen().monoForced && !Screen().monoBuffer;
}

uint8_t MakeAttr(int fg, int bg) {
  // The background sits in the upper four bits: black on cyan is 0 + 16 * 3 = 48. A background of
  // 8 to 15 sets bit 7, the blink bit, so 15 on 9 gives 159.
  return static_cast<uint8_t>((fg + 16 * bg) & 0xFF);
}

// The screen buffer is one run of cells, row after row: a text that passes
// column 80 goes on at column 1 of the next row, and stops at the last cell.
void WriteText(int column, int row, int fg, int bg, std::string_view text) {
  uint8_t attr = MakeAttr(fg, bg);
  auto& cells = Grid().cells;
  // Zero-based position in the run: column 79 of row 1 is index 78, so the third character of a
  // text written there lands at index 80, which is column 1 of row 2.
  long index = static_cast<long>(row - 1) * platform::kScreenColumns + (column - 1);
  for (char c : text) {
    if (index >= static_cast<long>(cells.size())) break;
    // Characters before the first cell are skipped but still counted, so the rest of the text
    // keeps its place.
    if (index >= 0) cells[static_cast<size_t>(index)] = Cell{static_cast<uint8_t>(c), attr};
    ++index;
  }
}

void WriteCentered(int left, int right, int row, int fg, int bg, std::string_view text) {
  int span = right - left + 1;
  int length = static_cast<int>(text.size());
  // An odd leftover goes to the right: 5 characters between columns 10 and 19 leave 5 free, and 5
  // / 2 = 2 puts the text at column 12. A text as wide as the span or wider starts at the left
  // edge and is not cut at the right one.
  int column = length < span ? left + (span - length) / 2 : left;
  WriteText(column, row, fg, bg, text);
}

void WriteVertical(int column, int top, int fg, int bg, std::string_view text) {
  uint8_t attr = MakeAttr(fg, bg);
  // Stops at the bottom row instead of wrapping: from row 24 two characters fit. A start below the
  // screen makes the count zero or negative, and nothing is drawn.
  int count = std::min(static_cast<int>(text.size()), platform::kScreenRows + 1 - top);
  for (int i = 0; i < count; ++i)
    PutChar(column, top + i, static_cast<uint8_t>(text[static_cast<size_t>(i)]), attr);
}

void FillRect(int x1, int y1, int x2, int y2, int fg, int bg) {
  uint8_t attr = MakeAttr(fg, bg);
  int right = std::min(x2, platform::kScreenColumns);
  for (int row = y1; row <= y2; ++row)
    for (int column = x1; column <= right; ++column) PutChar(column, row, ' ', attr);
}

void PaintAttr(int x1, int y1, int x2, int y2, int fg, int bg) {
  uint8_t attr = MakeAttr(fg, bg);
  // Changes colours only and leaves the characters, so an area can be highlighted without knowing
  // or redrawing its text.
  for (int row = y1; row <= y2; ++row)
    for (int column = x1; column <= x2; ++column)
      if (platform::ScreenGrid::Inside(column, row)) Grid().At(column, row).attr = attr;
}

void DrawFrame(int x1, int y1, int x2, int y2, int fg, int bg, int style) {
  FrameChars chars = FrameStyleChars(style);
  uint8_t attr = MakeAttr(fg, bg);
  PutChar(x1, y1, chars.topLeft, attr);
  PutChar(x2, y1, chars.topRight, attr);
  PutChar(x1, y2, chars.bottomLeft, attr);
  PutChar(x2, y2, chars.bottomRight, attr);
  for (int column = x1 + 1; column <= x2 - 1; ++column) {
    PutChar(column, y1, chars.horizontal, attr);
    PutChar(column, y2, chars.horizontal, attr);
  }
  for (int row = y1 + 1; row <= y2 - 1; ++row) {
    PutChar(x1, row, chars.vertical, attr);
    PutChar(x2, row, chars.vertical, attr);
  }
}

void DrawBox(int x1, int y1, int x2, int y2, int fg, int bg, int style) {
  DrawFrame(x1, y1, x2, y2, fg, bg, style);
  // Fills strictly inside the border, so the frame just drawn survives; a box without an interior
  // gives an empty range.
  FillRect(x1 + 1, y1 + 1, x2 - 1, y2 - 1, fg, bg);
}

void DrawHLine(int x1, int x2, int row, int fg, int bg, int style) {
  uint8_t ch = LineStyleChars(style).horizontal;
  uint8_t attr = MakeAttr(fg, bg);
  int length = std::abs(x2 - x1) + 1;
  for (int i = 0; i < length; ++i) PutChar(x1 + i, row, ch, attr);
}

void DrawVLine(int column, int y1, int y2, int fg, int bg, int style) {
  uint8_t ch = LineStyleChars(style).vertical;
  uint8_t attr = MakeAttr(fg, bg);
  // The two ends may come in either order.
  for (int row = std::min(y1, y2); row <= std::max(y1, y2); ++row) PutChar(column, row, ch, attr);
}

// Styles 5-9 are frame styles 0-4 with a shadow, which needs a column to the
// right of the window; a window reaching column 80 gets no shadow and its
// style number goes to the frame drawer as it is.
void OpenPopup(int x1, int y1, int x2, int y2, int fg, int bg, int style) {
  bool shadow = style >= 5 && style <= 9 && x2 < platform::kScreenColumns;
  // Example: style 6 over columns 10-30 and rows 5-12 draws frame style 1, saves columns 10-31 and
  // rows 5-13, and puts the shadow in column 31 and row 13.
  int frameStyle = shadow ? style - 5 : style;
  int extra = shadow ? 1 : 0;
  WindowState& windows = Windows();
  // Saving has to come before DrawBox, because afterwards the covered cells and their colours are
  // gone from the grid.
  if (static_cast<int>(windows.popups.size()) < kMaxPopups) {
    windows.popups.push_back(SavedArea{x1, y1, x2 + extra, y2 + extra,
                                       SaveRect(x1, y1, x2 + extra, y2 + extra), Grid().cursor});
  }
  DrawBox(x1, y1, x2, y2, fg, bg, frameStyle);
  if (!shadow) return;
  uint8_t attr = MakeAttr(Screen().shadowColour, Black);
  // The shadow starts one row below the top and one column right of the left edge, which makes it
  // look offset; the corner cell belongs to the bottom strip.
  for (int row = y1 + 1; row <= y2; ++row) PutChar(x2 + 1, row, kFullBlock, attr);
  for (int column = x1 + 1; column <= x2 + 1; ++column) PutChar(column, y2 + 1, kFullBlock, attr);
}

void ClosePopup() {
  WindowState& windows = Windows();
  if (windows.popups.empty()) return;
  const SavedArea& area = windows.popups.back();
  RestoreRect(area.x1, area.y1, area.x2, area.y2, area.cells);
  SetCursorState(area.cursor);
  // Popped last, since area refers to the element that this destroys.
  windows.popups.pop_back();
}

int PopupDepth() {
  return static_cast<int>(Windows().popups.size());
}

void SaveScreen(int slot) {
  // Slots are numbered from 1 to 10 and stored from 0; other numbers are ignored. Saving to a used
  // slot replaces its copy.
  if (slot < 1 || slot > kScreenSlots) return;
  const auto& cells = Grid().cells;
  Windows().slots[static_cast<size_t>(slot - 1)] =
      SavedScreen{std::vector<Cell>(cells.begin(), cells.end()), Grid().cursor};
}

void RestoreScreen(int slot) {
  if (slot < 1 || slot > kScreenSlots) return;
  const auto& saved = Windows().slots[static_cast<size_t>(slot - 1)];
  if (!saved) return;
  // The slot keeps its copy, so the same screen can be restored repeatedly until DiscardScreen or
  // InitScreen empties it.
  std::copy(saved->cells.begin(), saved->cells.end(), Grid().cells.begin());
  SetCursorState(saved->cursor);
}

void DiscardScreen(int slot) {
  if (slot < 1 || slot > kScreenSlots) return;
  Windows().slots[static_cast<size_t>(slot - 1)].reset();
}

Cell ReadCell(int column, int row) {
  const platform::ScreenGrid& grid = Grid();
  return grid.At(column, row);
}

std::string ReadText(int x1, int x2, int row) {
  std::string text;
  const platform::ScreenGrid& grid = Grid();
  for (int column = x1; column <= x2; ++column) text += static_cast<char>(grid.At(column, row).ch);
  return text;
}

std::vector<Cell> SaveRect(int x1, int y1, int x2, int y2) {
  std::vector<Cell> buffer;
  const platform::ScreenGrid& grid = Grid();
  for (int row = y1; row <= y2; ++row)
    for (int column = x1; column <= x2; ++column) buffer.push_back(grid.At(column, row));
  return buffer;
}

void RestoreRect(int x1, int y1, int x2, int y2, const std::vector<Cell>& buffer) {
  // The buffer carries no dimensions, so the rectangle must be as wide as the one given to
  // SaveRect, or the rows shift. A short buffer ends the restore early, and cells falling off the
  // screen still use up their entry.
  size_t next = 0;
  for (int row = y1; row <= y2; ++row)
    for (int column = x1; column <= x2; ++column) {
      if (next == buffer.size()) return;
      const Cell& cell = buffer[next++];
      PutChar(column, row, cell.ch, cell.attr);
    }
}

void MoveCursor(int column, int row) {
  Grid().cursor.column = column;
  Grid().cursor.row = row;
}

CursorInfo GetCursor() {
  const platform::CursorState& cursor = Grid().cursor;
  return {cursor.column, cursor.row, cursor.startLine, cursor.endLine};
}

void SetCursorShape(int start, int end) {
  Grid().cursor.startLine = start;
  Grid().cursor.endLine = end;
}

// Scan lines of the preset shapes: a colour adapter's character cell has 8
// scan lines, a monochrome one 14.
void CursorNormal() {
  // The choice follows monoBuffer alone; forcing monochrome changes IsColour but not the cursor's
  // scan lines.
  Screen().monoBuffer ? SetCursorShape(12, 13) : SetCursorShape(6, 7);
}
void CursorHalf() {
  Screen().monoBuffer ? SetCursorShape(8, 13) : SetCursorShape(4, 7);
}
void CursorBlock() {
  Screen().monoBuffer ? SetCursorShape(0, 13) : SetCursorShape(0, 7);
}
void CursorHidden() {
  SetCursorShape(0, 0);
}

}  // namespace tui
