/*
 * Reads person and family records from the store and turns each into a block or a table row of one
 * output file. The run functions pick the records and report progress, while the writer sends each
 * record through the field walks into a block or table sink. The text collects in memory and goes
 * to the file in large pieces, so a caller makes the writer, runs an export and then calls Close,
 * which writes what is left.
 */
#include "ksascii/ascii_export.h"

#include <algorithm>

#include "ksascii/ancestors.h"
#include "ksascii/block_lines.h"
#include "ksascii/family_block.h"
#include "ksascii/table_rows.h"
#include "store/file_set.h"
#include "store/record_scan.h"

namespace ksascii {
namespace {

// Record numbers are 16-bit: a longer file has no records beyond 65535.
constexpr int32_t kHighestRecordNumber = 65535;

void Shown(const ExportProgress& progress, uint16_t record) {
  if (progress.exporting) progress.exporting(record);
}

}  // namespace

ExportWriter::ExportWriter(std::string_view dosName, ExportKind kind, char delimiter,
                           OutputForm form)
    : file_(platform::TextWriter::Replace(dosName)),
      form_(form),
      labels_(EventLabelsOfDatabase()),
      delimiter_(delimiter),
      blocks_(delimiter) {
  if (form_ != OutputForm::Table) return;
  // The header comes from the same walk as the rows, run over a default record, so the column
  // names stand in the order of the values.
  TableSink header(delimiter_, true, rows_);
  if (kind == ExportKind::Persons)
    WalkPersonFields(store::PersonView{}, SupplementViews{}, labels_, header);
  else
    WalkFamilyFields(store::FamilyRecord{}, header);
}

void ExportWriter::Written(bool all) {
  // Blocks of this size go to the file without a copy into its buffer.
  constexpr size_t kLargeBlock = 256 * 1024;
  // The form is fixed at construction, so only one of the two buffers ever holds text and both can
  // be cleared below.
  const std::string_view text = form_ == OutputForm::Table ? rows_ : blocks_.Written();
  // With 200 KB collected the text waits for later records; from 262144 bytes on it is written.
  // Close passes true, or the remainder would never reach the file.
  if (!all && text.size() < kLargeBlock) return;
  file_.Write(text);
  rows_.clear();
  blocks_.Clear();
}

void ExportWriter::WritePerson(const store::PersonView& person) {
  // The supplements are one member reused for each person, so they must be loaded before either
  // walk reads them.
  LoadSupplements(person.RecordNumber, person.PersonFlags, supplements_);
  if (form_ == OutputForm::Table) {
    TableSink row(delimiter_, false, rows_);
    WalkPersonFields(person, supplements_, labels_, row);
  } else {
    WalkPersonFields(person, supplements_, labels_, blocks_);
  }
  ++records_;
  Written(false);
}

void ExportWriter::WriteFamily(const store::FamilyRecord& family) {
  if (form_ == OutputForm::Table) {
    TableSink row(delimiter_, false, rows_);
    WalkFamilyFields(family, row);
  } else {
    WalkFamilyFields(family, blocks_);
  }
  ++records_;
  Written(false);
}

void ExportWriter::Close() {
  Written(true);
  file_.Close();
}

// The persons are read many at a time straight into the scan's buffer and
// viewed there.
uint32_t ExportAllPersons(ExportWriter& out, const ExportProgress& progress) {
  store::SupplementaryReading reading;
  const int32_t total = store::PersonCount();
  // A count of 70000 gives 65535 here, while the progress calls still receive 70000 as the total.
  const auto last = static_cast<uint32_t>(std::min(total, kHighestRecordNumber));
  uint32_t written = 0;
  store::RecordScan scan(store::StoreFile::Person, 1, last, store::ScanReadFailure::Throws);
  uint16_t n = 0;
  std::span<uint8_t> bytes;
  while (scan.Next(n, bytes)) {
    store::PersonView person;
    store::View(bytes.first<store::kPersonRecordSize>(), person);
    if (person.Deleted == 0) {
      Shown(progress, person.RecordNumber);
      out.WritePerson(person);
      ++written;
    }
    if (progress.advanced) progress.advanced(n, total);
  }
  // Persons the count promised and the file no longer holds.
  if (scan.End() <= last) store::FailRecordPastEnd(store::StoreFile::Person, scan.End());
  return written;
}

uint32_t ExportAllFamilies(ExportWriter& out, const ExportProgress& progress) {
  const int32_t total = store::FamilyCount();
  const int32_t last = std::min(total, kHighestRecordNumber);
  uint32_t written = 0;
  store::FamilyRecord family;
  // The counter is wider than a record number: with `last` at 65535 a 16-bit one would wrap to 0
  // and the loop would not end.
  for (int32_t n = 1; n <= last; ++n) {
    store::ReadRecord(store::StoreFile::Family, static_cast<uint16_t>(n), family);
    if (family.Deleted == 0) {
      Shown(progress, family.RecordNumber);
      out.WriteFamily(family);
      ++written;
    }
    if (progress.advanced) progress.advanced(n, total);
  }
  return written;
}

void ExportOnePerson(ExportWriter& out, uint16_t n, const ExportProgress& progress) {
  store::SupplementaryReading reading;
  // The local keeps the bytes alive for as long as the view is used.
  const store::PersonBytes bytes = store::ReadCachedPersonBytes(n);
  store::PersonView person;
  store::View(bytes, person);
  Shown(progress, person.RecordNumber);
  out.WritePerson(person);
}

void ExportOneFamily(ExportWriter& out, uint16_t n, const ExportProgress& progress) {
  store::FamilyRecord family;
  store::ReadRecord(store::StoreFile::Family, n, family);
  Shown(progress, family.RecordNumber);
  out.WriteFamily(family);
}

uint32_t ExportPersonAndAncestors(ExportWriter& out, uint16_t n, int generations, bool emptyRecords,
                                  const ExportProgress& progress) {
  store::SupplementaryReading reading;
  const int limit = BoundedGenerations(generations);
  uint32_t written = 0;
  int32_t expected = 0;
  // Real and empty persons share this path, so the count returned includes the empty blocks.
  const auto write = [&](uint16_t person) {
    ExportOnePerson(out, person, progress);
    ++written;
  };
  VisitAncestorsInOrder(n, limit, [&](const AncestorEntry& entry) {
    // `expected` is the number the next block stands for, which needs the entries in ascending
    // order. With entries 1, 2 and 5 it is 3 when 5 arrives, so two empty blocks stand for 3 and 4
    // before person 5's own.
    ++expected;
    while (emptyRecords && expected < entry.number) {
      write(0);
      ++expected;
    }
    write(entry.person);
  });
  // Every number of the generations asked for has its block.
  const int32_t lastNumber = (int32_t{1} << limit) - 1;
  // For a limit of 3 the last number is 7. When the last entry was 5, two more empty blocks fill 6
  // and 7.
  if (emptyRecords)
    for (; expected < lastNumber; ++expected) write(0);
  return written;
}

}  // namespace ksascii
