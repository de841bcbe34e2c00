/*
 * Fills the shared palette for a colour or monochrome screen. The colour set is the default state
 * of PaletteState, and the monochrome set is written over it, so a change to the colours belongs
 * in that type's initializers.
 */
#include "config/palette.h"

#include <array>

#include "tui/screen.h"

namespace config {
namespace {

// Monochrome value of each of the 16 palette entries.
constexpr std::array<uint8_t, 16> kMonoEntries = {0, 0,  7,  7,  0,  0,  6,  7,
                                                  8, 15, 15, 15, 15, 15, 15, 15};

void SetEntries(PaletteState& p, const std::array<uint8_t, 16>& v) {
  // The order is the palette index that v uses: Cyan is index 3 and gets 7 from kMonoEntries,
  // Brown is index 6 and gets 6.
  uint8_t* entries[16] = {&p.Black,    &p.Blue,         &p.Green,      &p.Cyan,
                          &p.Red,      &p.Magenta,      &p.Brown,      &p.LightGray,
                          &p.DarkGray, &p.LightBlue,    &p.LightGreen, &p.LightCyan,
                          &p.LightRed, &p.LightMagenta, &p.Yellow,     &p.White};
  for (size_t i = 0; i < v.size(); ++i) *entries[i] = v[i];
}

void SetMonochrome(PaletteState& p) {
  SetEntries(p, kMonoEntries);
  p.TitleBarFg = 0, p.TitleBarBg = 7;
  p.FooterBarFg = 0, p.FooterBarBg = 7;
  p.PromptFg = 0, p.PromptBg = 7;
  p.ValueFg = 0, p.ValueBg = 7;
  p.FormFg = 15, p.FormBg = 0;
  p.AccentA = 0, p.AccentB = 0;
}

}  // namespace

void ApplyColourSet(bool colour) {
  PaletteState& p = Palette();
  // Replacing the whole state first means nothing from an earlier call remains.
  p = PaletteState{};  // the colour set
  if (!colour) SetMonochrome(p);
}

bool ChooseColourSet() {
  bool colour = tui::IsColour();
  ApplyColourSet(colour);
  return colour;
}

}  // namespace config
