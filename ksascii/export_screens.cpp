/*
 * Carries out the dialogue around an ASCII export: the questions come first, then an ExportWriter
 * is opened on the chosen name, handed to one of the export functions and closed before "Done!"
 * appears. The whole-file screen begins with an explanation, while the single-record exports are
 * callbacks that a selection screen calls with a record number. ESC at the file name or at the
 * delimiter returns before the writer is made. The delimiter is kept in the caller's
 * ExportSession, so one answer is the starting value of the next export. Record numbers and the
 * bar reach the screen through the callbacks in ExportProgress.
 */
#include "ksascii/export_screens.h"

#include <array>
#include <string>
#include <string_view>

#include "config/palette.h"
#include "ksascii/ancestors.h"
#include "ksascii/export_questions.h"
#include "ksascii/progress_bar.h"
#include "platform/key_codes.h"
#include "screens/screen_frame.h"
#include "store/file_set.h"
#include "text/text_utils.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

namespace ksascii {
namespace {

// Both the preset of the question and the value that stays when no number is given.
constexpr int kDefaultGenerations = 4;

// Text and background get the same blue, so whatever stood in the rectangle disappears. The
// arguments are column, row, column, row.
void Blank(int x1, int y1, int x2, int y2) {
  const config::PaletteState& p = config::Palette();
  tui::FillRect(x1, y1, x2, y2, p.Blue, p.Blue);
}

// The footer row from column 4 to 77 blanked, `text` at column 4.
void ShowFooter(std::string_view text, bool blink = false) {
  const config::PaletteState& p = config::Palette();
  tui::FillRect(4, 24, 77, 24, p.FooterBarFg, p.FooterBarBg);
  // Blinking travels inside the foreground value. Adding the bit works as long as the palette
  // colour does not carry it already.
  tui::WriteText(4, 24, p.FooterBarFg + (blink ? tui::kBlinkBit : 0), p.FooterBarBg, text);
}

// "Exporting record #" on row 14 and each record's number after it.
ExportProgress RecordNumberProgress() {
  const config::PaletteState& p = config::Palette();
  tui::WriteText(3, 14, p.LightGray, p.Blue, "Exporting record #");
  // The callback captures nothing and fetches the palette when it is called, so the returned
  // object does not depend on this function's locals. The caller may fill in `advanced`, which
  // starts empty.
  return {.exporting =
              [](uint16_t record) {
                const config::PaletteState& palette = config::Palette();
                // Five columns hold the largest uint16_t, 65535. The padding wipes the digits of a
                // longer number before it: 12 written over 345 would otherwise read 125.
                tui::WriteText(22, 14, palette.White, palette.Blue,
                               text::JustifyLeft(std::to_string(record), 5));
              },
          .advanced = {}};
}

// The views point at string literals, which last for the whole run, so nothing here has to own the
// text.
struct WholeFileTexts {
  std::string_view title;
  std::array<std::string_view, 5> explanation;
};

const WholeFileTexts& TextsOf(ExportKind kind) {
  static const WholeFileTexts persons = {
      "Export Person Database",
      {"This option will export all person records and its related files to one",
       "ASCII text file.  You will be asked for the name of the text file that you",
       "wish to create and will be givin a choice of delimiters to use.  You must",
       "refer to this program's documentation (KSASCII.DOC) for the structure of",
       "the text file that will be created.  Press F10 to begin or ESC to exit."}};
  static const WholeFileTexts families = {
      "Export Family Database",
      {"This option will export all family records data to one ASCII text file.",
       "You will be asked for the name of the text file that you wish to create and",
       "will be given a choice of delimiters to use.  You must refer to this",
       "program's documentation (KSASCII.DOC) for the structure of the text file",
       "that will be created.  Press F10 to begin or ESC to exit."}};
  // Every kind other than Persons gets the family texts, so a further ExportKind would need its
  // own case here. The returned reference stays valid because both texts are static.
  return kind == ExportKind::Persons ? persons : families;
}

// The explanation until F10 (true) or ESC (false).
bool ExplainWholeFileExport(ExportKind kind) {
  const config::PaletteState& p = config::Palette();
  const WholeFileTexts& texts = TextsOf(kind);
  screens::DrawScreenFrame(p, store::Store().settings.NeedsReindex, texts.title,
                           "F10=Export Data   ESC=Exit");
  int row = 6;
  for (std::string_view line : texts.explanation)
    tui::WriteText(3, row++, p.LightGray, p.Blue, line);
  tui::CursorHidden();
  for (;;) {
    const uint8_t key = tui::GetKey();
    // A typed character can have the same code as a function key, so it has to be dropped before
    // the comparisons below.
    if (tui::TypedHighCharacter()) continue;
    if (key == keys::kEsc) return false;
    if (key == keys::kF10) return true;
  }
}

// The && skips the delimiter box when the name question ended with ESC. The delimiter goes
// straight into the session, so it stays chosen for later exports too.
bool AskQuestions(std::string& name, ExportSession& session) {
  return AskOutputFileName(name) && AskDelimiter(session.delimiter);
}

// The ancestors questions: the generations (preset 4; ESC or an emptied
// number keeps it) and the empty records (preset no), with the bound of
// the generations said beside them.
void AskAncestorsQuestions(int& generations, bool& emptyRecords) {
  const config::PaletteState& p = config::Palette();
  // Both results get their presets before anything is asked, so they are valid however the
  // questions end.
  generations = kDefaultGenerations;
  emptyRecords = false;
  tui::WriteText(3, 11, p.LightGray, p.Blue,
                 "(at most 16 generations: 0 and numbers above 16 export 16)");
  // The answer is typed into a copy, and the caller's value changes only after the test below.
  int typed = generations;
  // A digit typed replaces the preset rather than being added to it.
  tui::LineEditorOptions& options = tui::LineEditor().options;
  // The editor's options are shared with other questions, so the old setting is kept here and put
  // back right after the number is read.
  const bool clearOnFirstKey = options.clearOnFirstKey;
  options.clearOnFirstKey = true;
  tui::AskNumber(typed, 0, 0, 3, 10, 0, "Export how many generations? ", 2);
  options.clearOnFirstKey = clearOnFirstKey;
  // LastKey and LeftEmpty tell about the question just asked, so this test has to come before the
  // yes/no question.
  if (tui::LastKey() != keys::kEsc && !tui::LeftEmpty()) generations = typed;
  tui::AskYesNo(emptyRecords, 3, 12, 0, "Export empty records for missing persons? ");
  // True when the bound changes the number: by the text on row 11, 0 or 20 becomes 16. The notice
  // replaces that text, and padding to 60 covers its 58 characters. `generations` itself stays as
  // typed.
  if (BoundedGenerations(generations) != generations)
    tui::WriteText(3, 11, p.Yellow, p.Blue, text::JustifyLeft("Generations exported: 16", 60));
}

// The footer popup with the blinking "Done!" until a key.
void ShowDoneOnFooterPopup() {
  const config::PaletteState& p = config::Palette();
  // The guard has to stay in scope until GetKey returns, so that the popup stands while the
  // program waits.
  tui::PopupGuard popup(4, 24, 77, 24, p.FooterBarFg, p.FooterBarBg, 0);
  tui::WriteText(4, 24, p.FooterBarFg + tui::kBlinkBit, p.FooterBarBg, "Done!  Press any key.");
  tui::GetKey();
}

// The whole screen saved while an action of a selection screen runs.
class SavedScreen {
 public:
  // The constructor copies the cells and the destructor writes them back, so every way out of the
  // owning function restores the screen, an early return after ESC included.
  SavedScreen() : cells_(tui::SaveRect(1, 1, 80, 25)) {}
  ~SavedScreen() { tui::RestoreRect(1, 1, 80, 25, cells_); }
  // A copy would write the same old cells back a second time, over whatever was drawn in between.
  SavedScreen(const SavedScreen&) = delete;
  SavedScreen& operator=(const SavedScreen&) = delete;

