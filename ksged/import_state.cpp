/*
 * Holds the one shared state of an import run and the services its passes call. Lines come from
 * the reader into CurrentLine, which the note functions consume by reading ahead to the first line
 * that is not theirs. Identifiers and source titles are appended to two temporary files, then read
 * back into memory for lookups, so appending must be finished before the matching load. Record
 * numbers, note files, progress and the abort question work on the same state, and ImportAborted
 * and DatabaseFull are flags that callers must test themselves.
 */
#include "ksged/import_state.h"

#include <algorithm>
#include <chrono>
#include <ostream>

#include "config/config_state.h"
#include "config/palette.h"
#include "gedcom/note.h"
#include "platform/dos_error.h"
#include "platform/dos_fs.h"
#include "platform/key_codes.h"
#include "platform/terminal.h"
#include "store/byte_span.h"
#include "store/file_set.h"
#include "store/supplementary.h"
#include "text/text_utils.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

namespace ksged {
namespace {

constexpr int kProgressRow = 22;
constexpr int kPresentIntervalMs = 100;
constexpr uint8_t kEscape = 27;

// A steady clock, so setting the system time during a run cannot stall or hurry the screen
// updates.
int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A confirmed ESC between two lines of passes 2 and 3.
bool AbortConfirmed() {
  const config::PaletteState& p = config::Palette();
  // The waiting key is taken whichever it is; one other than ESC is dropped and the run goes on.
  if (tui::GetKey() != kEscape) return false;
  tui::PopupGuard popup(3, 24, 78, 24, p.White, p.Red, 0);
  tui::WriteCentered(3, 78, 24, p.White, p.Red, "Abort gedcom file import?  (Y/N)");
  const std::string answer = text::UpperText(std::string(1, static_cast<char>(tui::GetKey())));
  return answer == "Y";
}

// The counters go to the screen now and then: drawing them for every line
// would only be overwritten before anyone could see it.
void PresentCountersNowAndThen() {
  ImportState& s = Import();
  if (!s.interactive) return;
  const int64_t now = NowMs();
  if (now - s.lastPresentMs < kPresentIntervalMs) return;
  s.lastPresentMs = now;
  DrawImportCounters();
  platform::PresentScreen();
}

// Plain joining: a prefix that is not empty must already end in its separator.
std::string TempPath(std::string_view name) {
  return Import().tempPrefix + std::string(name);
}

void CloseQuietly(platform::DosFile& file) {
  if (!file.IsOpen()) return;
  try {
    file.Close();
  } catch (const platform::DosError&) {
    // The file is erased next; a failed close loses nothing.
  }
}

}  // namespace

// ---- Record codecs ----

std::array<uint8_t, kXrefMapRecordSize> PackXrefMapRecord(const XrefMapRecord& record) {
  // Zeroed first, so the bytes after a short identifier are zero in the file.
  std::array<uint8_t, kXrefMapRecordSize> bytes{};
  store::SpanWriter out(bytes);
  out.PrefixedText(0, kXrefLength, record.Xref);
  // Offset 11 follows the length byte and the 10 characters.
  out.Word(11, record.PersonNumber);
  return bytes;
}

XrefMapRecord UnpackXrefMapRecord(std::span<const uint8_t> bytes) {
  store::SpanReader in(bytes);
  return {in.PrefixedText(0, kXrefLength), in.Word(11)};
}

std::array<uint8_t, kSourceTitleRecordSize> PackSourceTitleRecord(const SourceTitleRecord& r) {
  std::array<uint8_t, kSourceTitleRecordSize> bytes{};
  store::SpanWriter out(bytes);
  out.PrefixedText(0, kXrefLength, r.Xref);
  out.PrefixedText(11, kSourceTitleLength, r.Title);
  return bytes;
}

SourceTitleRecord UnpackSourceTitleRecord(std::span<const uint8_t> bytes) {
  store::SpanReader in(bytes);
  return {in.PrefixedText(0, kXrefLength), in.PrefixedText(11, kSourceTitleLength)};
}

// ---- Identifier index ----

namespace {
// This overload and the next let one comparison take an entry and a plain identifier in either
// order, as equal_range needs.
std::string_view XrefOf(const XrefIndex::Entry& e) {
  return e.Xref();
}
std::string_view XrefOf(std::string_view xref) {
  return xref;
}
}  // namespace

void XrefIndex::Build(const std::vector<XrefMapRecord>& map) {
  entries.clear();
  numbers.clear();
  entries.reserve(map.size());
  numbers.reserve(map.size());
  for (uint32_t i = 0; i < map.size(); ++i) {
    Entry& e = entries.emplace_back();
    e.length = static_cast<uint8_t>(std::min(map[i].Xref.size(), e.xref.size()));
    std::copy_n(map[i].Xref.begin(), e.length, e.xref.begin());
    // The position in the file is kept because sorting moves the entries; numbers stays in file
    // order and is reached through it.
    e.index = i;
    numbers.push_back(map[i].PersonNumber);
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    // The index breaks ties, so records with the same identifier stand in file order. Lookup
    // relies on this for its search by window and for taking the first record.
    return a.Xref() != b.Xref() ? a.Xref() < b.Xref() : a.index < b.index;
  });
  records = static_cast<uint32_t>(map.size());
  windowsRead = 0;
  LoadWindow(0);
}

