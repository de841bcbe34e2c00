// The state of one GEDCOM import run and the services every pass uses: the
// current line with its reader, the progress line, the user's abort, the
// product's note files and the two temporary files.
//
// KS.TMP, records of 13 bytes, one per person imported, in file order from
// record 0:
//
// OFFSET  SIZE  DESCRIPTION
//      0    11  Xref          length byte + 10 characters, zero-padded
//     11     2  PersonNumber  the person's new record number (word)
//
// KS2.TMP, records of 88 bytes, one per source record line of the file:
//
// OFFSET  SIZE  DESCRIPTION
//      0    11  Xref          length byte + 10 characters
//     11    77  Title         length byte + 76 characters
//
// Both lie in the configuration's work path (or the current directory when
// KS.TMP cannot be made there) and are erased at the end of the run. Pass 3
// looks identifiers up through an index of KS.TMP held in memory, which
// gives the answers of a search through windows of 1000 records of the file.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "gedcom/line_reader.h"
#include "ksged/import_slots.h"
#include "platform/dos_file.h"
#include "store/file_set.h"

namespace ksged {

constexpr size_t kXrefMapRecordSize = 13;
constexpr size_t kSourceTitleRecordSize = 88;
constexpr size_t kXrefLength = 10;
constexpr size_t kSourceTitleLength = 76;
constexpr uint32_t kXrefWindow = 1000;

struct XrefMapRecord {
  std::string Xref;
  uint16_t PersonNumber = 0;
};
std::array<uint8_t, kXrefMapRecordSize> PackXrefMapRecord(const XrefMapRecord& record);
XrefMapRecord UnpackXrefMapRecord(std::span<const uint8_t> bytes);

struct SourceTitleRecord {
  std::string Xref;
  std::string Title;
};
std::array<uint8_t, kSourceTitleRecordSize> PackSourceTitleRecord(const SourceTitleRecord& r);
SourceTitleRecord UnpackSourceTitleRecord(std::span<const uint8_t> bytes);

// Identifier lookups of pass 3 with the results of the window search: the
// loaded window is searched first; on a miss the windows are searched from
// the first, and the one holding the match (or the last one read) stays
// loaded.
// Hashes an identifier given as a view, so that maps keyed by identifiers
// are looked up without a copy.
struct XrefHash {
  using is_transparent = void;
  size_t operator()(std::string_view xref) const { return std::hash<std::string_view>{}(xref); }
};

struct XrefIndex {
  // One record of KS.TMP: its identifier (at most kXrefLength characters,
  // as the file holds them) and its record index.
  struct Entry {
    std::array<char, kXrefLength> xref{};
    uint8_t length = 0;
    uint32_t index = 0;
    std::string_view Xref() const { return {xref.data(), length}; }
  };
  // Sorted by identifier, then by record index: the records of one
  // identifier side by side, ascending (16 bytes a record).
  std::vector<Entry> entries;
  uint32_t records = 0;           // records of KS.TMP
  uint32_t window = 0;            // the loaded window
  uint32_t windowEntries = 0;     // entries the last window read delivered
  uint32_t windowsRead = 0;       // windows read from KS.TMP by lookups (for the progress)
  std::vector<uint16_t> numbers;  // PersonNumber by record index

  void Build(const std::vector<XrefMapRecord>& map);
  void LoadWindow(uint32_t b);
  // The person number of `xref`, or 0. `personsImported` bounds the windows
  // searched on a miss.
  uint16_t Lookup(std::string_view xref, uint32_t personsImported);
};

// What the progress line shows.
struct ImportProgress {
  int pass = 0;
  int32_t lines = 0;
  uint16_t persons = 0;
  uint16_t families = 0;
};

struct ImportState {
  // The answers of the run.
  uint8_t notesMode = 0;
  bool searchSuffixes = true;
  // Screens, questions and key waits (off for the command line).
  bool interactive = true;
  // Called after every counted line (the command line reports from it).
  std::function<void(const ImportProgress&)> onProgress;
  // Where messages go when there is no screen (standard error).
  std::ostream* log = nullptr;

  gedcom::GedcomLineReader reader;
  std::string CurrentLine;
  uint8_t PassNumber = 1;
  int32_t LineCount = 0;
  uint32_t LineReads = 0;  // calls of ReadGedcomLine (lines counted or not)
  uint16_t PersonsImported = 0;
  uint16_t FamiliesImported = 0;
  bool ImportAborted = false;
  bool DatabaseFull = false;
  bool ProductFile = false;
  bool KsdfFile = false;
  bool CompactDialect = false;
  int HeaderRow = 5;

  // Temporary files.
  std::string tempPrefix;  // work path (or empty) before KS.TMP
  platform::DosFile xrefFile;
  uint32_t xrefRecords = 0;
  std::vector<uint8_t> xrefPending;  // records not yet written, a window at most
  platform::DosFile sourceFile;
  uint32_t sourceRecords = 0;
  std::unordered_map<std::string, std::string> sourceTitles;  // first title of each identifier
  // The note records of the file (pass 1), by identifier: their lines with
  // CONC joined and CONT split, as a NOTE that points to one is stored.
  std::unordered_map<std::string, std::vector<std::string>, XrefHash, std::equal_to<>> noteRecords;
  XrefIndex xrefIndex;

