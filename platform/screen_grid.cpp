/*
 * Maps 1-based screen positions onto the flat cell array and turns the cells into UTF-8 text, row
 * by row.
 */
#include "platform/screen_grid.h"

#include "text/cp437.h"

namespace platform {

// Column 80, row 25 is index 24 * 80 + 79 = 1999, the last one. The scratch cell is reset at each
// use, so a stray write is not read back later.
Cell& ScreenGrid::At(int column, int row) {
  if (!Inside(column, row)) {
    scratch_ = Cell{};
    return scratch_;
  }
  return cells[(row - 1) * kScreenColumns + (column - 1)];
}

const Cell& ScreenGrid::At(int column, int row) const {
  static const Cell kBlank{};
  if (!Inside(column, row)) return kBlank;
  return cells[(row - 1) * kScreenColumns + (column - 1)];
}

std::string RowText(const ScreenGrid& grid, int row) {
  std::string text;
  for (int column = 1; column <= kScreenColumns; ++column)
    text::AppendUtf8(text, text::Cp437ToUnicode(grid.At(column, row).ch));
  return text;
}

std::string ScreenText(const ScreenGrid& grid) {
  std::string text;
  for (int row = 1; row <= kScreenRows; ++row) {
    std::string line = RowText(grid, row);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line;
    text += '\n';
  }
  return text;
}

}  // namespace platform
