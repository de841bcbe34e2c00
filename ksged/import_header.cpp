#include "ksged/import_header.h"

#include <ostream>
#include <string>
#include <string_view>

#include "config/palette.h"
#include "ksged/import_line.h"
#include "ksged/import_state.h"
#include "text/text_utils.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

namespace ksged {
namespace {

constexpr int kFirstRow = 5;
constexpr int kLastRow = 20;
constexpr int kFooterRow = 24;
constexpr std::string_view kTitle = "This information was found in the gedcom file:";

using namespace import_line;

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
                   text::JustifyRight(std::string(label) + ":", 15));
  tui::WriteText(column, s.HeaderRow, p.Yellow, p.Blue, value.substr(0, 80 - column + 1));
  if (!s.interactive && s.log) {
    if (!label.empty()) *s.log << label << ": ";
    *s.log << value << '\n';
  }
  ++s.HeaderRow;
}

void ShowLabelled(std::string_view label) {
  ShowRow(label, 18, Value());
  Consume();
}

// Lines below an ADDR, NOTE or COMM line: those of a deeper level, their CONT
// lines shown at `column`.
void ShowContinuations(int level, int column, size_t width) {
  ReadGedcomLine();
  while (!Line().empty() && Level() >= level) {
    if (Tag("CONT")) ShowRow("", column, Value().substr(0, width));
    ReadGedcomLine();
  }
}

void ShowSource() {
  ImportState& s = Import();
  const std::string value = Value();
  if (gedcom::Contains(value, "Kinstead")) s.ProductFile = true;
  if (gedcom::StartsWith(value, "KSDF")) s.KsdfFile = true;
  ShowLabelled("Created by");
  ReadGedcomLine();
  if (Tag("VERS")) {
    ShowRow("", 18, "version " + Value());
    Consume();
  }
}

void ShowChecks() {
  if (Tag("SOUR")) ShowSource();
  if (Tag("FILE")) ShowLabelled("Filename");
  if (Tag("CHAR")) ShowLabelled("Char set");
  if (Tag("DEST")) ShowLabelled("Destination");
  if (Tag("GEDC")) {
    ReadGedcomLine();
    if (Tag("VERS")) {
      ShowRow("Utilizes", 18, ": Gedcom version " + Value());
      Consume();
    }
  }
  if (Tag("DATE")) ShowLabelled("Filedate");
  if (Tag("TIME")) ShowLabelled("Filetime");
  if (Tag("NAME")) ShowLabelled("Submitter");
  if (Tag("ADDR")) {
    const int level = Level() + 1;
    ShowLabelled("Address");
    ShowContinuations(level, 18, 62);
  }
  if (Tag("PHON")) ShowLabelled("Phone");
  if (Tag("NOTE") || Tag("COMM")) {
    const int level = Level() + 1;
    ShowRow("", 3, "Notes:");
    ShowRow("", 3, Value().substr(0, 76));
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
  } while (!Starts("0 ") && !AtEndOfFile());
}

}  // namespace ksged
