// The colours every screen names: 16 palette entries and 12 fixed roles,
// filled from the colour set or the monochrome set by ChooseColourSet.
//
// Entry        Colour  Mono      Role                    Colour   Mono
// Black          0      0        TitleBarFg/Bg           15/4     0/7
// Blue           1      0        FooterBarFg/Bg          15/5     0/7
// Green          2      7        PromptFg/Bg             15/4     0/7
// Cyan           3      7        ValueFg/Bg              14/0     0/7
// Red            4      0        FormFg/Bg                0/7    15/0
// Magenta        5      0        AccentA                 11       0
// Brown          6      6        AccentB                 10       0
// LightGray      7      7
// DarkGray       8      8
// LightBlue..White 9-15 -> 15 in the monochrome set
#pragma once

#include <cstdint>

namespace config {

struct PaletteState {
  uint8_t Black = 0, Blue = 1, Green = 2, Cyan = 3, Red = 4, Magenta = 5, Brown = 6, LightGray = 7,
          DarkGray = 8, LightBlue = 9, LightGreen = 10, LightCyan = 11, LightRed = 12,
          LightMagenta = 13, Yellow = 14, White = 15;
  uint8_t TitleBarFg = 15, TitleBarBg = 4;
  uint8_t FooterBarFg = 15, FooterBarBg = 5;
  uint8_t PromptFg = 15, PromptBg = 4;
  uint8_t ValueFg = 14, ValueBg = 0;
  uint8_t FormFg = 0, FormBg = 7;
  uint8_t AccentA = 11, AccentB = 10;
};

// The program's palette; holds the colour set until ChooseColourSet runs
// (ResetConfiguration puts it back).
// Defined inline so that any subsystem can read it without linking config.
inline PaletteState& Palette() {
  static PaletteState palette;
  return palette;
}

// Fills the palette with the colour set (colour = true) or the monochrome set.
void ApplyColourSet(bool colour);
// The colour set when tui::IsColour() (a colour screen, MONO not given),
// else the monochrome set; returns which was chosen.
bool ChooseColourSet();

}  // namespace config
