#include "browse/selection_screens.h"

#include "config/palette.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

namespace browse {
namespace {

// The selection screens are being built: a framed notice until then.
void ShowSelectionNotAvailable(const SelectionTexts& texts) {
  const config::PaletteState& p = config::Palette();
  tui::PopupGuard popup(20, 10, 61, 15, p.White, p.Red, 1);
  tui::WriteText(22, 10, p.Black, p.LightGray, " Notice ");
  tui::WriteText(22, 12, p.LightGray, p.Red, texts.title);
  tui::WriteText(22, 13, p.LightGray, p.Red, "is not available yet.");
  tui::WriteCentered(20, 61, 15, p.Black, p.LightGray, " press any key ");
  tui::GetKey();
}

}  // namespace

void SelectPerson(const SelectionTexts& texts, const ExportAction& /*onExport*/) {
  ShowSelectionNotAvailable(texts);
}

void SelectFamily(const SelectionTexts& texts, const ExportAction& /*onExport*/,
                  bool /*skipDeletedOnEnter*/) {
  ShowSelectionNotAvailable(texts);
}

}  // namespace browse