  // Where a deleted person or family slot was last found (the search for the
  // next free slot goes on from there).
  uint32_t deletedPersonCursor = 0;
  uint32_t deletedFamilyCursor = 0;
  // What earlier owners left of the person numbers pass 2 may give.
  StaleRecords staleRecords;

  // Supplementary files pass 2 opens on demand and keeps open to its end
  // (bits by store::StoreFile): used by the pass, and opened while the
  // database held no person (such an open counts no record, so the next use
  // opens the file again to count what it holds).
  uint32_t passFilesUsed = 0;
  uint32_t passFilesUncounted = 0;

  // The note file of the current person or family.
  platform::TextWriter noteFile;
  bool noteFileOpen = false;
  // Note subdirectories found or made by this run, not looked for again.
  std::unordered_set<std::string> noteDirectories;

  int64_t lastPresentMs = 0;
};
// The import asks for its state many times for every line: an object of
// its own with an accessor that inlines to its address.
namespace detail {
extern ImportState theImportState;
}
inline ImportState& Import() {
  return detail::theImportState;
}
// Back to the start of a run (the answers and the hooks stay).
void ResetImportRun();
// Everything back to the program start.
void ResetImport();

// ---- Lines ----
// The next non-empty line into CurrentLine (empty at the end of the file or
// after a confirmed abort). In passes 2 and 3 a waiting ESC asks whether to
// abort.
void ReadGedcomLine();
// The next line that can begin a record (level 0) into CurrentLine, as
// ReadGedcomLine would read it after reading and dropping the lines before
// it: those are counted, but not converted or copied.
void ReadNextLevelZeroLine();
bool AtEndOfFile();
// The level of CurrentLine is below 2 and it is not empty, or the file ended.
bool AtBlockEnd();
// Counts the line and shows the four counters on row 22.
void ShowImportProgress();
// Decides once, before pass 2, whether the file is written in the compact
// dialect (pointers on the line after HUSB, WIFE and CHIL; dates of eight
// digits and a code), from the first line of a person or family record
// that shows either form: a HUSB, WIFE or CHIL line, or a DATE line. The
// product's own files are never compact. The reader is rewound after it.
void DecideCompactDialect();
// The progress line's counters, redrawn.
void DrawImportCounters();

// ---- Messages ----
// "This database is full." popup (or a line on standard error without a screen).
void ShowDatabaseFull();

// ---- Record numbers ----
// A number for a new record of PERSON.DAT or FAMILY.DAT (`recordSize` bytes a
// record, the last byte set on a deleted one). While the settings count
// deleted records (`deletedRecords`), the next deleted record after
// `deletedCursor` is taken again; when the search finds none the count is
// cleared. Else the record after the last one, or 0 when the file holds
// 65535 records: then the "database is full" message is shown and
// DatabaseFull set.
uint16_t AllocateRecordNumber(store::StoreFile file, size_t recordSize, uint16_t& deletedRecords,
                              uint32_t& deletedCursor);

// ---- Temporary files ----
// Creates KS.TMP (falling back to the current directory) and KS2.TMP.
void CreateImportTempFiles();
// Appends to KS.TMP (written a window of records at a time).
void AppendXref(std::string_view xref, uint16_t personNumber);
// Writes what AppendXref holds back.
void FlushXrefs();
void AppendSourceTitle(std::string_view xref, std::string_view title);
// Reads KS2.TMP into the title map (start of pass 2).
void LoadSourceTitles();
// The title of the first source record with this identifier.
std::optional<std::string> FindSourceTitle(std::string_view xref);
// Reads KS.TMP into the identifier index and loads window 0 (start of pass 3).
void LoadXrefIndex();
uint16_t LookupXref(std::string_view xref);
// Closes and erases both files.
void RemoveImportTempFiles();

// ---- Note files ----
// Opens the note file of a person or family unless it is open already: a
// new, empty file (one left by an earlier owner of the number is emptied; the
// per-hundred directory is made when missing).
void OpenImportNoteFile(bool family, uint16_t recordNumber);
void WriteImportNoteLine(std::string_view text);
void CloseImportNoteFile();

}  // namespace ksged

namespace ksged {

// ---- Note texts ----
// Widths of the places a note line goes to.
constexpr size_t kNoteFileLineLength = 255;
constexpr size_t kInternalNoteLineLength = 76;

// The lines of the note whose NOTE line is CurrentLine (its text from column
// 8) and of the continuation lines after it: a CONC line continues the line
// before it, any other continuation starts a new line. A text that points to
// a note record of the file ("@N1@") gives that record's lines. Leaves the
// first line that does not continue the note.
std::vector<std::string> ReadNoteText();
// The first line of the note a NOTE value gives: the value itself, or the
// first line of the note record it points to.
std::string NoteValue(std::string_view value);
// Pass 1: keeps the note record whose record line ("0 @N1@ NOTE text") is
// CurrentLine, with its CONC and CONT lines; leaves the first other line.
void CollectNoteRecord();
// Writes the lines to the open note file, each longer one going on in the
// next line of the file.
void WriteNoteText(const std::vector<std::string>& lines);
// Copies a NOTE and its continuation lines into the open note file
// (ReadNoteText, WriteNoteText); leaves the first other line.
void WriteNoteLines();

}  // namespace ksged