 private:
  std::vector<tui::Cell> cells_;
};

}  // namespace

void ExportWholeFileScreen(ExportKind kind, ExportSession& session) {
  if (!ExplainWholeFileExport(kind)) return;
  // Wipes the explanation inside the frame, since the questions write their answers on rows the
  // explanation used.
  Blank(2, 5, 79, 23);
  ShowFooter("ESC=Exit");
  std::string name;
  if (!AskQuestions(name, session)) return;
  ExportWriter out(name, kind, session.delimiter);
  ProgressBar bar;
  ExportProgress progress = RecordNumberProgress();
  // Adds the bar to the record number display. The callback holds a reference to `bar`, which
  // therefore has to outlive the export calls below.
  progress.advanced = [&bar](int32_t current, int32_t total) { bar.Show(current, total); };
  ShowFooter("Working, please wait...");
  if (kind == ExportKind::Persons)
    ExportAllPersons(out, progress);
  else
    ExportAllFamilies(out, progress);
  // Closed before the message, so that "Done!" is not shown while the file is still open.
  out.Close();
  ShowFooter("Done!  Press any key.", true);
  tui::GetKey();
}

browse::SelectionTexts PersonSelectionTexts(int mode) {
  browse::SelectionTexts texts;
  texts.title = mode == 2 ? "Export One Person and Ancestors" : "Export One Person";
  texts.footer = "F1=Help  F5-F9=Search Windows  F10=Export Person  ESC=Exit";
  texts.exportKeyText = "= Begin ASCII export.";
  texts.whatIsIt[0] =
      "From this screen, select the person that you wish to export to an ASCII file.";
  // Only mode 2 fills a fourth line; any other mode gets the one-person texts and leaves that line
  // at its default.
  if (mode == 2) {
    texts.whatIsIt[1] = "The ASCII file will hold all information about the individual and his or";
    texts.whatIsIt[2] = "her direct-line ancestors.  You may specify how many generations that you";
    texts.whatIsIt[3] = "wish to export.";
  } else {
    texts.whatIsIt[1] = "The ASCII file will hold all personal information about the individual,";
    texts.whatIsIt[2] =
        "including \"other\" information such as immigration, census, and name changes.";
  }
  return texts;
}

browse::SelectionTexts FamilySelectionTexts() {
  browse::SelectionTexts texts;
  texts.title = "Export One Family";
  texts.footer = "F1=Help  F6-F9=Search Windows  F10=Export Family  ESC=Exit";
  texts.exportKeyText = "= Begin ASCII export.";
  texts.whatIsIt[0] =
      "From this screen, select the family that you wish to export to an ASCII file.";
  texts.whatIsIt[1] = "The ASCII file will hold the marriage information, divorce information, and";
  texts.whatIsIt[2] = "the record numbers of all of the members of the family.";
  return texts;
}

void ExportPersonFromScreen(uint16_t person, int mode, ExportSession& session) {
  // Has to come before Blank, or the blanked area would be what gets restored.
  SavedScreen saved;
  Blank(2, 4, 79, 23);
  std::string name;
  if (!AskQuestions(name, session)) return;
  ExportWriter out(name, ExportKind::Persons, session.delimiter);
  tui::CursorHidden();
  if (mode == 2) {
    int generations = kDefaultGenerations;
    bool emptyRecords = false;
    // The writer exists by now and these questions offer no way out: after ESC the export goes on
    // with the presets.
    AskAncestorsQuestions(generations, emptyRecords);
    const ExportProgress progress = RecordNumberProgress();
    ShowFooter("Exporting person record...");
    ExportPersonAndAncestors(out, person, generations, emptyRecords, progress);
    // Reads the selected person into the store's CurrentPerson again, so that it holds this record
    // whatever was read during the ancestors export.
    store::ReadPerson(person, store::Store().CurrentPerson);
  } else {
    ShowFooter("Exporting person record...");
    ExportOnePerson(out, person, RecordNumberProgress());
  }
  out.Close();
  ShowDoneOnFooterPopup();
}

void ExportFamilyFromScreen(uint16_t family, ExportSession& session) {
  // Record number 0 stands for no family; returning here leaves the screen untouched and asks
  // nothing.
  if (family == 0) return;
  SavedScreen saved;
  Blank(2, 4, 79, 23);
  std::string name;
  if (!AskQuestions(name, session)) return;
  ExportWriter out(name, ExportKind::Families, session.delimiter);
  tui::CursorHidden();
  ShowFooter("Exporting family record...");
  ExportOneFamily(out, family, RecordNumberProgress());
  out.Close();
  ShowDoneOnFooterPopup();
}

void ExportOnePersonScreen(int mode, ExportSession& session) {
  // The same mode picks the texts and the export, so the two agree. The session is captured by
  // reference and has to live as long as the selection screen can call back.
  browse::SelectPerson(PersonSelectionTexts(mode), [mode, &session](uint16_t person) {
    ExportPersonFromScreen(person, mode, session);
  });
}

void ExportOneFamilyScreen(ExportSession& session) {
  browse::SelectFamily(
      FamilySelectionTexts(),
      [&session](uint16_t family) { ExportFamilyFromScreen(family, session); },
      /*skipDeletedOnEnter=*/false);
}

}  // namespace ksascii