// Reads nothing from disk: it only notes which records the window would hold. With 2500 records,
// window 2 starts at 2000 and has 500 entries, and window 3 has none.
void XrefIndex::LoadWindow(uint32_t b) {
  window = b;
  const uint64_t start = uint64_t{b} * kXrefWindow;
  // The test comes first because records - start is unsigned and would wrap for a window past the
  // end.
  windowEntries = start >= records ? 0 : std::min<uint32_t>(kXrefWindow, records - uint32_t(start));
  ++windowsRead;
}

uint16_t XrefIndex::Lookup(std::string_view xref, uint32_t personsImported) {
  // The answer for a repeated identifier depends on the loaded window. With records 500 and 1500
  // alike, window 1 gives the number of record 1500, while window 0 or 2 gives that of record 500.
  const auto [from, to] =
      std::equal_range(entries.begin(), entries.end(), xref,
                       [](const auto& a, const auto& b) { return XrefOf(a) < XrefOf(b); });
  if (from != to) {
    const uint32_t low = window * kXrefWindow;
    // The indexes in this range ascend, so a binary search finds the first record not before the
    // window; the next line checks that it is not after it.
    const auto at = std::partition_point(from, to, [low](const Entry& e) { return e.index < low; });
    if (at != to && at->index < low + windowEntries) return numbers[at->index];
  }
  // Rounded up: 1000 persons need one window, 1001 need two.
  const uint32_t windows = (personsImported + kXrefWindow - 1) / kXrefWindow;
  if (windows == 0) return 0;
  if (from != to) {
    const uint32_t first = from->index;
    const uint32_t b = first / kXrefWindow;
    // A match beyond the windows that personsImported covers counts as not found.
    if (b < windows) {
      // Going through the windows in turn raises windowsRead as a real search would and leaves the
      // matching window loaded for the next lookup.
      for (uint32_t w = 0; w <= b; ++w) LoadWindow(w);
      return numbers[first];
    }
  }
  // Every window was read without a match; the last one stays loaded.
  windowsRead += windows - 1;
  // LoadWindow counts this window itself, which is why only the others were added before it.
  LoadWindow(windows - 1);
  return 0;
}

// ---- State ----

namespace detail {
ImportState theImportState;
}

// Builds a new state and carries over just the answers and hooks, so a field added to ImportState
// is reset unless it is copied here. tempPrefix is lost too: the temporary files must be removed
// before this call.
void ResetImportRun() {
  ImportState& s = Import();
  ImportState fresh;
  fresh.notesMode = s.notesMode;
  fresh.searchSuffixes = s.searchSuffixes;
  fresh.interactive = s.interactive;
  fresh.onProgress = std::move(s.onProgress);
  fresh.log = s.log;
  s = std::move(fresh);
}

void ResetImport() {
  Import() = ImportState{};
}

// ---- Lines ----

void ReadGedcomLine() {
  ImportState& s = Import();
  s.CurrentLine.clear();
  ++s.LineReads;
  // Pass 1 does not look at the keyboard, so it cannot be aborted here.
  if (s.PassNumber >= 2 && tui::KeyPressed()) {
    DrawImportCounters();  // the screen behind the question shows where the run is
    if (AbortConfirmed()) {
      // CurrentLine stays empty and no line is taken from the reader. A caller's loop has to test
      // ImportAborted, since an empty line is not a block end by itself.
      s.ImportAborted = true;
      return;
    }
  }
  if (s.reader.ReadLine(s.CurrentLine)) ShowImportProgress();
}

