#include "browse/search_window.h"

#include "config/palette.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

namespace browse {

bool IsFamilyKind(SearchKind kind) {
  return kind == SearchKind::FamilyByName || kind == SearchKind::FamilyByMarriage ||
         kind == SearchKind::FamilyByNumber || kind == SearchKind::FamilyByDivorce;
}

// The search windows are being built: a framed notice until then.
void SearchIndex(SearchKind /*kind*/, uint16_t& /*result*/) {
  const config::PaletteState& p = config::Palette();
  tui::PopupGuard popup(20, 10, 61, 15, p.White, p.Red, 1);
  tui::WriteText(22, 10, p.Black, p.LightGray, " Notice ");
  tui::WriteText(22, 12, p.LightGray, p.Red, "The index search windows");
  tui::WriteText(22, 13, p.LightGray, p.Red, "are not available yet.");
  tui::WriteCentered(20, 61, 15, p.Black, p.LightGray, " press any key ");
  tui::GetKey();
}

}  // namespace browse
