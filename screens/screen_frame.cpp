/*
 * Draws the fixed parts that screens share, in the colours of the palette passed in; whether to
 * show the reindex marker is the caller's decision.
 */
#include "screens/screen_frame.h"

#include "tui/screen.h"

namespace screens {
namespace {
constexpr int kSingleSpace = 0;
constexpr int kDoubleLine = 2;
}  // namespace

void DrawScreenFrame(const config::PaletteState& p, bool needsReindex, std::string_view title,
                     std::string_view footer) {
  tui::DrawFrame(1, 1, 80, 25, p.White, p.Blue, kDoubleLine);
  // Covers rows 2 to 24 inside the frame, so it has to precede the line on row 3 and both bars.
  tui::DrawBox(2, 2, 79, 24, p.Blue, p.Blue, kSingleSpace);
  tui::DrawHLine(2, 79, 3, p.White, p.Blue, kDoubleLine);
  tui::FillRect(3, 2, 78, 2, p.TitleBarFg, p.TitleBarBg);
  tui::FillRect(3, 24, 78, 24, p.FooterBarFg, p.FooterBarBg);
  tui::WriteText(4, 2, p.TitleBarFg, p.TitleBarBg, title);
  tui::WriteText(4, 24, p.FooterBarFg, p.FooterBarBg, footer);
  // Written last because it replaces the frame's bottom right corner.
  if (needsReindex) tui::WriteText(80, 25, p.Yellow, p.Red, "R");
}

bool ShowStatus(const config::PaletteState& p, int kind) {
  if (kind != kStatusWorking) return false;
  tui::OpenPopup(60, 24, 78, 24, p.LightRed, p.Black, kSingleSpace);
  // Code page 437 174 and 175 are the double angle quotes.
  tui::WriteText(63, 24, p.Yellow + tui::kBlinkBit, p.Black, "\xAE\xAE WORKING \xAF\xAF");
  return true;
}

}  // namespace screens