void ReadNextLevelZeroLine() {
  ImportState& s = Import();
  const uint32_t passed = s.reader.SkipLinesNotBeginningWith('0');
  if (passed > 0) {
    s.LineReads += passed;
    // ShowImportProgress adds the missing one. Five skipped lines add 5 to LineReads and 4 + 1 to
    // LineCount, with a single progress call for all of them.
    s.LineCount += passed - 1;
    ShowImportProgress();  // the last of them
  }
  ReadGedcomLine();
}

namespace {

enum class DialectSign { None, Normal, Compact };

// Eight digits, year, month and day, and at most the code after them.
bool IsCompactDateValue(std::string_view value) {
  // The length test must come first, because the next line looks at eight characters without
  // checking.
  if (value.size() != 8 && value.size() != 9) return false;
  return std::all_of(value.begin(), value.begin() + 8, [](char c) { return c >= '0' && c <= '9'; });
}

// What a line inside a person or family record says of the dialect.
DialectSign SignOf(std::string_view line) {
  if (gedcom::LevelOf(line) == 0 || line.size() < 6) return DialectSign::None;
  // A pointer on the same line, as in "1 HUSB @I1@", is the normal form; a bare "1 HUSB" has its
  // pointer on the next line.
  if (gedcom::TagAt3(line, "HUSB") || gedcom::TagAt3(line, "WIFE") || gedcom::TagAt3(line, "CHIL"))
    return gedcom::Contains(line, "@") ? DialectSign::Normal : DialectSign::Compact;
  // "2 DATE 19870514" is a compact sign, "2 DATE 14 MAY 1987" a normal one; the first 7 characters
  // are the level, the tag and the blanks.
  if (gedcom::TagAt3(line, "DATE"))
    return IsCompactDateValue(gedcom::WithoutView(line, 7)) ? DialectSign::Compact
                                                            : DialectSign::Normal;
  return DialectSign::None;
}

// Both spellings are accepted, with and without a blank between the identifier and the tag.
bool IsPersonOrFamilyRecordLine(std::string_view line) {
  return gedcom::StartsWith(line, "0 @") &&
         (gedcom::Contains(line, "@ INDI") || gedcom::Contains(line, "@INDI") ||
          gedcom::Contains(line, "@ FAM") || gedcom::Contains(line, "@FAM"));
}

}  // namespace

void DecideCompactDialect() {
  ImportState& s = Import();
  s.CompactDialect = false;
  if (s.ProductFile) return;
  s.reader.Rewind();
  std::string line;
  // Follows the level 0 lines, so a DATE in the header or in a source record does not decide the
  // dialect.
  bool inRecord = false;
  DialectSign sign = DialectSign::None;
  while (sign == DialectSign::None && !s.reader.AtEnd()) {
    s.reader.ReadLine(line);
    if (gedcom::LevelOf(line) == 0 && !line.empty())
      inRecord = IsPersonOrFamilyRecordLine(line);
    else if (inRecord)
      sign = SignOf(line);
  }
  // A file that shows neither form is taken as normal.
  s.CompactDialect = sign == DialectSign::Compact;
  s.reader.Rewind();
}

bool AtEndOfFile() {
  return Import().reader.AtEnd();
}

bool AtBlockEnd() {
  const ImportState& s = Import();
  return (gedcom::LevelOf(s.CurrentLine) < 2 && !s.CurrentLine.empty()) || AtEndOfFile();
}

void DrawImportCounters() {
  const ImportState& s = Import();
  const config::PaletteState& p = config::Palette();
  tui::WriteText(9, kProgressRow, p.Yellow, p.Blue, std::to_string(s.PassNumber));
  tui::WriteText(19, kProgressRow, p.Yellow, p.Blue, std::to_string(s.LineCount));
  tui::WriteText(45, kProgressRow, p.Yellow, p.Blue, std::to_string(s.PersonsImported));
  tui::WriteText(71, kProgressRow, p.Yellow, p.Blue, std::to_string(s.FamiliesImported));
}

