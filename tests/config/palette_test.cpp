/*
 * Checks the two colour sets that fill the shared palette. One test applies the monochrome set
 * directly; the other lets ChooseColourSet decide from the screen state and reads the palette
 * after each choice.
 */
#include "config/palette.h"

#include <gtest/gtest.h>

#include "config/config_state.h"
#include "platform/headless_backend.h"
#include "tui/screen.h"

namespace {

// Works from its destructor, so the shared screen flag and configuration are reset even when a
// test ends early.
struct ScreenReset {
  ~ScreenReset() {
    tui::Screen().monoForced = false;
    config::ResetConfiguration();
  }
};

TEST(Palette, MonochromeSetMapsEntriesAndRoles) {
  ScreenReset reset;
  config::ApplyColourSet(false);
  const config::PaletteState& p = config::Palette();
  // Lists the fields in the order of the colour numbers 0 to 15, so that index 2, Green, is
  // compared with 7.
  const uint8_t entries[16] = {p.Black,    p.Blue,         p.Green,      p.Cyan,
                               p.Red,      p.Magenta,      p.Brown,      p.LightGray,
                               p.DarkGray, p.LightBlue,    p.LightGreen, p.LightCyan,
                               p.LightRed, p.LightMagenta, p.Yellow,     p.White};
  const uint8_t mono[16] = {0, 0, 7, 7, 0, 0, 6, 7, 8, 15, 15, 15, 15, 15, 15, 15};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(entries[i], mono[i]) << "entry " << i;
  EXPECT_EQ(p.TitleBarFg, 0);
  EXPECT_EQ(p.TitleBarBg, 7);
  EXPECT_EQ(p.FormFg, 15);
  EXPECT_EQ(p.FormBg, 0);
  EXPECT_EQ(p.AccentA, 0);
}

TEST(Palette, ChooseColourSetFollowsTheScreenAndTheMonoSwitch) {
  ScreenReset reset;
  platform::UseHeadless(true);
  tui::InitScreen();
  EXPECT_TRUE(config::ChooseColourSet());
  EXPECT_EQ(config::Palette().Blue, 1);
  EXPECT_EQ(config::Palette().FooterBarBg, 5);
  EXPECT_EQ(config::Palette().AccentB, 10);

  tui::Screen().monoForced = true;  // "MONO" on the command line
  // The flag is read at the time of the call: the palette changes without another InitScreen.
  EXPECT_FALSE(config::ChooseColourSet());
  EXPECT_EQ(config::Palette().Blue, 0);
  EXPECT_EQ(config::Palette().ValueFg, 0);
  EXPECT_EQ(config::Palette().ValueBg, 7);
}

}  // namespace
