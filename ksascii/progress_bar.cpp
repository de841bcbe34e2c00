/*
 * Draws an export's progress in two stages: the constructor paints the fixed frame and the empty
 * bar, then each Show lays full blocks over it and rewrites the percentage. Both figures come from
 * one clamped percentage, and the last pair shown is kept so that an unchanged display is not
 * presented again.
 */
#include "ksascii/progress_bar.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "config/palette.h"
#include "platform/terminal.h"
#include "text/text_utils.h"
#include "tui/screen.h"

namespace ksascii {
namespace {

constexpr int kBarColumn = 22;
constexpr int kBarCells = 50;
constexpr int kRow = 18;
constexpr char kFullBlock = static_cast<char>(219);

double Percent(int32_t current, int32_t total) {
  // A total of zero or less gives 0 before the division; multiplying as double keeps large counts
  // from overflowing int32_t.
  if (total <= 0) return 0.0;
  return std::clamp(static_cast<double>(current) * 100.0 / static_cast<double>(total), 0.0, 100.0);
}

}  // namespace

int BarCells(int32_t current, int32_t total) {
  return static_cast<int>(std::lround(Percent(current, total) * 0.5));
}

int PercentDone(int32_t current, int32_t total) {
  return static_cast<int>(std::lround(Percent(current, total)));
}

ProgressBar::ProgressBar() {
  const config::PaletteState& p = config::Palette();
  tui::WriteText(3, kRow, p.LightGray, p.Blue, "Percent complete:");
  tui::FillRect(kBarColumn, kRow, kBarColumn + kBarCells - 1, kRow, p.Black, p.Black);
  tui::WriteText(21, kRow - 1, p.White, p.Blue, "0%");
  tui::WriteText(46, kRow - 1, p.White, p.Blue, "50%");
  for (int column : {22, 47, 71}) tui::WriteText(column, kRow + 1, p.White, p.Blue, "^");
  tui::WriteText(74, kRow, p.White, p.Blue, "0%");
}

void ProgressBar::Show(int32_t current, int32_t total) {
  const config::PaletteState& p = config::Palette();
  const int cells = BarCells(current, total);
  const int percent = PercentDone(current, total);
  if (cells > 0)
    tui::WriteText(kBarColumn, kRow, p.Yellow, p.Black,
                   std::string(static_cast<size_t>(cells), kFullBlock));
  tui::WriteText(74, kRow, p.White, p.Blue, text::JustifyLeft(std::to_string(percent) + "%", 4));
  // Either figure can change alone: going from 0.6 to 1.2 percent keeps 1% but takes the bar from
  // 0 to 1 cell, so both are compared.
  if (cells == shownCells_ && percent == shownPercent_) return;
  shownCells_ = cells;
  shownPercent_ = percent;
  platform::PresentScreen();
}

}  // namespace ksascii
