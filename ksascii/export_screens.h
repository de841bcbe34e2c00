// The screens of KSASCII's five menu items: Export All Persons and Export
// All Families with their explanation, questions and progress bar, and the
// person and family selection screens whose F10 exports the record shown
// (one person, one person and the ancestors, one family).
#pragma once

#include <cstdint>

#include "browse/selection_screens.h"
#include "ksascii/ascii_export.h"

namespace ksascii {

// What KSASCII keeps from one export to the next while it runs.
struct ExportSession {
  char delimiter = ',';
};

// "Export Person Database" / "Export Family Database".
void ExportWholeFileScreen(ExportKind kind, ExportSession& session);

// The person selection screen's texts: mode 1 one person, mode 2 with the
// ancestors.
browse::SelectionTexts PersonSelectionTexts(int mode);
browse::SelectionTexts FamilySelectionTexts();

// The F10 actions of the selection screens: questions, the export, "Done!
// Press any key." on the footer; the screen is restored afterwards.
void ExportPersonFromScreen(uint16_t person, int mode, ExportSession& session);
void ExportFamilyFromScreen(uint16_t family, ExportSession& session);

// The selection screens with those texts and actions.
void ExportOnePersonScreen(int mode, ExportSession& session);
void ExportOneFamilyScreen(ExportSession& session);

}  // namespace ksascii
