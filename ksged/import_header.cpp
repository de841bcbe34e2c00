/*
 * Shows the lines of a header or submitter record as rows on a full-screen page, and copies them
 * to a log when the run is not interactive. One loop reads a line, runs it through a chain of tag
 * tests and stops at the next level-0 line or the end of the file. Line, reader and row counter
 * belong to the caller and are reached through pointers and callbacks, so a second record goes on
 * below the first.
 */
#include "ksged/import_header.h"

#include <ostream>
#include <string>
#include <string_view>

#include "config/palette.h"
#include "gedcom/line_reader.h"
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

void WriteFooter(std::string_view text) {
  const config::PaletteState& p = config::Palette();
  tui::FillRect(4, kFooterRow, 77, kFooterRow, p.FooterBarFg, p.FooterBarBg);
  tui::WriteText(4, kFooterRow, p.FooterBarFg, p.FooterBarBg, text);
}

// One HEAD or SUBM record on its way to the screen.
class HeaderDisplay {
 public:
  explicit HeaderDisplay(const HeaderLines& lines) : in_(lines) {}

  void Run() {
    if (*in_.headerRow == kFirstRow) ClearHeaderArea();
    // Reads before testing, because the record's own opening line also starts with "0 " and would
    // end the loop at once.
    do {
      in_.readLine();
      ShowChecks();
    } while (!gedcom::StartsWith(Line(), "0 ") && !in_.atEnd());
  }

 private:
  std::string& Line() const { return *in_.line; }
  bool Tag(std::string_view x) const { return gedcom::TagAt3(Line(), x); }
  std::string Value() const { return gedcom::ValueOf(Line()); }
  int Level() const { return gedcom::LevelOf(Line()); }
  // Empties the caller's line without reading another, so the remaining tag tests of the pass find
  // nothing to match.
  void Consume() const { Line().clear(); }

  void ClearHeaderArea() const {
    const config::PaletteState& p = config::Palette();
    tui::FillRect(2, kFirstRow, 79, kLastRow, p.LightGray, p.Blue);
    tui::WriteText(3, kFirstRow, p.White, p.Blue, kTitle);
    *in_.headerRow = kFirstRow + 1;
  }

  // Made before each row: a full page waits for a key first.
  void PageBreak() const {
    // Rows 6 to 19 hold values, 14 to a page; with the counter at 20 the next row clears the page
    // and starts again at 6.
    if (*in_.headerRow < kLastRow) return;
    if (in_.interactive) {
      WriteFooter("There is more header/submitter information.  Press a key to continue.");
      tui::GetKey();
      WriteFooter("Working, please wait...");
    }
    ClearHeaderArea();
  }

  void ShowRow(std::string_view label, int column, std::string_view value) const {
    PageBreak();
    const config::PaletteState& p = config::Palette();
    int& row = *in_.headerRow;
    if (!label.empty())
      tui::WriteText(2, row, p.LightGray, p.Blue, text::JustifyRight(std::string(label) + ":", 15));
    // At column 18 this keeps 63 characters, filling columns 18 to 80; the log below gets the
    // value as passed in.
    tui::WriteText(column, row, p.Yellow, p.Blue, value.substr(0, 80 - column + 1));
    if (!in_.interactive && in_.log) {
      if (!label.empty()) *in_.log << label << ": ";
      *in_.log << value << '\n';
    }
    ++row;
  }

  void ShowLabelled(std::string_view label) const {
    ShowRow(label, 18, Value());
    Consume();
  }

  // Lines below an ADDR, NOTE or COMM line: those of a deeper level, their
  // CONT lines shown at `column`.
  void ShowContinuations(int level, int column, size_t width) const {
    // Replaces the heading line first. The loop then stops on an empty or shallower line and
    // leaves it in place for the caller's later tests.
    in_.readLine();
    while (!Line().empty() && Level() >= level) {
      if (Tag("CONT")) ShowRow("", column, Value().substr(0, width));
      in_.readLine();
    }
  }

  void ShowSource() const {
    const std::string value = Value();
    if (in_.productFile && gedcom::Contains(value, "Kinstead")) *in_.productFile = true;
    if (in_.ksdfFile && gedcom::StartsWith(value, "KSDF")) *in_.ksdfFile = true;
    ShowLabelled("Created by");
    // If this line is not VERS it stays current, and the tests after SOUR in the same pass still
    // see it.
    in_.readLine();
    if (Tag("VERS")) {
      ShowRow("", 18, "version " + Value());
      Consume();
    }
  }

  void ShowChecks() const {
    if (Tag("SOUR")) ShowSource();
    if (Tag("FILE")) ShowLabelled("Filename");
    if (Tag("CHAR")) ShowLabelled("Char set");
    if (Tag("DEST")) ShowLabelled("Destination");
    if (Tag("GEDC")) {
      in_.readLine();
      if (Tag("VERS")) {
        ShowRow("Utilizes", 18, ": Gedcom version " + Value());
        Consume();
      }
    }
    if (Tag("DATE")) ShowLabelled("Filedate");
    if (Tag("TIME")) ShowLabelled("Filetime");
    if (Tag("NAME")) ShowLabelled("Submitter");
    if (Tag("ADDR")) {
      // Must be taken before ShowLabelled clears the line. For "1 ADDR" it is 2, so a following "1
      // PHON" ends the address and is picked up by the PHON test below.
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

  // Held by reference, so the caller's HeaderLines must outlive the display.
  const HeaderLines& in_;
};

}  // namespace

void ShowHeaderInfo(const HeaderLines& lines) {
  HeaderDisplay(lines).Run();
}

void ShowHeaderInfo() {
  ImportState& s = Import();
  HeaderLines lines;
  lines.line = &s.CurrentLine;
  lines.readLine = [] { ReadGedcomLine(); };
  lines.atEnd = [] { return AtEndOfFile(); };
  lines.headerRow = &s.HeaderRow;
  lines.interactive = s.interactive;
  lines.log = s.log;
  lines.productFile = &s.ProductFile;
  lines.ksdfFile = &s.KsdfFile;
  ShowHeaderInfo(lines);
}

}  // namespace ksged
