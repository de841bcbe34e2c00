/*
 * Owns the one export in progress and formats the lines that the record writers share.
 * CreateExportFile must come first, as it sets up the line writer through which lines reach the
 * file; CloseExportFile completes the file and DiscardExportFile gives it up. Lines written with
 * progress come back through a callback that counts them and redraws the counters. The note
 * functions also keep the store in step, clearing a person's note flag when the file behind it is
 * gone.
 */
#include "ksged/export_output.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "config/palette.h"
#include "gedcom/date.h"
#include "ksged/export_options.h"
#include "platform/dos_error.h"
#include "platform/dos_fs.h"
#include "platform/terminal.h"
#include "store/file_set.h"
#include "store/supplementary.h"
#include "text/text_utils.h"
#include "tui/screen.h"

namespace ksged {
namespace {

constexpr int kActionRow = 21;
constexpr int kCounterRow = 22;
constexpr int kLineColumn = 9;
constexpr int kPersonsColumn = 40;
constexpr int kFamiliesColumn = 70;
// Drawn from column 3, so its gaps must agree with the number columns: "Line:" fills columns 3 to
// 7 and its number starts at 9. A changed label needs new columns as well.
constexpr std::string_view kCounterLabels =
    "Line:              Persons exported:            Families exported:";
constexpr std::string_view kContinuation = "2 CONT ";

// The terminal is brought up to date at most this often during an export, so
// that the counters move on screen without slowing the run down.
constexpr auto kPresentInterval = std::chrono::milliseconds(100);
constexpr uint32_t kLinesBetweenClockChecks = 256;

struct PresentClock {
  std::chrono::steady_clock::time_point last{};
};
PresentClock& Presenting() {
  static PresentClock clock;
  return clock;
}

void PresentNowAndThen() {
  const uint32_t lines = GedcomExport().ExportLineCount;
  if (lines % kLinesBetweenClockChecks != 0) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - Presenting().last < kPresentInterval) return;
  Presenting().last = now;
  platform::PresentScreen();
}

const ExportOptions& Options() {
  return ExportState().Options;
}

// Each line written with progress is counted and shown on the progress line.
void CountProgressLine() {
  GedcomExportState& state = GedcomExport();
  // Counted before the display test, so the total is right even when no progress line is shown.
  ++state.ExportLineCount;
  if (!state.showProgress) return;
  ShowExportCounters();
  PresentNowAndThen();
}

}  // namespace

GedcomExportState& GedcomExport() {
  static GedcomExportState state;
  return state;
}

void ResetGedcomExport() {
  GedcomExportState& state = GedcomExport();
  // Dropping the writer gives its new file up (the run did not complete it).
  platform::TextWriter dropped = std::move(state.output);
  state = GedcomExportState{};
}

void ResetExportCounters() {
  GedcomExportState& state = GedcomExport();
  state.ExportLineCount = 0;
  state.PersonsExported = 0;
  state.FamiliesExported = 0;
  state.NoteFlagsKept = 0;
}

// Replace comes first because it can throw; outputOpen and outputName then keep their earlier
// values. The line writer is built afterwards on the new output, with CountProgressLine as its
// callback.
void CreateExportFile(std::string_view dosName, gedcom::LineCharset charset) {
  GedcomExportState& state = GedcomExport();
  state.output = platform::TextWriter::Replace(dosName);
  state.lines.emplace(state.output, CountProgressLine, charset);
  state.outputOpen = true;
  state.outputName = std::string(dosName);
}

void DiscardExportFile() {
  GedcomExportState& state = GedcomExport();
  state.outputOpen = false;
  state.lines.reset();
  state.output = platform::TextWriter();  // not closed: the new file is given up
}

void CloseExportFile() {
  GedcomExportState& state = GedcomExport();
  // Cleared before Close, which can throw, so that after a failure the state does not claim an
  // open file. The line writer goes before the output it writes to.
  state.outputOpen = false;
  state.lines.reset();
  state.output.Close();
}

// ---- Lines ----

