/*
 * Writes what surrounds the records of an export: the header lines, an optional submitter record,
 * and the trailer that also closes the file. The submitter values start from the configuration,
 * pass through an on-screen form that edits them, and are written only if the form was accepted.
 * The header takes the output name and the submission kind from the shared export state, so both
 * must be set before it is written.
 */
#include "ksged/export_header.h"

#include "config/config_state.h"
#include "config/palette.h"
#include "ksged/export_options.h"
#include "ksged/export_output.h"
#include "ksged/export_questions.h"
#include "platform/key_codes.h"
#include "text/text_utils.h"
#include "tui/form_engine.h"
#include "tui/screen.h"

namespace ksged {
namespace {

constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// The name and phone widths both cut the configured texts and size the form's fields, so that a
// preset fits its field.
constexpr size_t kNameWidth = 32;
constexpr size_t kPhoneWidth = 17;
constexpr size_t kNoteWidth = 66;
constexpr int kSubmitterFields = 8;
constexpr int kFieldColumn = 13;
constexpr int kSingleLine = 1;

void WriteDirectIfNotEmpty(std::string_view prefix, const std::string& text) {
  if (!text.empty()) WriteDirectLine(std::string(prefix) + text);
}

void DrawSubmitterScreen(bool ancestralFile) {
  const config::PaletteState& p = config::Palette();
  tui::WriteText(3, 5, p.Yellow, p.Blue, "SUBMITTER INFORMATION");
  tui::DrawHLine(25, 78, 5, p.Yellow, p.Blue, kSingleLine);
  tui::WriteText(3, 7, p.LightGray, p.Blue,
                 "The submitter information lets others know who created the gedcom file.  If");
  tui::WriteText(3, 8, p.LightGray, p.Blue,
                 "this is an Ancestral File submission, this information is required.");
  tui::WriteText(3, 10, p.LightGray, p.Blue, "Name    :");
  tui::WriteText(3, 11, p.LightGray, p.Blue, "Address :");
  tui::WriteText(3, 14, p.LightGray, p.Blue, "Phone   :");
  tui::WriteText(3, 15, p.LightGray, p.Blue, "Notes   :");
  ShowFooterText(ancestralFile ? "Press F10 when you are done entering this information"
                               : "Press F10 to write submitter info or ESC to exclude from file.");
  if (ancestralFile)
    for (int row = 10; row <= 12; ++row)
      tui::WriteText(48, row, p.Yellow, p.Blue, "(this line is mandatory)");
}

void DefineSubmitterForm(SubmitterValues& s, bool ancestralFile) {
  tui::FormFields(kSubmitterFields);
  // The fields form a ring: before field 1 comes 8, after 8 comes 1. Field f stands on row 9 + f,
  // so the address fills rows 11 to 13, the phone row 14 and the notes 15 to 17, matching the
  // labels drawn by DrawSubmitterScreen.
  for (int f = 1; f <= kSubmitterFields; ++f) {
    const int before = f == 1 ? kSubmitterFields : f - 1;
    const int after = f == kSubmitterFields ? 1 : f + 1;
    tui::FieldPlace(f, before, after, before, after, kFieldColumn, 9 + f);
  }
  const std::string name(kNameWidth, '*');
  tui::FieldText(1, s.Name, name);
  for (int k = 0; k < 3; ++k) tui::FieldText(2 + k, s.Address[k], name);
  tui::FieldText(5, s.Phone, std::string(kPhoneWidth, '*'));
  for (int k = 0; k < 3; ++k) tui::FieldText(6 + k, s.Note[k], std::string(kNoteWidth, '*'));
  UseExportFormColours();
  tui::FormEscAllowed(!ancestralFile);
}

// Runs the form once; true when it ended with F10.
bool RunSubmitterForm(SubmitterValues& s, bool ancestralFile) {
  // FormFree ends each run, so the form is defined anew every time; what was typed stays in s, and
  // a repeated run starts from it.
  DefineSubmitterForm(s, ancestralFile);
  tui::FormDraw();
  tui::FormRun(1);
  tui::FormFree();
  return tui::FormLastKey() != keys::kEsc;
}

}  // namespace

SubmitterValues SubmitterFromConfiguration() {
  const config::ConfigRecord& c = config::Configuration().Config;
  SubmitterValues s;
  s.Name = text::LeftPart(c.UserName, kNameWidth);
  for (int k = 0; k < 3; ++k) s.Address[k] = text::LeftPart(c.UserAddress[k], kNameWidth);
  s.Phone = text::LeftPart(c.UserPhone, kPhoneWidth);
  return s;
}

std::string HeaderFileName(std::string_view name) {
  // C:\GED\OUT.GED loses C: first, then the leading backslash, then GED and its backslash, leaving
  // OUT.GED. A forward slash is not treated as a separator.
  if (const size_t colon = name.find(':'); colon != std::string_view::npos)
    name.remove_prefix(colon + 1);
  for (size_t slash = name.find('\\'); slash != std::string_view::npos; slash = name.find('\\'))
    name.remove_prefix(slash + 1);
  return std::string(name);
}

std::string HeaderDate(const platform::Date& date) {
  // A month outside 1 to 12 becomes an empty text instead of an index beyond the table; month 3
  // takes entry 2, Mar.
  const std::string_view month =
      date.month >= 1 && date.month <= 12 ? kMonths[date.month - 1] : std::string_view();
  return std::to_string(date.day) + " " + std::string(month) + " " + std::to_string(date.year);
}

void WriteHeader() {
  WriteDirectLine("0 HEAD");
  WriteDirectLine("1 SOUR Kinstead");
  WriteDirectLine("2 VERS " + std::string(kGedcomVersionText));
  WriteDirectLine(ExportState().AncestralFileSubmission ? "1 DEST ANSTFILE" : "1 DEST PAF");
  WriteDirectLine("1 CHAR IBMPC");
  WriteDirectLine("1 FILE " + HeaderFileName(GedcomExport().outputName));
  WriteDirectLine("1 DATE " + HeaderDate(platform::Today()));
}

void WriteSubmitterRecord(const SubmitterValues& s) {
  WriteDirectLine("0 @S1@ SUBM");
  WriteDirectIfNotEmpty("1 NAME ", s.Name);
  // The CONT lines continue the line above them, so without a first address line the others are
  // left out too; the notes follow the same rule.
  if (!s.Address[0].empty()) {
    WriteDirectLine("1 ADDR " + s.Address[0]);
    WriteDirectIfNotEmpty("2 CONT ", s.Address[1]);
    WriteDirectIfNotEmpty("2 CONT ", s.Address[2]);
  }
  WriteDirectIfNotEmpty("1 PHON ", s.Phone);
  if (!s.Note[0].empty()) {
    WriteDirectLine("1 COMM " + s.Note[0]);
    WriteDirectIfNotEmpty("2 CONT ", s.Note[1]);
    WriteDirectIfNotEmpty("2 CONT ", s.Note[2]);
  }
}

bool AskSubmitter() {
  const bool ancestralFile = ExportState().AncestralFileSubmission;
  SubmitterValues s = SubmitterFromConfiguration();
  DrawSubmitterScreen(ancestralFile);
  bool accepted = RunSubmitterForm(s, ancestralFile);
  // A submission repeats the form until the three lines marked as mandatory are filled; the result
  // of the last run is the one that counts.
  while (ancestralFile && (s.Name.empty() || s.Address[0].empty() || s.Address[1].empty()))
    accepted = RunSubmitterForm(s, ancestralFile);
  ClearArea(3, 5, 79, 23);
  if (!accepted) return false;
  WriteSubmitterRecord(s);
  return true;
}

void WriteTrailer() {
  // The file must stay open until this last line is written.
  WriteGedcomLine("0 TRLR");
  CloseExportFile();
}

}  // namespace ksged
