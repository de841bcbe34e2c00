#include "ksged/import_run.h"

#include <initializer_list>
#include <ostream>
#include <vector>

#include "config/config_state.h"
#include "config/palette.h"
#include "gedcom/line_reader.h"
#include "ksged/export_options.h"
#include "ksged/import_family.h"
#include "ksged/import_header.h"
#include "ksged/import_individual.h"
#include "ksged/import_slots.h"
#include "ksged/import_state.h"
#include "platform/dos_error.h"
#include "platform/dos_fs.h"
#include "platform/key_codes.h"
#include "screens/load_configuration.h"
#include "screens/screen_frame.h"
#include "store/file_set.h"
#include "text/text_utils.h"
#include "tui/file_browser.h"
#include "tui/form_engine.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

namespace ksged {
namespace {

constexpr uint8_t kEscape = 27;
constexpr int kFooterRow = 24;
constexpr int kActionRow = 21;
constexpr int kProgressRow = 22;
constexpr int kFileNameForm = 1;

using store::StoreFile;

constexpr std::array<StoreFile, 6> kPassTwoFiles = {
    StoreFile::Census,        StoreFile::Address, StoreFile::Immigration,
    StoreFile::PassengerList, StoreFile::Ssn,     StoreFile::Misc};
constexpr std::array<StoreFile, 4> kLoadIndexes = {StoreFile::Pnum, StoreFile::Name,
                                                   StoreFile::Fnum, StoreFile::FirstName};

const config::PaletteState& Colours() {
  return config::Palette();
}

void ClearArea(int x1, int y1, int x2, int y2) {
  tui::FillRect(x1, y1, x2, y2, Colours().LightGray, Colours().Blue);
}

void WriteLines(int column, int row, std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines)
    tui::WriteText(column, row++, Colours().White, Colours().Blue, line);
}

void WriteFooter(std::string_view text) {
  const config::PaletteState& p = Colours();
  tui::FillRect(4, kFooterRow, 77, kFooterRow, p.FooterBarFg, p.FooterBarBg);
  tui::WriteText(4, kFooterRow, p.FooterBarFg, p.FooterBarBg, text);
}

void ShowAction(std::string_view text) {
  ImportState& s = Import();
  tui::WriteText(11, kActionRow, Colours().Yellow, Colours().Blue, text::JustifyLeft(text, 68));
  if (!s.interactive && s.log) *s.log << text << '\n';
}

// "ESC=Exit, press any other key" reminder; false on ESC.
bool ShowReminder() {
  const config::PaletteState& p = Colours();
  tui::PopupGuard popup(1, 9, 80, 16, p.White, p.Red, 1);
  tui::WriteText(3, 9, p.Black, p.LightGray, " A reminder... ");
  int row = 10;
  for (std::string_view line :
       {"All information that is imported from a gedcom file is added to the current",
        "database as new records.  No existing information will be modified in any",
        "way.  If you import the same gedcom file more than once, it will create",
        "duplicate records in your database.  If you wish to import a gedcom file",
        "into a different database than the current one, you must first return to the",
        "\"Select a Database\" screen and choose a different database."})
    tui::WriteText(3, row++, p.White, p.Red, line);
  tui::WriteCentered(1, 80, 16, p.Black, p.LightGray,
                     " ESC=Exit, press any other key to continue ");
  return tui::GetKey() != kEscape;
}

bool AskSuffixSearch() {
  WriteLines(
      3, 10,
      {"Kinstead has a special field for the suffix of a person's name.",
       "(Jr, Sr, III, Ph.D., etc.).  Some other genealogy programs do not have",
       "this feature, so their users often add it to the Surname or the Title",
       "field.  If you wish, those fields can be searched for this information",
       "during the import and if found, moved into the appropriate field inside", "Kinstead."});
  bool answer = Import().searchSuffixes;
  tui::AskYesNo(answer, 3, 17, 0, "Search name/title fields for suffixes? ");
  if (tui::LastKey() == kEscape) return false;
  Import().searchSuffixes = answer;
  return true;
}

void AskNotesMode() {
  WriteLines(3, 5,
             {"There is only one type of family notes: external ASCII files, but there are",
              "two different types of person notes: internal and external.  You must tell",
              "how to handle the importation of notes that may exist in the gedcom file.",
              "The default import method is to search for any imbedded Kinstead",
              "information and use it to determine where to put the notes.  If none is",
              "found, (i.e. not a KST generated gedcom file) all notes are imported as",
              "external ASCII files."});
  WriteLines(3, 13,
             {"Please note that you should make notes external only if you plan to use an",
              "editor that can handle ASCII text files."});
  WriteFooter("");
  tui::WriteText(4, kFooterRow, Colours().FooterBarFg, Colours().FooterBarBg, "Enter a number");
  WriteLines(7, 18,
             {"0 = Use the default import method, as described above.",
              "1 = Make all notes external ASCII text files.",
              "2 = Make all notes internal (only 4 lines), ignore extra lines.",
              "3 = Make the first 4 lines internal, make extra lines external.",
              "4 = Do not import any notes."});
  tui::LineEditor().options.blankZero = false;
  int mode = Import().notesMode;
  tui::AskNumber(mode, 0, 0, 3, 16, 0, "How should notes be imported? ", 1);
  Import().notesMode = static_cast<uint8_t>(mode);
}

void DrawWorkingScreen() {
  const config::PaletteState& p = Colours();
  ClearArea(2, 5, 79, 23);
  WriteFooter("Working, please wait...");
  tui::WriteText(3, kActionRow, p.LightGray, p.Blue, "Action:");
  tui::WriteText(3, kProgressRow, p.LightGray, p.Blue,
                 "Pass:     Line:         Persons imported:        Families imported:");
  tui::CursorHidden();
}

// Back to the start of the file for the next pass.
void NextPass() {
  ImportState& s = Import();
  s.reader.Rewind();
  s.CurrentLine.clear();
  s.LineCount = 0;
  ++s.PassNumber;
  ClearArea(19, kProgressRow, 25, kProgressRow);
}

// The database files a pass writes record after record: their writes are
// gathered in memory and go to the files in long runs. Finish writes what is
// gathered (a failure throws there, as the failed write would have) and lets
// later writes go at once again. A pass left by a failure still writes what
// it gathered before the failure goes on to the error report.
class GatheredWrites {
 public:
  explicit GatheredWrites(std::initializer_list<StoreFile> files) : files_(files) {
    for (StoreFile file : files_) store::DeferStoreWrites(file);
  }
  GatheredWrites(const GatheredWrites&) = delete;
  GatheredWrites& operator=(const GatheredWrites&) = delete;
  ~GatheredWrites() {
    if (finished_) return;
    for (StoreFile file : files_) {
      if (!store::IsStoreFileOpen(file)) continue;
      try {
        store::EndDeferredStoreWrites(file);
      } catch (const platform::DosError&) {
        // The failure that ended the pass is the one reported.
      }
    }
  }
  void Finish() {
    for (StoreFile file : files_) store::EndDeferredStoreWrites(file);
    finished_ = true;
  }