void WriteDirectLine(std::string_view text) {
  GedcomExportState& state = GedcomExport();
  state.lines->WriteLineWithoutProgress(text);
  // Counted here because this path does not run the progress callback. The file must be open,
  // since lines is empty otherwise.
  ++state.ExportLineCount;
}

void WriteGedcomLine(std::string_view text) {
  // No count here: CountProgressLine does it, and adding one would count the line twice.
  GedcomExport().lines->WriteLine(text);
}

void WriteGedcomLine(std::initializer_list<std::string_view> parts) {
  GedcomExport().lines->WriteLine(parts);
}

// ---- Progress line ----

void DrawProgressLine() {
  if (!GedcomExport().showProgress) return;
  const config::PaletteState& p = config::Palette();
  tui::WriteText(3, kActionRow, p.Yellow, p.Blue, "Action:");
  tui::WriteText(3, kCounterRow, p.Yellow, p.Blue, kCounterLabels);
}

void ShowExportAction(std::string_view action) {
  if (!GedcomExport().showProgress) return;
  const config::PaletteState& p = config::Palette();
  // Clears the old action first, or a shorter text would leave the end of a longer one standing.
  tui::FillRect(11, kActionRow, 79, kActionRow, p.White, p.Blue);
  tui::WriteText(11, kActionRow, p.White, p.Blue, action);
  platform::PresentScreen();
}

// Does not test showProgress, so the caller has to, as CountProgressLine does. The numbers are
// drawn without clearing, which relies on them growing during an export.
void ShowExportCounters() {
  const GedcomExportState& state = GedcomExport();
  const config::PaletteState& p = config::Palette();
  tui::WriteText(kLineColumn, kCounterRow, p.White, p.Blue, std::to_string(state.ExportLineCount));
  tui::WriteText(kPersonsColumn, kCounterRow, p.White, p.Blue,
                 std::to_string(state.PersonsExported));
  tui::WriteText(kFamiliesColumn, kCounterRow, p.White, p.Blue,
                 std::to_string(state.FamiliesExported));
}

void WriteDateLine(std::string_view prefix, std::string_view date, std::string_view dateCode) {
  WriteGedcomLine({prefix, gedcom::DateQualifier(dateCode), gedcom::FormatGedcomDate(date)});
  if (!Options().ExportUniqueData) return;
  // Takes the level from the prefix so that the code line stands beside its date: "3 DATE " gives
  // 3. An empty prefix falls back to 2.
  const char level = prefix.empty() ? '2' : prefix.front();
  WriteGedcomLine({std::string_view(&level, 1), " DATA KINSTEAD DATE CODE: ", dateCode});
}

// The joined value ends at its last character that is not a comma: the
// parts after it are left out and the last part kept ends there.
void WritePlaceLine(const std::array<std::string, 4>& places) {
  // Searches from the end for the last part with text. For "Salem", "", "Ohio,", "" it drops the
  // fourth part, trims the third to "Ohio" and stops with count 3, giving "2 PLAC Salem,,Ohio".
  // The empty second part keeps its comma, so the later parts hold their positions.
  size_t count = places.size();
  std::string_view last;
  for (; count > 0; --count) {
    last = places[count - 1];
    while (!last.empty() && last.back() == ',') last.remove_suffix(1);
    if (!last.empty()) break;
  }
  if (count == 0) return;
  // Room for the largest case: the prefix, four parts and three commas.
  std::array<std::string_view, 8> parts;
  size_t used = 0;
  parts[used++] = "2 PLAC ";
  for (size_t k = 0; k < count; ++k) {
    if (k > 0) parts[used++] = ",";
    parts[used++] = k + 1 == count ? last : std::string_view(places[k]);
  }
  GedcomExport().lines->WriteLine(std::span<const std::string_view>(parts.data(), used));
}

void WritePlaceCodeLine(char level, const std::array<std::string, 4>& codes) {
  if (!Options().ExportUniqueData) return;
  std::array<char, 4> letters;
  // One character per place part, with a blank for an empty code so that the rest keep their
  // positions: "A", "", "CD", "" becomes "A C ".
  for (size_t k = 0; k < codes.size(); ++k) letters[k] = codes[k].empty() ? ' ' : codes[k].front();
  WriteGedcomLine({std::string_view(&level, 1), " DATA KINSTEAD PLACE CODES: ",
                   std::string_view(letters.data(), letters.size())});
}

