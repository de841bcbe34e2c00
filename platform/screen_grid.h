// The program's own 80x25 text screen: character (code page 437) and
// attribute per cell, plus the cursor. Every screen draws into this grid; a
// terminal backend presents it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace platform {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 7;  // foreground + 16 * background; bit 7 blink
  bool operator==(const Cell&) const = default;
};

struct CursorState {
  int column = 1;  // 1-based
  int row = 1;
  int startLine = 6;  // scan lines of the cursor shape; (0, 0) hides it
  int endLine = 7;
  bool operator==(const CursorState&) const = default;
  bool Hidden() const { return startLine == 0 && endLine == 0; }
};

struct ScreenGrid {
  std::array<Cell, kScreenColumns * kScreenRows> cells{};
  CursorState cursor;

  // Cell at 1-based column and row. A position outside the grid yields a
  // scratch cell, so a stray write never touches memory it does not own.
  Cell& At(int column, int row);
  const Cell& At(int column, int row) const;
  static bool Inside(int column, int row) {
    return column >= 1 && column <= kScreenColumns && row >= 1 && row <= kScreenRows;
  }

 private:
  Cell scratch_{};
};

// One row as Unicode (UTF-8) text, 80 characters, trailing spaces kept.
std::string RowText(const ScreenGrid& grid, int row);
// The whole screen as UTF-8 text, one line per row, trailing spaces removed.
std::string ScreenText(const ScreenGrid& grid);

}  // namespace platform
