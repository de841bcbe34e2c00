// The full-screen frame every screen draws first, with the reindex marker,
// and the one-line WORKING notice shown during long record work.
#pragma once

#include <string_view>

namespace screens {

// Double frame over the whole screen, a title bar on row 2 and a footer bar on
// row 24; "R" at (80, 25) when the database needs reindexing.
void DrawScreenFrame(std::string_view title, std::string_view footer);

constexpr int kStatusWorking = 1;
// Kind 1 opens a popup on row 24, columns 60-78, with a blinking
// "<< WORKING >>"; the caller closes it (tui::ClosePopup) when the work is
// done. Any other kind does nothing. Returns whether a popup was opened.
bool ShowStatus(int kind);

}  // namespace screens
