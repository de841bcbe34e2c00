// The output of a GEDCOM export: the file, its counted lines (written by the
// GEDCOM line writer) with the progress line, and the date, place and
// note-line rules shared by every record.
//
// The file is the product's own dialect of GEDCOM 2.1/2.2: one line per
// record line, CR LF endings, code page 437 characters as stored, at most 255
// characters a line; a note line too long for that goes on in CONC lines. Cross-reference
// identifiers are the record numbers: "@I<person>@", "@F<family>@".
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gedcom/line_writer.h"
#include "platform/dos_file.h"
#include "store/family_record.h"
#include "store/flag_set.h"
#include "store/person_record.h"
#include "store/supplementary.h"

namespace ksged {

// The export in progress: its output file and counters, and the submitter
// values typed for it. One export at a time.
struct GedcomExportState {
  platform::TextWriter output;
  // Writes the lines into `output` while the file is open.
  std::optional<gedcom::LineWriter> lines;
  bool outputOpen = false;
  std::string outputName;  // the DOS name the file was created under
  uint32_t ExportLineCount = 0;
  uint16_t PersonsExported = 0;
  uint16_t FamiliesExported = 0;
  // Persons whose missing note file's flag stays set in PERSON.DAT, which
  // was opened for reading only.
  uint16_t NoteFlagsKept = 0;
  // The progress line is drawn and kept up to date (off for the command line).
  bool showProgress = true;
};
GedcomExportState& GedcomExport();
// Gives an open output file up (DiscardExportFile) and returns to the start
// state.
void ResetGedcomExport();

// Counters to 0 (the file-name prompt does this at the start of each export).
void ResetExportCounters();
// Begins the output file: it is written under a hidden name beside dosName
// and takes that name only when CloseExportFile completes it, so that a
// failed export never leaves a partial file nor loses the file it was to
// replace. Its lines are written in `charset` (code page 437 for the
// product's dialect, UTF-8 for the standard form). Failures throw DosError.
void CreateExportFile(std::string_view dosName,
                      gedcom::LineCharset charset = gedcom::LineCharset::Cp437);
// Writes the rest of the output file and puts it in place of any file of
// its name; failures throw DosError (the old file then stays).
void CloseExportFile();
// Gives the output file up: its new file is removed, a file of its name is
// left as it was.
void DiscardExportFile();

// ---- Lines ----

// Writes one line through the line writer (gedcom/line_writer.h);
// ExportLineCount + 1. The progress display is not refreshed (the header
// and the submitter record are written this way).
void WriteDirectLine(std::string_view text);
// WriteDirectLine, then the counters shown on the progress line.
void WriteGedcomLine(std::string_view text);
// The same for a line joined from its parts: WriteGedcomLine({"1 SEX ", sex}).
void WriteGedcomLine(std::initializer_list<std::string_view> parts);

// ---- Progress line (rows 21 and 22) ----

// "Action:" at column 3, row 21 and the counter labels on row 22.
void DrawProgressLine();
// The action text at column 11, row 21 (the rest of the row cleared).
void ShowExportAction(std::string_view action);
// The three counters at columns 9, 40 and 70 of row 22.
void ShowExportCounters();

// ---- Shared formatting rules ----

// prefix ("2 DATE " or "3 DATE ") + qualifier + formatted date; with the
// unique data option, then "<level> DATA KINSTEAD DATE CODE: " + code.
void WriteDateLine(std::string_view prefix, std::string_view date, std::string_view dateCode);
// "2 PLAC " + the four parts joined by ",", trailing commas removed; written
// only when a place remains.
void WritePlaceLine(const std::array<std::string, 4>& places);
// "<level> DATA KINSTEAD PLACE CODES: " + the four codes, an empty code as
// one blank (with the unique data option only).
void WritePlaceCodeLine(char level, const std::array<std::string, 4>& codes);

// A source of note lines: fills `line` and returns true, or false at the end.
using NoteLineSource = std::function<bool(std::string& line)>;
// Writes note lines: each line as the prefix in force + its text, the prefix
// becoming "2 CONT " after the first line written; a line longer than a
// GEDCOM line goes on in "2 CONC " lines, cut beside characters that are not
// blanks where it can be. With the strip option trailing blanks are removed
// and lines left empty are skipped. Returns the prefix in force afterwards.
std::string WriteGedcomNoteLines(std::string_view startPrefix, const NoteLineSource& source);
// Writes the lines of a note text file, each whole however long. Returns
// the prefix in force afterwards.
std::string WriteNoteFileLines(std::string_view startPrefix, platform::TextReader& noteFile);
// The person's or family's note file opened for reading, or nothing when no
// file has its name. When the notes are spread over subdirectories and the
// record's per-hundred subdirectory is missing, it is created (a failure
// throws DosError). A directory or other non-file in the note file's place is
// a fatal error (DOS 5), since taking it for a missing note would lose the
// note the user may still be moving into place. One open is the whole test:
// the subdirectory is looked at only when the open finds no path.
std::optional<platform::TextReader> OpenNoteFile(bool family, uint16_t number);

// ---- What an export reads beside the person and family records ----

// The person's record of a supplementary file, when the export wants it,
// the person's flag says it exists and it does (a flag without its record
// gives nothing). Found through the store's owner index.
template <class Record>
bool WantedSupplementary(const store::PersonRecord& person, store::SupplementaryKind kind,
                         bool wanted, Record& record) {
  if (!wanted || !store::TestFlag(person.PersonFlags, store::FlagBitOf(kind))) return false;
  return store::FindSupplementaryIndexed(kind, person.RecordNumber, record);
}
// The person's note file (flag 0 set), open, when it exists. When it does
// not, flag 0 is cleared in `person` and in PERSON.DAT, so that the database
// no longer claims a note file that is absent (unless PERSON.DAT was opened
// for reading only: the run counts the flags it keeps).
std::optional<platform::TextReader> ExistingPersonNoteFile(store::PersonRecord& person);
// The family's note file (FamilyHasNotes set), open, when it exists; a
// missing one leaves the family record as it is.
std::optional<platform::TextReader> ExistingFamilyNoteFile(const store::FamilyRecord& family);
// Every line of a note text file, each whole however long (a failed read
// throws DosError).
std::vector<std::string> NoteFileLines(platform::TextReader& noteFile);

}  // namespace ksged
