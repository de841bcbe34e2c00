// The progress display of the whole-file exports: "Percent complete:" and
// a bar of 50 cells on row 18 with its scale, and the percentage at column
// 74.
#pragma once

#include <cstdint>

namespace ksascii {

// The bar's length (0 to 50 cells) and the percentage (0 to 100) after
// record `current` of `total`: p = current x 100 / total, the bar p x 0.5
// cells, each rounded to the nearest whole number, halves away from zero.
// A current beyond the total (a record that names a higher number than its
// place) counts as the total.
int BarCells(int32_t current, int32_t total);
int PercentDone(int32_t current, int32_t total);

// The display of one export run.
class ProgressBar {
 public:
  // Draws the frame: the label, 50 black cells, the scale above and below,
  // "0%".
  ProgressBar();
  // The bar and the percentage after record `current` of `total`; the
  // screen is presented whenever the percentage changes.
  void Show(int32_t current, int32_t total);

 private:
  int shownCells_ = 0;
  int shownPercent_ = 0;
};

}  // namespace ksascii