void ShowImportProgress() {
  ImportState& s = Import();
  ++s.LineCount;
  PresentCountersNowAndThen();
  // Unlike the screen, this call is not held back by time, and it is made without a screen too.
  if (s.onProgress)
    s.onProgress({s.PassNumber, s.LineCount, s.PersonsImported, s.FamiliesImported});
}

// ---- Messages ----

void ShowDatabaseFull() {
  const ImportState& s = Import();
  if (!s.interactive) {
    if (s.log) *s.log << "This database is full.  No more records can be added to it.\n";
    return;
  }
  const config::PaletteState& p = config::Palette();
  tui::PopupGuard popup(19, 12, 61, 15, p.White, p.Red, 1);
  tui::WriteText(21, 12, p.Black, p.LightGray, " Error! ");
  tui::WriteText(21, 13, p.White, p.Red, "This database is full.  No more records");
  tui::WriteText(21, 14, p.White, p.Red, "can be added to it.  Press any key.");
  tui::GetKey();
}

// ---- Record numbers ----

uint16_t AllocateRecordNumber(store::StoreFile file, size_t recordSize, uint16_t& deletedRecords,
                              uint32_t& deletedCursor) {
  constexpr uint16_t kMaxRecordNumber = 65535;
  // Kept wider than 16 bits: a 16-bit loop counter could not pass 65535, and the search below
  // would not end in a full file.
  const int32_t count = store::Count(file);
  if (deletedRecords > 0) {
    --deletedRecords;
    std::vector<uint8_t> bytes(recordSize);
    // Starting after the cursor keeps a slot from being given twice, even if its new record is not
    // written yet. With 10 records, 3 and 7 deleted and a count of 2, the calls give 3, then 7,
    // then 11.
    for (int32_t n = static_cast<int32_t>(deletedCursor) + 1; n <= count; ++n) {
      store::ReadRecord(file, static_cast<uint16_t>(n), bytes);
      if (bytes.back() == 0) continue;
      deletedCursor = static_cast<uint32_t>(n);
      return static_cast<uint16_t>(n);
    }
    // The count promised more deleted records than the file has; clearing it spares later calls
    // the same useless scan.
    deletedCursor = static_cast<uint32_t>(count);
    deletedRecords = 0;
  }
  if (count >= kMaxRecordNumber) {
    ShowDatabaseFull();
    Import().DatabaseFull = true;
    // Record numbers start at 1, so 0 can stand for "no number"; the caller must not write a
    // record with it.
    return 0;
  }
  return static_cast<uint16_t>(count + 1);
}

// ---- Temporary files ----

void CreateImportTempFiles() {
  ImportState& s = Import();
  // A reference into the configuration, not a copy: clearing it below changes the work path for
  // the rest of the program as well.
  std::string& workPath = config::Configuration().Config.WorkPath;
  s.tempPrefix = workPath;
  int error = 0;
  auto xref = platform::DosFile::TryOpen(TempPath("KS.TMP"), platform::OpenMode::Create, error);
  if (!xref) {
    // The work directory is unusable: this and every later temporary file
    // go to the current directory.
    workPath.clear();
    s.tempPrefix.clear();
    xref = platform::DosFile::Open(TempPath("KS.TMP"), platform::OpenMode::Create);
  }
  s.xrefFile = std::move(*xref);
  s.xrefRecords = 0;
  s.sourceFile = platform::DosFile::Open(TempPath("KS2.TMP"), platform::OpenMode::Create);
  s.sourceRecords = 0;
}

void FlushXrefs() {
  ImportState& s = Import();
  if (s.xrefPending.empty()) return;
  // xrefRecords already includes the pending records, so they are subtracted to find where the
  // block goes. With 2500 records, 500 of them pending, it is written at 2000 * 13 = 26000.
  const uint64_t written = s.xrefRecords - s.xrefPending.size() / kXrefMapRecordSize;
  s.xrefFile.WriteAt(written * kXrefMapRecordSize, s.xrefPending);
  s.xrefPending.clear();
}

