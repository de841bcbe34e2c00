#include "ksged/import_header.h"

#include <ostream>
#include <string>
#include <string_view>

#include "config/palette.h"
#include "gedcom/line_reader.h"
#include "ksged/import_state.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/text_utils.h"

namespace ksged {
namespace {

constexpr int kFirstRow = 5;
constexpr int kLastRow = 20;
constexpr int kFooterRow = 24;
constexpr std::string_view kTitle = "This information was found in the gedcom file:";

std::string& Line() {
  return Import().CurrentLine;
}

void WriteFooter(std::string_view text) {
  const config::PaletteState& p = config::Palette();
  tui::FillRect(4, kFooterRow, 77, kFooterRow, p.FooterBarFg, p.FooterBarBg);
  tui::WriteText(4, kFooterRow, p.FooterBarFg, p.FooterBarBg, text);
}

void ClearHeaderArea() {
  const config::PaletteState& p = config::Palette();
  tui::FillRect(2, kFirstRow, 79, kLastRow, p.LightGray, p.Blue);
  tui::WriteText(3, kFirstRow, p.White, p.Blue, kTitle);
  Import().HeaderRow = kFirstRow + 1;
}

// Made before each row: a full page waits for a key first.
void PageBreak() {
  ImportState& s = Import();
  if (s.HeaderRow < kLastRow) return;
  if (s.interactive) {
    WriteFooter("There is more header/submitter information.  Press a key to continue.");
    tui::GetKey();
    WriteFooter("Working, please wait...");
  }
  ClearHeaderArea();
}

void ShowRow(std::string_view label, int column, std::string_view value) {
  PageBreak();
  ImportState& s = Import();
  const config::PaletteState& p = config::Palette();
  if (!label.empty())
    tui::WriteText(2, s.HeaderRow, p.LightGray, p.Blue,
                   tui::JustifyRight(std::string(label) + ":", 15));
  tui::WriteText(column, s.HeaderRow, p.Yellow, p.Blue, value.substr(0, 80 - column + 1));
  if (!s.interactive && s.log) {
    if (!label.empty()) *s.log << label << ": ";
    *s.log << value << '\n';
  }
  ++s.HeaderRow;
}

void ShowLabelled(std::string_view label) {
  ShowRow(label, 18, gedcom::ValueOf(Line()));
  Line().clear();
}

// Lines below an ADDR, NOTE or COMM line: those of a deeper level, their CONT
// lines shown at `column`.
void ShowContinuations(int level, int column, size_t width) {
  ReadGedcomLine();
  while (!Line().empty() && gedcom::LevelOf(Line()) >= level) {
    if (gedcom::TagAt3(Line(), "CONT"))
      ShowRow("", column, gedcom::ValueOf(Line()).substr(0, width));
    ReadGedcomLine();
  }
}

void ShowSource() {
  ImportState& s = Import();
  const std::string value = gedcom::ValueOf(Line());
  if (gedcom::Contains(value, "Kinstead")) s.ProductFile = true;
  if (gedcom::StartsWith(value, "KSDF")) s.KsdfFile = true;
  ShowLabelled("Created by");
  ReadGedcomLine();
  if (gedcom::TagAt3(Line(), "VERS")) {
    ShowRow("", 18, "version " + gedcom::ValueOf(Line()));
    Line().clear();
  }
}

void ShowChecks() {
  if (gedcom::TagAt3(Line(), "SOUR")) ShowSource();
  if (gedcom::TagAt3(Line(), "FILE")) ShowLabelled("Filename");
  if (gedcom::TagAt3(Line(), "CHAR")) ShowLabelled("Char set");
  if (gedcom::TagAt3(Line(), "DEST")) ShowLabelled("Destination");
  if (gedcom::TagAt3(Line(), "GEDC")) {
    ReadGedcomLine();
    if (gedcom::TagAt3(Line(), "VERS")) {
      ShowRow("Utilizes", 18, ": Gedcom version " + gedcom::ValueOf(Line()));
      Line().clear();
    }
  }
  if (gedcom::TagAt3(Line(), "DATE")) ShowLabelled("Filedate");
  if (gedcom::TagAt3(Line(), "TIME")) ShowLabelled("Filetime");
  if (gedcom::TagAt3(Line(), "NAME")) ShowLabelled("Submitter");
  if (gedcom::TagAt3(Line(), "ADDR")) {
    const int level = gedcom::LevelOf(Line()) + 1;
    ShowLabelled("Address");
    ShowContinuations(level, 18, 62);
  }
  if (gedcom::TagAt3(Line(), "PHON")) ShowLabelled("Phone");
  if (gedcom::TagAt3(Line(), "NOTE") || gedcom::TagAt3(Line(), "COMM")) {
    const int level = gedcom::LevelOf(Line()) + 1;
    ShowRow("", 3, "Notes:");
    ShowRow("", 3, gedcom::ValueOf(Line()).substr(0, 76));
    ShowContinuations(level, 3, 76);
  }
}

}  // namespace

void ShowHeaderInfo() {
  ImportState& s = Import();
  if (s.HeaderRow == kFirstRow) ClearHeaderArea();
  do {
    ReadGedcomLine();
    ShowChecks();
  } while (!gedcom::StartsWith(Line(), "0 ") && !AtEndOfFile());
}

}  // namespace ksged