 private:
  std::vector<StoreFile> files_;
  bool finished_ = false;
};

// A source record line: its identifier and the title written on it. A
// record whose line carries no title (as most programs write it) takes the
// title from its TITL line; the lines below it are then read here, and true
// says that the line after them is CurrentLine.
bool CollectSourceRecord() {
  ImportState& s = Import();
  std::string rest = gedcom::Without(s.CurrentLine, 3);
  const size_t at = rest.find('@');
  const std::string xref = rest.substr(0, std::min(at, rest.size()));
  rest = at == std::string::npos ? std::string() : gedcom::Without(rest, at + 1 + 6);
  std::string title = text::Trim(rest, 'B');
  s.CurrentLine.clear();
  const bool readBelow = title.empty();
  if (readBelow) {
    for (ReadGedcomLine(); gedcom::LevelOf(s.CurrentLine) > 0; ReadGedcomLine())
      if (title.empty() && gedcom::LevelOf(s.CurrentLine) == 1 &&
          gedcom::TagAt3(s.CurrentLine, "TITL"))
        title = text::Trim(gedcom::ValueOf(s.CurrentLine), 'B');
  }
  AppendSourceTitle(xref, title);
  return readBelow;
}

void PassOne() {
  ImportState& s = Import();
  ShowAction("Searching for source records...");
  int turn = 0;
  for (;;) {
    if (s.interactive && tui::KeyPressed() && tui::GetKey() == kEscape) s.ImportAborted = true;
    if (!gedcom::StartsWith(s.CurrentLine, "0 ") || turn > 1) {
      ReadGedcomLine();
      turn = 0;
    }
    if (gedcom::StartsWith(s.CurrentLine, "0 HEAD")) ShowHeaderInfo();
    if (gedcom::StartsWith(s.CurrentLine, "0 @") && gedcom::Contains(s.CurrentLine, "@ SUBM"))
      ShowHeaderInfo();
    if (gedcom::StartsWith(s.CurrentLine, "0 @") && gedcom::Contains(s.CurrentLine, "@ SOUR")) {
      if (CollectSourceRecord()) turn = -1;  // the line after it is examined next
    }
    if (gedcom::StartsWith(s.CurrentLine, "0 @") && gedcom::Contains(s.CurrentLine, "@ NOTE")) {
      // The line after the note record is examined in the next turn.
      CollectNoteRecord();
      turn = -1;
    }
    ++turn;
    if (AtEndOfFile() || s.ProductFile || s.KsdfFile || s.ImportAborted) break;
  }
  DecideCompactDialect();
}

void PassTwo() {
  ImportState& s = Import();
  s.ImportAborted = false;
  NextPass();
  ShowAction("Searching for person records...");
  LoadSourceTitles();
  store::CloseStoreFile(StoreFile::Family);
  for (StoreFile file : kLoadIndexes) store::CloseStoreFile(file);
  for (StoreFile file : kPassTwoFiles) store::OpenStoreFile(file);
  s.staleRecords = FindStaleRecords();
  GatheredWrites gathered({StoreFile::Person, StoreFile::Census, StoreFile::Address,
                           StoreFile::Immigration, StoreFile::Ssn, StoreFile::Misc,
                           StoreFile::PassengerList});
  ReadGedcomLine();
  while (!s.ImportAborted) {
    if (gedcom::StartsWith(s.CurrentLine, "0 @") &&
        (gedcom::Contains(s.CurrentLine, "@ INDI") || gedcom::Contains(s.CurrentLine, "@INDI")))
      ImportIndividual();
    else
      ReadNextLevelZeroLine();
    if (AtEndOfFile() && s.CurrentLine.empty()) break;
    if (s.DatabaseFull) break;
  }
  gathered.Finish();
  s.staleRecords = {};
  CloseSupplementaryFiles();
  for (StoreFile file : kPassTwoFiles) store::CloseStoreFile(file);
  config::WriteCurrentSettings();
}

// A failure in pass 3 (what was gathered is written, as far as it goes):
// the links that name families which did not reach the file are undone.
void KeepLinksAfterFailure() {
  try {
    UnlinkLostFamilies(Import().xrefIndex.numbers);
  } catch (const platform::DosError&) {
    // The failure that ended the pass is the one reported.
  }
}

void PassThree() {
  ImportState& s = Import();
  NextPass();
  ShowAction("Searching for family records and linking persons...");
  LoadXrefIndex();
  store::OpenFamilyFile();
  try {
    GatheredWrites gathered({StoreFile::Family, StoreFile::Person});
    ReadGedcomLine();
    while (!s.ImportAborted) {
      const bool record = gedcom::StartsWith(s.CurrentLine, "0 @");
      if (record &&
          (gedcom::Contains(s.CurrentLine, "@ FAM") || gedcom::Contains(s.CurrentLine, "@FAM"))) {
        if (!ImportFamily()) break;
      } else {
        ReadNextLevelZeroLine();
      }
      if (AtEndOfFile() && s.CurrentLine.empty()) break;
    }
    gathered.Finish();
  } catch (const platform::DosError&) {
    KeepLinksAfterFailure();
    throw;
  }
}

void EndOfRun() {
  ImportState& s = Import();
  DrawImportCounters();
  s.reader = gedcom::GedcomLineReader();
  store::Store().settings.NeedsReindex = true;
  config::WriteCurrentSettings();
  RemoveImportTempFiles();
  tui::WriteText(80, 25, Colours().Yellow, Colours().Red, "R");
  for (StoreFile file : kLoadIndexes) store::OpenStoreFile(file);
  if (!store::IsStoreFileOpen(StoreFile::Family)) store::OpenFamilyFile();
  if (s.interactive) {
    WriteFooter("Done!  You should now reindex.  Press any key.");
    tui::GetKey();
  }
}

// KS.TMP and KS2.TMP go on every way out of the run: the end step removes
// them, and a failure that leaves the run for the error report (a full
// disk, a failing file) removes them on its way.
class TempFilesRemoval {
 public:
  TempFilesRemoval() = default;
  TempFilesRemoval(const TempFilesRemoval&) = delete;
  TempFilesRemoval& operator=(const TempFilesRemoval&) = delete;
  ~TempFilesRemoval() {
    const ImportState& s = Import();
    if (!s.xrefFile.IsOpen() && !s.sourceFile.IsOpen()) return;  // removed, or never made
    try {
      RemoveImportTempFiles();
    } catch (const platform::DosError&) {
      // The failure that ends the run is the one reported.
    }
  }
};

void OpenImportFiles(const std::string& gedcomFileName) {
  ImportState& s = Import();
  s.reader = gedcom::GedcomLineReader::OpenFile(gedcomFileName);
  s.reader.DetectCharset();
  CreateImportTempFiles();
}

// Steps 8 to the end: the working screen, the three passes, the end step.
void RunPassesAndEnd() {
  ImportState& s = Import();
  // The import is the writer of the note directories while it runs.
  platform::TrustedListings trusted;
  DrawWorkingScreen();
  s.PersonsImported = 0;
  s.FamiliesImported = 0;
  s.HeaderRow = 5;
  s.KsdfFile = false;
  s.DatabaseFull = false;
  s.ImportAborted = false;
  s.CurrentLine.clear();
  s.PassNumber = 1;
  s.LineCount = 0;
  PassOne();
  PassTwo();
  PassThree();
  EndOfRun();
}

// The F1 key of the file-name field: the file directory.
void FileNameKeyHook(std::string& name, uint8_t& key, int& action) {
  if (key != keys::kF1 || tui::TypedHighCharacter()) return;
  std::string chosen;
  int code = 0;
  tui::PickFile("*.GED", chosen, code);
  name = chosen.substr(0, kGedcomFileNameLength);
  action = tui::kActionReloadAll;
  key = 0;
}

}  // namespace

