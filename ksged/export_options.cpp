/*
 * Converts the options between a struct and a fixed-size byte record, and keeps that record in a
 * file. Unpacking and packing walk the same table of offsets and members, so the two directions
 * cannot drift apart. Loading, saving and creating defaults all work on the one shared state,
 * which the exporters read.
 */
#include "ksged/export_options.h"

#include <utility>

#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "store/byte_span.h"

namespace ksged {
namespace {

constexpr size_t kFileNameOffset = 0;
// Lies between two Boolean offsets but stays out of the table, because its whole byte value is
// kept where the table reduces a byte to 0 or 1.
constexpr size_t kImportNotesModeOffset = 67;

// The Boolean fields and their offsets, in storage order.
constexpr std::pair<size_t, bool ExportOptions::*> kBooleanFields[] = {
    {51, &ExportOptions::ExportEvent1},         {52, &ExportOptions::ExportEvent2},
    {53, &ExportOptions::ExportCensus},         {54, &ExportOptions::ExportNameChange},
    {55, &ExportOptions::ExportAddress},        {56, &ExportOptions::ExportImmigration},
    {57, &ExportOptions::ExportPassengerList},  {58, &ExportOptions::ExportSsn},
    {59, &ExportOptions::ExportSource},         {60, &ExportOptions::ExportMisc},
    {61, &ExportOptions::ExportUniqueData},     {62, &ExportOptions::StripBlankLines},
    {63, &ExportOptions::ReplaceForeignChars},  {64, &ExportOptions::ExportInternalNotes},
    {65, &ExportOptions::ExportExternalNotes},  {66, &ExportOptions::CombineNotes},
    {68, &ExportOptions::ImportSearchSuffixes},
};

}  // namespace

// Builds bytes and unpacks them instead of setting members, so that raw is filled as well. Packing
// later starts from raw, which is how the bytes without a named field get their value of 1.
ExportOptions DefaultExportOptions() {
  std::array<uint8_t, kExportOptionsSize> bytes;
  bytes.fill(1);
  store::SpanWriter out(bytes);
  out.Byte(kFileNameOffset, 0);
  out.Byte(62, 0);  // StripBlankLines
  out.Byte(63, 0);  // ReplaceForeignChars
  out.Byte(66, 0);  // CombineNotes
  out.Byte(kImportNotesModeOffset, 0);
  return UnpackExportOptions(bytes);
}

ExportOptions UnpackExportOptions(std::span<const uint8_t> bytes) {
  ExportOptions options;
  // The record is copied into the full-size raw array first and the fields are read from there, so
  // no offset can lie beyond a short input.
  store::SpanReader(bytes).Copy(0, options.raw);
  store::SpanReader in(options.raw);
  options.GedcomFileName = in.PrefixedText(kFileNameOffset, kGedcomFileNameLength);
  for (const auto& [offset, field] : kBooleanFields) options.*field = in.Byte(offset) != 0;
  options.ImportNotesMode = in.Byte(kImportNotesModeOffset);
  return options;
}

std::array<uint8_t, kExportOptionsSize> PackExportOptions(const ExportOptions& options) {
  auto bytes = options.raw;
  store::SpanWriter out(bytes);
  out.PrefixedText(kFileNameOffset, kGedcomFileNameLength, options.GedcomFileName);
  // A byte read as 7 counts as true and is written back as 1.
  for (const auto& [offset, field] : kBooleanFields) out.Byte(offset, options.*field ? 1 : 0);
  out.Byte(kImportNotesModeOffset, options.ImportNotesMode);
  return bytes;
}

ExportOptionsState& ExportState() {
  static ExportOptionsState state;
  return state;
}

// The file name and the answer of the current export go back to their defaults too.
void ResetExportOptions() {
  ExportState() = ExportOptionsState{};
}

void CreateDefaultOptions() {
  ExportOptionsState& state = ExportState();
  state.Options = DefaultExportOptions();
  platform::ReplaceWholeFile(state.FileName, PackExportOptions(state.Options));
}

void LoadExportOptions() {
  ExportOptionsState& state = ExportState();
  int error = 0;
  auto file = platform::DosFile::TryOpen(state.FileName, platform::OpenMode::Read, error);
  if (!file) return CreateDefaultOptions();
  std::array<uint8_t, kExportOptionsSize> bytes{};
  size_t got = 0;
  try {
    got = file->ReadAt(0, bytes);
  } catch (const platform::DosError&) {
    got = 0;  // an unreadable record counts as a missing one
  }
  // Closed before the defaults may be written, since CreateDefaultOptions replaces this same file.
  file->Close();
  // A partial record is not used at all: 70 bytes read still lead to the defaults.
  if (got < kExportOptionsSize) return CreateDefaultOptions();
  state.Options = UnpackExportOptions(bytes);
}

void SaveExportOptions() {
  const ExportOptionsState& state = ExportState();
  platform::ReplaceFileStart(state.FileName, PackExportOptions(state.Options));
}

}  // namespace ksged
