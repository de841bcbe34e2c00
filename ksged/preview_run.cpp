// Main-menu entry 1, "Preview a Gedcom File": the file-name prompt, one
// reading of the file into the sorted list file KS.TMP of the current
// directory, the list, and KS.TMP erased on every way out.
#include "config/palette.h"
#include "ksged/export_options.h"
#include "ksged/import_run.h"
#include "ksged/preview.h"
#include "screens/screen_frame.h"
#include "store/file_set.h"
#include "tui/error_report.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

namespace ksged {
namespace {

constexpr int kFooterRow = 24;

void WriteFooter(std::string_view text) {
  const config::PaletteState& p = config::Palette();
  tui::FillRect(4, kFooterRow, 77, kFooterRow, p.FooterBarFg, p.FooterBarBg);
  tui::WriteText(4, kFooterRow, p.FooterBarFg, p.FooterBarBg, text);
}

}  // namespace

void PreviewGedcom() {
  screens::DrawScreenFrame(config::Palette(), store::Store().settings.NeedsReindex,
                           "Gedcom Preview", "F1=File Directory  ESC=Exit");
  const bool chosen =
      AskGedcomFileName({"Type the name of the gedfile to preview and press ENTER", '!'});
  tui::CursorHidden();
  if (!chosen) return;
  const std::string gedcomFile = ExportState().Options.GedcomFileName;
  PreviewListFile list("KS.TMP");
  PreviewCounts counts;
  try {
    counts = ReadGedcomIntoList(gedcomFile, list, PreviewReadOptions{});
  } catch (const GedcomUnreadable& failure) {
    ShowPreviewError({"The gedfile cannot be read:", tui::ErrorText(failure.number)});
    return;
  }
  if (counts.sortError != store::kSortOk) {
    ShowPreviewError({SortErrorText(counts.sortError), "The persons cannot be listed."});
    return;
  }
  WriteFooter("Press any key to view the persons that are in this gedfile.");
  tui::GetKey();
  PreviewList(list, counts, gedcomFile);
}

}  // namespace ksged