bool AskGedcomFileName(const GedcomFilePrompt& prompt) {
  const config::PaletteState& p = Colours();
  std::string& name = ExportState().Options.GedcomFileName;
  tui::WriteText(3, 5, p.White, p.Blue, prompt.firstLine);
  tui::WriteText(3, 7, p.White, p.Blue, "(GED extension assumed)");
  tui::FormSelect(kFileNameForm);
  tui::FormFields(1);
  tui::FieldPlace(1, 0, 0, 0, 0, 3, 6);
  tui::FieldText(1, name, std::string(kGedcomFileNameLength, prompt.picture));
  tui::FormColours(p.PromptFg, p.PromptBg, p.PromptFg, p.PromptBg, p.White, p.Blue);
  tui::FormEscAllowed(true);
  tui::FormKeyHook(
      [&name](uint8_t& key, int&, int& action) { FileNameKeyHook(name, key, action); });
  for (;;) {
    tui::FormDraw();
    tui::FormRun(1);
    ClearArea(27, 7, 79, 7);
    if (tui::FormLastKey() == kEscape) {
      tui::FormFree();
      return false;
    }
    name = tui::WithDefaultExtension(name, ".GED", kGedcomFileNameLength);
    if (!platform::FileExists(name)) {
      tui::WriteText(27, 7, p.Yellow, p.Blue, name + " not found");
      continue;
    }
    // A file the program may not read is told at the prompt as well, rather
    // than ending the program when the run opens it.
    int error = 0;
    if (platform::DosFile::TryOpen(name, platform::OpenMode::Read, error)) break;
    tui::WriteText(27, 7, p.Yellow, p.Blue, name + " cannot be read");
  }
  tui::FormFree();
  return true;
}

