// Text output into the 80x25 cell grid: text, frames, lines, filled
// rectangles, popups that save and restore what they cover, screen slots and
// the cursor. Coordinates are 1-based (column 1-80, row 1-25).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen_grid.h"

namespace tui {

using platform::Cell;

// Palette entries.
// clang-format off
enum Colour : uint8_t {
  Black, Blue, Green, Cyan, Red, Magenta, Brown, LightGray,
  DarkGray, LightBlue, LightGreen, LightCyan, LightRed, LightMagenta, Yellow, White
};
// clang-format on

struct ScreenState {
  bool monoBuffer = false;  // the monochrome adapter (or terminal) is in use
  bool monoForced = false;  // the command line asked for monochrome
  int screenRows = 25;
  uint8_t shadowColour = 0;
  // popup stack and slots are private to screen.cpp
};
ScreenState& Screen();

// Start-up (part of ResetToolkit): DetectVideo, empty popup stack and slots,
// shadow colour 0.
void InitScreen();
// Chooses the buffer: monochrome when the terminal shows no colours or
// NO_COLOR is set.
void DetectVideo();
bool IsColour();

// Attribute byte: foreground + 16 * background; bit 7 makes the text blink.
constexpr uint8_t kBlinkBit = 128;
uint8_t MakeAttr(int fg, int bg);

void WriteText(int column, int row, int fg, int bg, std::string_view text);
void WriteCentered(int left, int right, int row, int fg, int bg, std::string_view text);
void WriteVertical(int column, int top, int fg, int bg, std::string_view text);
void FillRect(int x1, int y1, int x2, int y2, int fg, int bg);
void PaintAttr(int x1, int y1, int x2, int y2, int fg, int bg);
void DrawFrame(int x1, int y1, int x2, int y2, int fg, int bg, int style);
void DrawBox(int x1, int y1, int x2, int y2, int fg, int bg, int style);
void DrawHLine(int x1, int x2, int row, int fg, int bg, int style);
void DrawVLine(int column, int y1, int y2, int fg, int bg, int style);

void OpenPopup(int x1, int y1, int x2, int y2, int fg, int bg, int style);
void ClosePopup();
int PopupDepth();

// Closes the popup it opened when it leaves scope (ESC paths included).
class PopupGuard {
 public:
  PopupGuard(int x1, int y1, int x2, int y2, int fg, int bg, int style) {
    OpenPopup(x1, y1, x2, y2, fg, bg, style);
  }
  ~PopupGuard() { ClosePopup(); }
  PopupGuard(const PopupGuard&) = delete;
  PopupGuard& operator=(const PopupGuard&) = delete;
};

void SaveScreen(int slot);
void RestoreScreen(int slot);
void DiscardScreen(int slot);

Cell ReadCell(int column, int row);
std::string ReadText(int x1, int x2, int row);
std::vector<Cell> SaveRect(int x1, int y1, int x2, int y2);
void RestoreRect(int x1, int y1, int x2, int y2, const std::vector<Cell>& buffer);

struct CursorInfo {
  int column, row, start, end;
};
void MoveCursor(int column, int row);
CursorInfo GetCursor();
void SetCursorShape(int start, int end);
void CursorNormal();
void CursorHalf();
void CursorBlock();
void CursorHidden();

}  // namespace tui
