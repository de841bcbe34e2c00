/*
 * Holds the wording of the person and family selection screens and ties their export key to the
 * exports. A menu entry builds its texts and passes them, with a callback, to the browse screen,
 * which hands the chosen record number back through that callback. For persons the mode runs along
 * the whole path, picking the title and help rows and then the export. The family path has no
 * mode, but repaints the screen when its export returns true.
 */
#include "ksged/selection_entries.h"

#include <array>
#include <string>
#include <string_view>

#include "config/palette.h"
#include "ksged/export_selection.h"
#include "tui/screen.h"

namespace ksged {
namespace {

// Indexed by mode - 1, so the order must follow the export modes.
constexpr std::array<std::string_view, kPersonExportModes> kPersonTitles = {
    "Export Individual", "Export Individual and Ancestors", "Export Individual and Descendants",
    "Export Individual and Relatives"};

constexpr std::string_view kPersonFooter =
    "F1=Help  F5-F9=Search Windows  F10=Export Person  ESC=Exit";
constexpr std::string_view kFamilyFooter =
    "F1=Help  F6-F9=Search Windows  F10=Export Family  ESC=Exit";
constexpr std::string_view kFamilyFooterAfterExport = "F1=Help  F10=Export Family  ESC=Exit";

// Rows 3 to 5 of "What is it?" for each mode (mode 4 leaves them empty).
constexpr std::array<std::array<std::string_view, 3>, kPersonExportModes> kPersonWhatIsIt = {{
    {"The GEDCOM file will hold all personal information about the individual,",
     "minus family information such as parents, spouses, and children.  If you",
     "want to include relationship information you must export by families."},
    {"The GEDCOM file will hold all information about the individual, his or",
     "her spouses, children, and the members of the families of his or her",
     "direct-line ancestors."},
    {"The GEDCOM file will hold all information about the individual, his or",
     "her parents, siblings, and the members of the families of his or her", "descendants."},
    {"", "", ""},
}};

}  // namespace

// `mode` must be 1 to kPersonExportModes, as the index is not checked: mode 3 reads entry 2, the
// descendants' title and help, while 0 would wrap to a huge index.
browse::SelectionTexts PersonSelectionTexts(int mode) {
  const size_t m = static_cast<size_t>(mode - 1);
  browse::SelectionTexts texts;
  texts.title = kPersonTitles[m];
  texts.footer = kPersonFooter;
  texts.exportKeyText = "= Begin gedcom export.";
  texts.whatIsIt = {"    From this screen you can select a person to create a GEDCOM file about.",
                    std::string(kPersonWhatIsIt[m][0]), std::string(kPersonWhatIsIt[m][1]),
                    std::string(kPersonWhatIsIt[m][2])};
  return texts;
}

browse::SelectionTexts FamilySelectionTexts() {
  browse::SelectionTexts texts;
  texts.title = "Export Family";
  texts.footer = kFamilyFooter;
  texts.exportKeyText = "= Export family.";
  texts.whatIsIt = {"    From this screen you can select a family to create a GEDCOM file about.",
                    "The GEDCOM file will hold all personal information about the individuals,",
                    "plus the information about how they are related.", ""};
  return texts;
}

void ShowFooterAfterFamilyExport() {
  const config::PaletteState& p = config::Palette();
  tui::FillRect(2, 5, 79, 23, p.LightGray, p.Blue);
  // Blank the whole bar first: the new footer is shorter than the one it replaces, whose tail
  // would otherwise stay visible.
  tui::FillRect(3, 24, 78, 24, p.FooterBarFg, p.FooterBarBg);
  tui::WriteText(4, 24, p.FooterBarFg, p.FooterBarBg, kFamilyFooterAfterExport);
}

void ExportFromPersonScreen(int mode, uint16_t person) {
  ExportPersonSelection(mode, person);
}

void ExportFromFamilyScreen(uint16_t family) {
  // Family 0 means none is chosen, and no export starts. When the export returns false the screen
  // is left as it stands.
  if (family != 0 && ExportFamilySelection(family)) ShowFooterAfterFamilyExport();
}

void RunPersonSelectionEntry(int mode) {
  // The callback receives only the person, so the mode is captured by value.
  browse::SelectPerson(PersonSelectionTexts(mode),
                       [mode](uint16_t person) { ExportFromPersonScreen(mode, person); });
}

void RunFamilySelectionEntry() {
  browse::SelectFamily(FamilySelectionTexts(), ExportFromFamilyScreen, true);
}

}  // namespace ksged