void AppendXref(std::string_view xref, uint16_t personNumber) {
  ImportState& s = Import();
  const auto bytes = PackXrefMapRecord({std::string(xref.substr(0, kXrefLength)), personNumber});
  s.xrefPending.insert(s.xrefPending.end(), bytes.begin(), bytes.end());
  ++s.xrefRecords;
  // A full window is 1000 records, or 13000 bytes; what remains after the last one reaches the
  // file through LoadXrefIndex.
  if (s.xrefPending.size() >= kXrefWindow * kXrefMapRecordSize) FlushXrefs();
}

void AppendSourceTitle(std::string_view xref, std::string_view title) {
  ImportState& s = Import();
  const auto bytes = PackSourceTitleRecord(
      {std::string(xref.substr(0, kXrefLength)), std::string(title.substr(0, kSourceTitleLength))});
  s.sourceFile.WriteAt(uint64_t{s.sourceRecords} * kSourceTitleRecordSize, bytes);
  ++s.sourceRecords;
}

void LoadSourceTitles() {
  ImportState& s = Import();
  s.sourceTitles.clear();
  std::vector<uint8_t> bytes(uint64_t{s.sourceRecords} * kSourceTitleRecordSize);
  const size_t got = s.sourceFile.ReadAt(0, bytes);
  // Goes by the bytes really read, so an incomplete record at the end is left out.
  for (size_t at = 0; at + kSourceTitleRecordSize <= got; at += kSourceTitleRecordSize) {
    SourceTitleRecord r =
        UnpackSourceTitleRecord(std::span(bytes).subspan(at, kSourceTitleRecordSize));
    // try_emplace keeps the title already there, so the first of several records with one
    // identifier wins.
    s.sourceTitles.try_emplace(std::move(r.Xref), std::move(r.Title));
  }
}

std::optional<std::string> FindSourceTitle(std::string_view xref) {
  const ImportState& s = Import();
  // The keys were cut to kXrefLength when they were stored, so a longer identifier finds nothing
  // unless it is cut the same way.
  const auto it = s.sourceTitles.find(std::string(xref));
  if (it == s.sourceTitles.end()) return std::nullopt;
  return it->second;
}

void LoadXrefIndex() {
  ImportState& s = Import();
  // The index is built from the file, so records still held in memory must be written first or
  // their persons would not be found.
  FlushXrefs();
  std::vector<uint8_t> bytes(uint64_t{s.xrefRecords} * kXrefMapRecordSize);
  const size_t got = s.xrefFile.ReadAt(0, bytes);
  std::vector<XrefMapRecord> map;
  map.reserve(got / kXrefMapRecordSize);
  for (size_t at = 0; at + kXrefMapRecordSize <= got; at += kXrefMapRecordSize)
    map.push_back(UnpackXrefMapRecord(std::span(bytes).subspan(at, kXrefMapRecordSize)));
  s.xrefIndex.Build(map);
}

uint16_t LookupXref(std::string_view xref) {
  ImportState& s = Import();
  return s.xrefIndex.Lookup(xref, s.PersonsImported);
}

void RemoveImportTempFiles() {
  ImportState& s = Import();
  // Both files are closed before either is erased.
  CloseQuietly(s.xrefFile);
  CloseQuietly(s.sourceFile);
  for (std::string_view name : {"KS.TMP", "KS2.TMP"}) {
    const std::string path = TempPath(name);
    // A missing file is passed over, so calling this twice, or after only one file was made, does
    // no harm.
    if (platform::FileExists(path)) {
      const int error = platform::RemoveFile(path);
      if (error != 0) platform::FailDos(error, path);
    }
  }
}

// ---- Note files ----

void OpenImportNoteFile(bool family, uint16_t recordNumber) {
  ImportState& s = Import();
  // The numbers are ignored while a file is open, so several notes of one record share its file.
  // CloseImportNoteFile must run before the next person or family, or its notes would go into the
  // earlier file.
  if (s.noteFileOpen) return;
  const store::StoreSettings& settings = store::Store().settings;
  const store::NoteKind kind = family ? store::NoteKind::Family : store::NoteKind::Person;
  const std::string_view notesPath = family ? settings.FamilyNotesPath : settings.PersonNotesPath;
  if (!settings.NotesInOneDirectory) {
    std::string directory =
        store::NoteDirectoryPath(kind, recordNumber, notesPath, settings.NotesInOneDirectory);
    // The directory is checked, made and remembered without its closing backslash.
    if (!directory.empty() && directory.back() == '\\') directory.pop_back();
    if (!s.noteDirectories.contains(directory)) {
      if (!platform::DirectoryExists(directory)) {
        const int error = platform::MakeDirectory(directory);
        if (error != 0) platform::FailDos(error, directory);
      }
      // Remembered only once it exists, which saves a disk check for each later note file in the
      // same directory.
      s.noteDirectories.insert(directory);
    }
  }
  s.noteFile = platform::TextWriter::Create(store::NoteFilePath(kind, recordNumber));
  s.noteFileOpen = true;
}