// ---- Notes ----

std::string WriteGedcomNoteLines(std::string_view startPrefix, const NoteLineSource& source) {
  const bool strip = Options().StripBlankLines;
  std::string prefix(startPrefix);
  std::string line;
  while (source(line)) {
    const std::string_view text = strip ? text::TrimmedView(line, 'R') : std::string_view(line);
    // Skipping leaves the prefix alone, so blank lines at the start do not use up the opening NOTE
    // prefix. Without the strip option an empty line is written like the others.
    if (strip && text.empty()) continue;
    GedcomExport().lines->WriteContinuedLine(prefix, text);
    prefix = kContinuation;
  }
  return prefix;
}

std::string WriteNoteFileLines(std::string_view startPrefix, platform::TextReader& noteFile) {
  return WriteGedcomNoteLines(startPrefix, [&noteFile](std::string& line) {
    return noteFile.ReadLine(line, std::numeric_limits<size_t>::max());
  });
}

std::optional<platform::TextReader> OpenNoteFile(bool family, uint16_t number) {
  constexpr int kFileNotFound = 2;
  constexpr int kPathNotFound = 3;
  const store::StoreSettings& s = store::Store().settings;
  const store::NoteKind kind = family ? store::NoteKind::Family : store::NoteKind::Person;
  const std::string& notesPath = family ? s.FamilyNotesPath : s.PersonNotesPath;
  const std::string path = store::NoteFilePath(kind, number, notesPath, s.NotesInOneDirectory);
  int error = 0;
  std::optional<platform::TextReader> file = platform::TextReader::TryOpen(path, error);
  // Error 2 returns the empty optional: the directory is there and just the file is missing.
  if (file || error == kFileNotFound) return file;
  if (error != kPathNotFound) platform::FailDos(error, path);
  if (!s.NotesInOneDirectory) {
    const std::string directory =
        store::NoteDirectoryPath(kind, number, notesPath, s.NotesInOneDirectory);
    // A path error can also come while this directory exists, and then nothing is created.
    if (!platform::DirectoryExists(directory)) {
      const int made = platform::MakeDirectory(directory);
      if (made != 0) platform::FailDos(made, directory);
    }
  }
  return std::nullopt;
}

namespace {

void ClearNoteFileFlag(store::PersonRecord& person) {
  store::SetFlag(person.PersonFlags, store::kFlagNoteFile, false);
  const uint16_t n = person.RecordNumber;
  if (n == 0 || n > store::PersonCount()) return;  // never record 0 or beyond the file
  if (store::IsStoreFileReadOnly(store::StoreFile::Person)) {
    ++GedcomExport().NoteFlagsKept;
    return;
  }
  // Reads the stored record into the OtherPerson slot and changes the flag there, instead of
  // writing the person passed in. That one may hold names and places already encoded for export,
  // which would otherwise be saved to the database. Whatever OtherPerson held before is lost.
  store::PersonRecord& other = store::Store().OtherPerson;
  store::ReadPerson(n, other);
  store::SetFlag(other.PersonFlags, store::kFlagNoteFile, false);
  store::WritePerson(other);
}

}  // namespace

std::optional<platform::TextReader> ExistingPersonNoteFile(store::PersonRecord& person) {
  std::optional<platform::TextReader> file = OpenNoteFile(false, person.RecordNumber);
  if (!file) ClearNoteFileFlag(person);
  return file;
}

std::optional<platform::TextReader> ExistingFamilyNoteFile(const store::FamilyRecord& family) {
  return OpenNoteFile(true, family.RecordNumber);
}

// Holds the whole file in memory; a file without lines gives an empty vector.
std::vector<std::string> NoteFileLines(platform::TextReader& noteFile) {
  std::vector<std::string> lines;
  std::string line;
  while (noteFile.ReadLine(line, std::numeric_limits<size_t>::max())) lines.push_back(line);
  return lines;
}

}  // namespace ksged
