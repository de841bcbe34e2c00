// The full-screen frame and the WORKING notice, drawn on the headless screen.
#include "screens/screen_frame.h"

#include <string>
#include <string_view>

#include "config/config_state.h"
#include "config/palette.h"
#include "gtest/gtest.h"
#include "platform/headless_backend.h"
#include "platform/screen_grid.h"
#include "platform/terminal.h"
#include "tui/screen.h"
#include "tui/toolkit.h"

namespace {

using tui::MakeAttr;

// SetUp and TearDown both reset the configuration because one test switches the colour set, and a
// changed palette would otherwise reach the attribute checks of the tests that follow.
class ScreenFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::UseHeadless(true);
    tui::ResetToolkit();
    config::ResetConfiguration();
  }
  void TearDown() override { config::ResetConfiguration(); }
  static void Draw(std::string_view title, std::string_view footer, bool needsReindex = false) {
    screens::DrawScreenFrame(config::Palette(), needsReindex, title, footer);
  }
  static platform::Cell At(int column, int row) { return tui::ReadCell(column, row); }
};

// The checks use one-based columns and rows on an 80 by 25 screen; ReadText takes the first
// column, the last column and the row, so 4 to 20 covers the 17 characters of the title.
TEST_F(ScreenFrameTest, DrawsTheFrameBarsAndTexts) {
  Draw("Export One Family", "F10=Export   ESC=Exit");
  EXPECT_EQ(At(1, 1).ch, 201);
  EXPECT_EQ(At(80, 1).ch, 187);
  EXPECT_EQ(At(1, 25).ch, 200);
  EXPECT_EQ(At(80, 25).ch, 188);
  EXPECT_EQ(At(1, 1).attr, MakeAttr(tui::White, tui::Blue));
  EXPECT_EQ(At(2, 3).ch, 205);  // the line under the title bar
  EXPECT_EQ(At(79, 3).ch, 205);
  EXPECT_EQ(At(40, 12).ch, ' ');
  EXPECT_EQ(At(40, 12).attr, MakeAttr(tui::Blue, tui::Blue));
  EXPECT_EQ(tui::ReadText(4, 20, 2), "Export One Family");
  EXPECT_EQ(At(3, 2).attr, MakeAttr(15, 4));  // title bar
  EXPECT_EQ(At(78, 2).attr, MakeAttr(15, 4));
  EXPECT_EQ(At(2, 2).attr, MakeAttr(tui::Blue, tui::Blue));
  EXPECT_EQ(tui::ReadText(4, 24, 24), "F10=Export   ESC=Exit");
  EXPECT_EQ(At(78, 24).attr, MakeAttr(15, 5));  // footer bar
  EXPECT_EQ(At(80, 25).ch, 188);                // no reindex marker
}

TEST_F(ScreenFrameTest, ShowsTheReindexMarker) {
  Draw("Title", "Footer", true);
  EXPECT_EQ(At(80, 25).ch, 'R');
  EXPECT_EQ(At(80, 25).attr, MakeAttr(tui::Yellow, tui::Red));
}

TEST_F(ScreenFrameTest, FrameColoursComeFromThePalette) {
  // The colour set has to change before Draw, since the attributes are read back from cells that
  // are already drawn.
  config::ApplyColourSet(false);
  Draw("Mono", "", true);
  EXPECT_EQ(At(4, 2).attr, MakeAttr(0, 7));     // the monochrome title bar
  EXPECT_EQ(At(1, 1).attr, MakeAttr(15, 0));    // Blue is black in the monochrome set
  EXPECT_EQ(At(80, 25).attr, MakeAttr(15, 0));  // and so is Red under the "R"
}

TEST_F(ScreenFrameTest, WorkingNoticeBlinksAndClosesWithItsPopup) {
  Draw("Title", "Footer");
  const std::string before = tui::ReadText(1, 80, 24);
  // A status number without a notice returns false and opens no popup, so a caller must close one
  // only after true.
  EXPECT_FALSE(screens::ShowStatus(config::Palette(), 2));
  EXPECT_EQ(tui::PopupDepth(), 0);
  ASSERT_TRUE(screens::ShowStatus(config::Palette(), screens::kStatusWorking));
  EXPECT_EQ(tui::PopupDepth(), 1);
  // Columns 63 to 75 are 13 cells: two marks, a space, the seven letters, a space and two marks.
  EXPECT_EQ(tui::ReadText(63, 75, 24), "\xAE\xAE WORKING \xAF\xAF");
  // In 0x8E the top bit is blink, the background is 0 (black) and the low digit is 14 (yellow).
  EXPECT_EQ(At(63, 24).attr, 0x8E);  // blinking yellow on black
  EXPECT_EQ(At(60, 24).attr, MakeAttr(tui::LightRed, tui::Black));
  tui::ClosePopup();
  // Closing the popup must bring back the whole footer row that was saved before the notice.
  EXPECT_EQ(tui::ReadText(1, 80, 24), before);
}

}  // namespace
