/*
 * Puts the yes/no questions of an export on the screen and stores the replies in the options that
 * ExportState() shares with the rest of the run. AskAncestralFile comes first, since its answer
 * decides which question follows: AskIncludeNotes for a submission, AskExportOptions otherwise. On
 * the options screen one field number from 1 to 16 selects the option pointer, the question text
 * and the help window, so these three have to stay in step. Both follow-up questions end by
 * clearing their rows and drawing the progress line, before any records are written.
 */
#include "ksged/export_questions.h"

#include <vector>

#include "config/config_state.h"
#include "config/palette.h"
#include "ksged/export_options.h"
#include "ksged/export_output.h"
#include "platform/key_codes.h"
#include "text/text_utils.h"
#include "tui/form_engine.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

namespace ksged {
namespace {

constexpr int kNoFrame = 0;
constexpr int kSingleLine = 1;
constexpr int kAnswerColumn = 55;
constexpr int kFirstQuestionRow = 5;
constexpr std::string_view kYesNoFooter = "Enter the letter Y or the letter N";

void WriteLines(int column, int firstRow, const std::vector<std::string_view>& lines) {
  const config::PaletteState& p = config::Palette();
  int row = firstRow;
  // One row per entry with no wrapping or clipping here, so the caller has to leave enough free
  // rows: eight lines from row 10 end on row 17, above the question on row 19.
  for (std::string_view line : lines) tui::WriteText(column, row++, p.LightGray, p.Blue, line);
}

// ---- Help windows of the options screen ----

struct HelpWindow {
  // Both rows belong to the window: the title is written over top and the key prompt over bottom.
  // The text has the rows between, so bottom is top + lines + 1; six lines under top 9 fill rows
  // 10 to 15 and bottom is 16. A changed text needs its rows changed too.
  int top, bottom;
  std::string_view title;
  std::vector<std::string_view> lines;
  bool hideCursor = false;
};

// Picks the window by field number. The windows are static, built on the first call, so the
// returned reference and the title taken from it by OptionHelpTitle stay valid after the call.
const HelpWindow& HelpOf(int field) {
  static const HelpWindow kForeign = {
      9,
      16,
      " Replace Foreign Characters ",
      {"Kinstead allows you to use foreign or accented characters in your",
       "information.  Many other genealogy programs do not allow this.  Gedcom",
       "standards state that these characters should not be put inside Gedcom files.",
       "In this program the decision is left to you.  If you answer Yes, accented",
       "characters will be replaced with their unaccented counterparts.  Any",
       "characters that cannot be converted will be replaced with an asterisk (*)."}};
  static const HelpWindow kUnique = {
      9,
      16,
      " Export Kinstead Unique Data ",
      {"Some information that is in your database is unique to Kinstead.",
       "Meaning, only Kinstead understands it and can use it.  Examples of",
       "this are Date Codes and Place Codes.  This information can be included in",
       "the Gedcom file, but only Kinstead can import and use it.  If you",
       "know that this Gedcom file will be used by a Kinstead user, say Yes.",
       "If you know for certain that it will not, it is best to say No."}};
  static const HelpWindow kOther = {
      11,
      15,
      " Export Other Information ",
      {"This information is found in the Other Information Menu of Person Records.",
       "The option of exporting this data is given to help maintain compatibility",
       "with other genealogy programs that might not store this type of data."},
      true};
  static const HelpWindow kExternal = {
      10,
      15,
      " Exporting External Notes ",
      {"External note files that are saved as ASCII text can be included in the",
       "gedcom file.  \"ASCII text\" means that the file contains only the information",
       "that you typed in and not any formatting characters and/or printer codes that",
       "most word processors imbed in their files."}};
  static const HelpWindow kCombine = {
      10,
      16,
      " Combine Notes ",
      {"This option only takes effect if you export notes.  If you answer No to",
       "combining notes AND Yes to exporting unique Kinstead data, information will",
       "be added to the gedcom file that will enable Kinstead to import the",
       "notes into their original locations.  Otherwise, internal and external notes",
       "will be combined inside the gedcom file."}};
  static const HelpWindow kStrip = {
      10,
      15,
      " Strip Blank Lines ",
      {"This option only takes effect if you export notes.  Some other genealogy",
       "programs (PAF) have trouble importing gedcom files that have blank lines",
       "inside their notes.  You may leave these blank lines out of the Gedcom file",
       "if you decide to export notes."}};
  switch (field) {
    case 1:
      return kForeign;
    case 2:
      return kUnique;
    case 14:
      return kExternal;
    case 15:
      return kCombine;
    case 16:
      return kStrip;
    // Fields 3 to 13 share this window, and so does a number outside 1 to 16, so a caller gets a
    // usable window for any value.
    default:
      return kOther;
  }
}

void ShowOptionHelp(int field) {
  const HelpWindow& help = HelpOf(field);
  const config::PaletteState& p = config::Palette();
  // The popup object has to live until the key has been read, so it is a local of the whole
  // function and goes when the function returns.
  tui::PopupGuard popup(1, help.top, 80, help.bottom, p.White, p.Red, kSingleLine);
  if (help.hideCursor) tui::CursorHidden();
  tui::WriteText(3, help.top, p.Black, p.LightGray, help.title);
  int row = help.top + 1;
  for (std::string_view line : help.lines) tui::WriteText(3, row++, p.LightGray, p.Red, line);
  tui::WriteCentered(1, 80, help.bottom, p.Black, p.LightGray, " press any key ");
  tui::GetKey();
}

// The options bound to the fields of the options screen, in screen order.
std::array<bool*, kOptionQuestions> OptionFields(ExportOptions& o) {
  // The position is the contract: entry f - 1 belongs to field f, in the same order as the
  // questions of OptionQuestion and the cases of HelpOf. Moving one entry alone would let a field
  // change a different option from the one its text names.
  return {&o.ReplaceForeignChars, &o.ExportUniqueData,    &o.ExportEvent1,     &o.ExportEvent2,
          &o.ExportCensus,        &o.ExportAddress,       &o.ExportNameChange, &o.ExportImmigration,
          &o.ExportPassengerList, &o.ExportSsn,           &o.ExportSource,     &o.ExportMisc,
          &o.ExportInternalNotes, &o.ExportExternalNotes, &o.CombineNotes,     &o.StripBlankLines};
}

void FinishQuestions(int top, int bottom) {
  ClearArea(2, top, 79, bottom);
  DrawProgressLine();
}

}  // namespace

void ShowFooterText(std::string_view text) {
  const config::PaletteState& p = config::Palette();
  tui::FillRect(3, 24, 78, 24, p.FooterBarFg, p.FooterBarBg);
  tui::WriteText(4, 24, p.FooterBarFg, p.FooterBarBg, text);
}

void ClearArea(int x1, int y1, int x2, int y2) {
  const config::PaletteState& p = config::Palette();
  // Foreground and background are the same blue, so whatever the fill draws leaves a plain area.
  tui::FillRect(x1, y1, x2, y2, p.Blue, p.Blue);
}

void UseExportFormColours() {
  const config::PaletteState& p = config::Palette();
  tui::FormColours(p.FormFg, p.FormBg, p.ValueFg, p.ValueBg, p.PromptFg, p.PromptBg);
}

void AskAncestralFile() {
  ExportOptionsState& state = ExportState();
  ShowFooterText(kYesNoFooter);
  // Reset before asking, so that a Yes from an earlier run in the same session does not linger
  // while the question is open.
  state.AncestralFileSubmission = false;
  WriteLines(3, 10,
             {"Ancestral File is a large genealogical database that is maintained by the,",
              "Church of Jesus Christ of Latter Day Saints.  They accept genealogy",
              "information from individuals in Gedcom format for inclusion in their",
              "database.  The gedcom file must follow certain guidelines.  It is highly",
              "recommended that you first contact them for information about how your data",
              "should be checked for accuracy and completeness before submitting it.  If",
              "you intend to submit this Gedcom file for inclusion in the Ancestral File,",
              "you should answer Yes."});
  bool answer = false;
  tui::AskYesNo(answer, 3, 19, kNoFrame, "Is this an Ancestral File submission? ");
  state.AncestralFileSubmission = answer;
  // A Yes overwrites the shared options themselves, and a No leaves them as they were.
  // ExportExternalNotes is not among the forced ones, because AskIncludeNotes puts that choice to
  // the user later in the run.
  if (answer) {
    ExportOptions& o = state.Options;
    o.ReplaceForeignChars = true;
    o.ExportUniqueData = false;
    o.StripBlankLines = true;
    o.CombineNotes = true;
    o.ExportInternalNotes = true;
    for (bool* category : {&o.ExportEvent1, &o.ExportEvent2, &o.ExportCensus, &o.ExportNameChange,
                           &o.ExportAddress, &o.ExportImmigration, &o.ExportPassengerList,
                           &o.ExportSsn, &o.ExportSource, &o.ExportMisc})
      *category = true;
  }
  // Rows 5 to 20 cover the text (10 to 17) and the question (19). The progress line is not drawn
  // yet, since another question follows.
  ClearArea(2, 5, 79, 20);
}

void AskIncludeNotes() {
  ExportOptions& o = ExportState().Options;
  ShowFooterText(kYesNoFooter);
  WriteLines(3, 10,
             {"Note files that are saved as ASCII text can be included in the gedcom file.",
              "ASCII text means that the file contains only the information that you typed",
              "in and not any formatting characters and/or printer codes that most word",
              "processors put into their files."});
  // The current option is the preset answer, so accepting it unchanged keeps the earlier choice.
  bool answer = o.ExportExternalNotes;
  tui::AskYesNo(answer, 3, 15, kNoFrame, "Include notes in the submission? ");
  o.ExportExternalNotes = answer;
  FinishQuestions(5, 20);
}

std::string OptionQuestion(int field) {
  // Entries 3 and 4 are placeholders that keep the index at field - 1; their texts are built below
  // from the event names in the database settings.
  static constexpr std::array<std::string_view, kOptionQuestions> kQuestions = {
      "Should foreign characters be stripped out?",
      "Export data that is unique to Kinstead?",
      "",
      "",
      "Export Census information?",
      "Export Last Known Address information?",
      "Export Name Change information?",
      "Export Immigration information?",
      "Export Passenger List information?",
      "Export Social Security Number information?",
      "Export Source information?",
      "Export Miscelaneous information?",
      "Export internal notes? (from the Alt-O menu)",
      "Export external notes? (must be saved as ASCII)",
      "If BOTH types of notes are exported, combine them?",
      "IF notes are exported, strip blank lines?",
  };
  const config::DatabaseSettings& s = config::Configuration().Settings;
  if (field == 3) return "Export " + s.Event1Name + " information?";
  if (field == 4) return "Export " + s.Event2Name + " information?";
  // This test has to come before the table is indexed: field 0 would read entry -1 and field 17
  // would read past the end. Both give an empty text instead.
  if (field < 1 || field > kOptionQuestions) return {};
  return std::string(kQuestions[field - 1]);
}

std::string_view OptionHelpTitle(int field) {
  return HelpOf(field).title;
}

void AskExportOptions() {
  const config::PaletteState& p = config::Palette();
  ShowFooterText("F1=Help   Press F10 when you are done adjusting these settings.");
  // These pointers lead into the shared options, so the form works on the live values and nothing
  // has to be copied back after it ends.
  const std::array<bool*, kOptionQuestions> options = OptionFields(ExportState().Options);
  tui::FormFields(kOptionQuestions);
  for (int f = 1; f <= kOptionQuestions; ++f) {
    const int row = kFirstQuestionRow + f - 1;
    tui::WriteText(3, row, p.LightGray, p.Blue, OptionQuestion(f));
    // The fields form a ring: field 1 goes back to 16 and field 16 goes on to 1. The same two
    // neighbours are passed twice, once for each pair of directions.
    const int before = f == 1 ? kOptionQuestions : f - 1;
    const int after = f == kOptionQuestions ? 1 : f + 1;
    tui::FieldPlace(f, before, after, before, after, kAnswerColumn, row);
    tui::FieldYesNo(f, *options[f - 1]);
  }
  UseExportFormColours();
  tui::FormEscAllowed(false);
  // The hook captures nothing and works from the field number it is given, which must be the 1 to
  // 16 numbering that HelpOf expects. Keys other than F1 pass through unchanged.
  tui::FormKeyHook([](uint8_t& key, int& field, int& /*action*/) {
    if (key != keys::kF1) return;
    ShowOptionHelp(field);
    // F1 has been dealt with here, so its code is not left for the form to act on.
    key = 0;
  });
  tui::FormDraw();
  tui::FormRun(1);
  tui::FormFree();
  FinishQuestions(4, 23);
}

}  // namespace ksged