bool RunImportPasses(const std::string& gedcomFileName) {
  ImportState& s = Import();
  int error = 0;
  if (!platform::DosFile::TryOpen(gedcomFileName, platform::OpenMode::Read, error)) {
    if (s.log) *s.log << gedcomFileName << ": cannot be opened (DOS error " << error << ")\n";
    return false;
  }
  TempFilesRemoval removal;
  OpenImportFiles(gedcomFileName);
  RunPassesAndEnd();
  return true;
}

void ImportGedcom() {
  screens::DrawScreenFrame(config::Palette(), store::Store().settings.NeedsReindex, "Gedcom Import",
                           "F1=File Directory  ESC=Exit");
  tui::CursorHidden();
  if (!ShowReminder()) return;
  ResetImportRun();
  ImportState& s = Import();
  ExportOptions& options = ExportState().Options;
  s.interactive = true;
  s.notesMode = options.ImportNotesMode;
  s.searchSuffixes = options.ImportSearchSuffixes;
  if (!AskGedcomFileName()) return;
  if (!AskSuffixSearch()) return;
  options.ImportSearchSuffixes = s.searchSuffixes;
  ClearArea(3, 5, 79, 23);
  TempFilesRemoval removal;
  OpenImportFiles(options.GedcomFileName);
  AskNotesMode();
  options.ImportNotesMode = s.notesMode;
  RunPassesAndEnd();
}

}  // namespace ksged
