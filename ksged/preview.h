// KSGED's "Preview a Gedcom File": one reading of a GEDCOM file, without the
// database, that shows its header, counts its persons and families, sorts
// the persons by name into a list file and shows them in a scrolling list,
// with a window that tells what an import of the file would cost in disk
// space. `ksged --preview FILE` does the same reading for scripts.
//
// KS.TMP, the list file, fixed records of 76 bytes; record 0 is all zero
// and record n holds the n-th person in name order:
//
// OFFSET  SIZE  DESCRIPTION
//      0     2  Position  the record's own number (word); 65535 for every
//                         record beyond it (the list counts its records itself)
//      2    40  Name      length byte + 39: "Surname, Given names (Title)"
//     42     2  Sex       length byte + 1: the SEX value's first character
//     44    16  Born      length byte + 15: the birth DATE as written, blanks
//                         normalised, right-aligned
//     60    16  Died      length byte + 15: the death DATE, the same way
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_file.h"
#include "store/sort_engine.h"

namespace ksged {

constexpr size_t kPreviewRecordSize = 76;
constexpr size_t kPreviewNameLength = 39;
constexpr size_t kPreviewDateLength = 15;
// What a record of PERSON.DAT and of FAMILY.DAT takes on disk.
constexpr int64_t kPersonBytesNeeded = 696;
constexpr int64_t kFamilyBytesNeeded = 209;

struct PreviewRecord {
  uint16_t Position = 0;
  std::string Name;
  std::string Sex;
  std::string Born;
  std::string Died;
};
std::array<uint8_t, kPreviewRecordSize> PackPreviewRecord(const PreviewRecord& record);
PreviewRecord UnpackPreviewRecord(std::span<const uint8_t> bytes);
// The Name text of a packed record, without a copy.
std::string_view PackedPreviewName(std::span<const uint8_t> bytes);

// ---- The texts of a listed person ----
// The value of a "1 NAME" line taken into Name: with a "/", the text after
// the first one (every "/" removed) is the surname and the text before it
// the given names: "John /Smith/ Jr" gives "Smith Jr, John"; without one,
// the given names follow the Name so far, or "???" when it is empty:
// "Anna" gives "???, Anna". Cut to 39 characters.
void TakePreviewName(std::string& name, std::string_view value);
// A TITL value is appended in parentheses to a Name that has been given.
void TakePreviewTitle(std::string& name, std::string_view title);
// A DATE value with its blanks trimmed and runs of blanks made one,
// right-aligned in 15 columns (a longer text keeps its first 15).
std::string NormalisedPreviewDate(std::string_view value);

// ---- The list file ----
// KS.TMP, created with its zero record; erased when the object ends.
// Records are appended through a buffer and read one at a time.
class PreviewListFile {
 public:
  // Creates the file (a failure throws DosError).
  explicit PreviewListFile(std::string dosPath);
  ~PreviewListFile();
  PreviewListFile(const PreviewListFile&) = delete;
  PreviewListFile& operator=(const PreviewListFile&) = delete;

  // Appends a record whose Position is set to its own number.
  void Append(std::span<const uint8_t> packed);
  // Writes what Append holds back (a failure throws DosError).
  void Flush();
  // The records after record 0.
  uint32_t Records() const { return records_; }
  // Record k (1 ... Records()) as the file holds it.
  PreviewRecord Read(uint32_t k);
  // Every record from 1 on, read in long runs.
  void ReadInOrder(const std::function<void(const PreviewRecord&)>& each);
  // Closes and erases the file; nothing is thrown.
  void Remove() noexcept;

 private:
  std::string dosPath_;
  platform::DosFile file_;
  uint32_t records_ = 0;
  std::vector<uint8_t> pending_;
};

// ---- Reading ----

// What the reading found. The counts are of every person and family record
// of the file, however many.
struct PreviewCounts {
  uint32_t persons = 0;
  uint32_t families = 0;
  int sortError = store::kSortOk;
};

// How a reading shows its work: on the screen (header display, counters,
// spinner) or not at all.
struct PreviewReadOptions {
  bool screen = true;
  store::SortOptions sort;  // its spill file is KSINDEX.TMP of the current directory
};

// The GEDCOM file could not be opened or read (its DOS error number).
struct GedcomUnreadable {
  int number = 0;
};

// Reads the GEDCOM file once, hands every person to the sort engine by Name
// and appends them in order to the list file. Throws GedcomUnreadable when
// the GEDCOM file fails, DosError when the list file does; a failure of the
// sort engine is returned in sortError, with the list file left short.
PreviewCounts ReadGedcomIntoList(const std::string& gedcomFile, PreviewListFile& list,
                                 const PreviewReadOptions& options);

// What a failed sort means, for a message ("Sort error 10: writing
// KSINDEX.TMP failed.").
std::string SortErrorText(int sortError);

// The disk space an import of the file would need.
int64_t BytesNeeded(const PreviewCounts& counts);
// Free bytes of the current drive (the program directory's).
int64_t CurrentDriveFreeSpace();

// ---- The screens ----

// Main-menu entry 1: the file-name prompt, the reading, the list, the end.
void PreviewGedcom();
// The scrolling list of the list file's records, with the information
// window on "I"; the "No records were read from the gedfile." popup when it
// holds none.
void PreviewList(PreviewListFile& list, const PreviewCounts& counts, std::string_view gedcomFile);
// The information window: the file, the counts and the bytes they need, the
// free space.
void GedfileInformation(const PreviewCounts& counts, std::string_view gedcomFile);

// A framed "Error" popup with the lines (at most three) that waits for a key.
void ShowPreviewError(const std::vector<std::string>& lines);

// ---- Command line ----
// ksged --preview FILE: the persons in list order on `out` (Name, Sex, Born,
// Died separated by tabs, in UTF-8), the figures of the information window
// on `err`. Returns 0, 2 when the file is missing or cannot be read, 1 for
// wrong words, or a DOS error number when a temporary file fails.
int PreviewCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);

}  // namespace ksged