void WriteImportNoteLine(std::string_view text) {
  Import().noteFile.WriteLine(text);
}

void CloseImportNoteFile() {
  ImportState& s = Import();
  if (!s.noteFileOpen) return;
  s.noteFile.Close();
  s.noteFileOpen = false;
}

}  // namespace ksged

namespace ksged {
namespace {

// Reads before it tests, so CurrentLine must still be the note's own first line on entry. On
// return it holds a line already read that belongs to the caller, who must handle it before
// reading on.
void ReadNoteContinuations(std::vector<std::string>& lines, gedcom::NoteForm form) {
  ImportState& s = Import();
  for (ReadGedcomLine(); gedcom::ContinuesNote(s.CurrentLine, form, s.CompactDialect);
       ReadGedcomLine())
    gedcom::AddNoteContinuation(lines, s.CurrentLine);
}

// The note record a NOTE value points to, or null.
const std::vector<std::string>* PointedNoteRecord(std::string_view value) {
  const ImportState& s = Import();
  if (s.noteRecords.empty()) return nullptr;
  const std::optional<std::string_view> xref = gedcom::PointedNoteXref(value);
  if (!xref) return nullptr;
  const auto it = s.noteRecords.find(*xref);
  // The pointer leads into the stored record and stays valid while the map keeps that entry;
  // callers copy the lines before adding to them.
  return it == s.noteRecords.end() ? nullptr : &it->second;
}

}  // namespace

std::vector<std::string> ReadNoteText() {
  // A view into CurrentLine: its text must be copied into lines before the continuations are read,
  // because each read overwrites that line. A pointer to an unknown note record is kept as
  // ordinary text.
  const std::string_view value = gedcom::WithoutView(Import().CurrentLine, 7);
  std::vector<std::string> lines;
  if (const std::vector<std::string>* record = PointedNoteRecord(value))
    lines = *record;
  else
    lines.emplace_back(value);
  ReadNoteContinuations(lines, gedcom::NoteForm::Inline);
  return lines;
}

std::string NoteValue(std::string_view value) {
  const std::vector<std::string>* record = PointedNoteRecord(value);
  if (record == nullptr) return std::string(value);
  return record->empty() ? std::string() : record->front();
}

void CollectNoteRecord() {
  ImportState& s = Import();
  const std::string_view rest = gedcom::WithoutView(s.CurrentLine, 3);
  // Without a closing @ the whole rest becomes the identifier and the text is empty.
  const size_t at = std::min(rest.find('@'), rest.size());
  std::string xref(rest.substr(0, at));
  // For "0 @N1@ NOTE text" the rest is "N1@ NOTE text" and at is 2, so 2 + 1 + 6 = 9 characters
  // are dropped and "text" remains.
  std::vector<std::string> lines = {
      std::string(gedcom::WithoutView(rest, at + 1 + 6))};  // after " NOTE "
  ReadNoteContinuations(lines, gedcom::NoteForm::Record);
  // A later record with the same identifier is read to its end but not kept.
  s.noteRecords.try_emplace(std::move(xref), std::move(lines));
}

void WriteNoteText(const std::vector<std::string>& lines) {
  for (std::string_view rest : lines) {
    // The test comes last so that an empty note line is still written as an empty line. The loop
    // relies on WrapPoint giving at least 1 for text that is not empty.
    do {
      const size_t n = gedcom::WrapPoint(rest, kNoteFileLineLength);
      WriteImportNoteLine(rest.substr(0, n));
      rest.remove_prefix(n);
    } while (!rest.empty());
  }
}

void WriteNoteLines() {
  WriteNoteText(ReadNoteText());
}

}  // namespace ksged
