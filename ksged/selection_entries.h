// KSGED's menu entries 3 to 7: the person selection screen in its four
// export modes and the family selection screen, with their titles, footers
// and help texts, and the F10 actions that start the exports from them.
#pragma once

#include <cstdint>

#include "browse/selection_screens.h"

namespace ksged {

// ExportMode: 1 one person, 2 with ancestors, 3 with descendants, 4 with
// relatives.
constexpr int kPersonExportModes = 4;

browse::SelectionTexts PersonSelectionTexts(int mode);
browse::SelectionTexts FamilySelectionTexts();

// F10 on the person screen in `mode` with `person` on it.
void ExportFromPersonScreen(int mode, uint16_t person);
// F10 on the family screen; after a run that ended with a written file it
// shows "Done!  Press any key." on the footer, waits, clears the work area
// and leaves the shorter footer of a screen that has exported.
void ExportFromFamilyScreen(uint16_t family);

// The end of a family export that wrote its file: "Done!  Press any key."
// on the footer, a key, the work area below row 4 cleared and the footer of
// a screen that has exported.
void ShowFamilyExportDone();

// Menu entries 3-6 (mode = entry - 2) and 7.
void RunPersonSelectionEntry(int mode);
void RunFamilySelectionEntry();

}  // namespace ksged
