// The preview's information window: what an import of the file would take
// of the disk, beside what the disk has free.
#include <algorithm>
#include <string>

#include "config/palette.h"
#include "ksged/preview.h"
#include "text/text_utils.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

namespace ksged {
namespace {

constexpr uint32_t kMostRecords = 65535;

// A number right-aligned in `width` columns from `column`; one with more
// digits is shown whole, reaching further to the left.
void WriteNumber(int column, int row, int64_t value, int width) {
  const config::PaletteState& p = config::Palette();
  const std::string digits = std::to_string(value);
  const int shown = std::max(width, static_cast<int>(digits.size()));
  tui::WriteText(column + width - shown, row, p.Yellow, p.Red, text::JustifyRight(digits, shown));
}

}  // namespace

void GedfileInformation(const PreviewCounts& counts, std::string_view gedcomFile) {
  const config::PaletteState& p = config::Palette();
  tui::PopupGuard popup(1, 7, 80, 19, p.White, p.Red, 1);
  const auto label = [&p](int column, int row, std::string_view text) {
    tui::WriteText(column, row, p.LightGray, p.Red, text);
  };
  const auto value = [&p](int column, int row, std::string_view text) {
    tui::WriteText(column, row, p.Yellow, p.Red, text);
  };
  tui::WriteText(3, 7, p.Black, p.LightGray, " Gedcom File Information ");
  label(3, 9, "File:");
  value(9, 9, gedcomFile);
  label(3, 11, "Contents:");
  const int64_t personBytes = int64_t{counts.persons} * kPersonBytesNeeded;
  const int64_t familyBytes = int64_t{counts.families} * kFamilyBytesNeeded;
  WriteNumber(15, 11, counts.persons, 5);
  label(21, 11, "persons,  which will need");
  WriteNumber(47, 11, personBytes, 8);
  label(56, 11, "bytes of disk space");
  WriteNumber(15, 12, counts.families, 5);
  label(21, 12, "families, which will need");
  WriteNumber(47, 12, familyBytes, 8);
  label(56, 12, "bytes of disk space");
  WriteNumber(45, 13, personBytes + familyBytes, 10);
  label(56, 13, "total bytes needed");
  WriteNumber(45, 14, CurrentDriveFreeSpace(), 10);
  label(56, 14, "bytes are free on disk");
  // A database numbers its records in 16 bits: an import stops there.
  if (counts.persons > kMostRecords || counts.families > kMostRecords)
    value(3, 15, "A database holds at most 65535 persons and 65535 families.");
  label(3, 16, "Note:  The calculation of bytes needed to add this data does not account for");
  label(3, 17, "changes to the index files and the possible existance of \"other\" data such");
  label(3, 18, "as baptisms, christenings, census, immigration, etc.");
  tui::GetKey();
}

}  // namespace ksged
