#include "screens/screen_frame.h"

#include "store/file_set.h"
#include "tui/screen.h"

namespace screens {
namespace {
constexpr int kSingleSpace = 0;
constexpr int kDoubleLine = 2;
}  // namespace

void DrawScreenFrame(std::string_view title, std::string_view footer) {
  const store::FrameColours& c = store::Store().colours;
  tui::DrawFrame(1, 1, 80, 25, c.frameFg, c.frameBg, kDoubleLine);
  tui::DrawBox(2, 2, 79, 24, c.frameBg, c.frameBg, kSingleSpace);
  tui::DrawHLine(2, 79, 3, c.frameFg, c.frameBg, kDoubleLine);
  tui::FillRect(3, 2, 78, 2, c.titleFg, c.titleBg);
  tui::FillRect(3, 24, 78, 24, c.footerFg, c.footerBg);
  tui::WriteText(4, 2, c.titleFg, c.titleBg, title);
  tui::WriteText(4, 24, c.footerFg, c.footerBg, footer);
  if (store::Store().settings.NeedsReindex) tui::WriteText(80, 25, c.reindexFg, c.reindexBg, "R");
}

bool ShowStatus(int kind) {
  if (kind != kStatusWorking) return false;
  const store::FrameColours& c = store::Store().colours;
  tui::OpenPopup(60, 24, 78, 24, c.statusFg, c.statusBg, kSingleSpace);
  // Code page 437 174 and 175 are the double angle quotes.
  tui::WriteText(63, 24, c.workingFg + tui::kBlinkBit, c.workingBg, "\xAE\xAE WORKING \xAF\xAF");
  return true;
}

}  // namespace screens
