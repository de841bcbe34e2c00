// The full-screen frame every screen draws first, with the reindex marker,
// and the one-line WORKING notice shown during long record work.
#pragma once

#include <string_view>

#include "config/palette.h"

namespace screens {

// Double frame over the whole screen (White on Blue), a title bar on row 2
// and a footer bar on row 24 in the palette's bar colours; "R" at (80, 25),
// Yellow on Red, when the database needs reindexing.
void DrawScreenFrame(const config::PaletteState& palette, bool needsReindex, std::string_view title,
                     std::string_view footer);

constexpr int kStatusWorking = 1;
// Kind 1 opens a popup on row 24, columns 60-78 (LightRed on Black), with a
// blinking Yellow "<< WORKING >>"; the caller closes it (tui::ClosePopup)
// when the work is done. Any other kind does nothing. Returns whether a popup
// was opened.
bool ShowStatus(const config::PaletteState& palette, int kind);

}  // namespace screens
