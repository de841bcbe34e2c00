// KSGED.DAT: the GEDCOM options KSGED keeps between runs, one record of 71
// bytes at position 0 in the program directory. Booleans are one byte, 0 =
// No, any other value = Yes (written as 1).
//
// OFFSET  SIZE  DESCRIPTION
//      0    51  GedcomFileName        length byte + 50 characters
//     51     1  ExportEvent1
//     52     1  ExportEvent2
//     53     1  ExportCensus
//     54     1  ExportNameChange
//     55     1  ExportAddress
//     56     1  ExportImmigration
//     57     1  ExportPassengerList
//     58     1  ExportSsn
//     59     1  ExportSource
//     60     1  ExportMisc
//     61     1  ExportUniqueData
//     62     1  StripBlankLines
//     63     1  ReplaceForeignChars
//     64     1  ExportInternalNotes
//     65     1  ExportExternalNotes
//     66     1  CombineNotes
//     67     1  ImportNotesMode       byte, the importer's notes answer
//     68     1  ImportSearchSuffixes  the importer's suffix search
//     69     2  not used; 1 and 1 in a new record, never read
//
// The record as read is kept in `raw` and packing writes the named fields
// over it, so the bytes of the name slot after the name and the two unused
// bytes pass through unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace ksged {

constexpr size_t kExportOptionsSize = 71;
constexpr size_t kGedcomFileNameLength = 50;

struct ExportOptions {
  std::string GedcomFileName;
  bool ExportEvent1 = true;
  bool ExportEvent2 = true;
  bool ExportCensus = true;
  bool ExportNameChange = true;
  bool ExportAddress = true;
  bool ExportImmigration = true;
  bool ExportPassengerList = true;
  bool ExportSsn = true;
  bool ExportSource = true;
  bool ExportMisc = true;
  bool ExportUniqueData = true;
  bool StripBlankLines = false;
  bool ReplaceForeignChars = false;
  bool ExportInternalNotes = true;
  bool ExportExternalNotes = true;
  bool CombineNotes = false;
  uint8_t ImportNotesMode = 0;
  bool ImportSearchSuffixes = true;
  std::array<uint8_t, kExportOptionsSize> raw{};
};

// A new record: all 71 bytes 1, then an empty file name (its 50 character
// bytes stay 1), StripBlankLines, ReplaceForeignChars and CombineNotes No and
// ImportNotesMode 0.
ExportOptions DefaultExportOptions();
// A shorter span reads as if padded with zeros.
ExportOptions UnpackExportOptions(std::span<const uint8_t> bytes);
std::array<uint8_t, kExportOptionsSize> PackExportOptions(const ExportOptions& options);

// The options of the run, from LoadExportOptions at start to
// SaveExportOptions at exit.
struct ExportOptionsState {
  std::string FileName = "KSGED.DAT";  // program directory
  ExportOptions Options = DefaultExportOptions();
  bool AncestralFileSubmission = false;  // the answer of the current export
};
ExportOptionsState& ExportState();
// Back to the state at program start (defaults in memory, nothing read).
void ResetExportOptions();

// Reads the record; when the file cannot be opened or holds less than one
// record, or its read fails, CreateDefaultOptions.
void LoadExportOptions();
// Writes the run's options as the record at position 0, keeping anything the
// file holds after it; a file removed while the program ran is written anew
// with them. The file is replaced whole, so a failure leaves the old one; it
// throws DosError.
void SaveExportOptions();
// Replaces the file with the default record, which becomes the run's
// options. A failure to write throws DosError.
void CreateDefaultOptions();

}  // namespace ksged
