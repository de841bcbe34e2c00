// The export runs without their screens: the output file, the blocks (or
// table rows) of all persons, all families, one person, one family, or one
// person and the ancestors, with the progress handed to the caller. The
// screens and the command line both run these, so that they write the same
// files for the same answers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ksascii/block_lines.h"
#include "ksascii/person_block.h"
#include "platform/dos_file.h"
#include "store/family_record.h"
#include "store/person_record.h"

namespace ksascii {

// The four delimiters on offer.
constexpr std::string_view kDelimiters = ",*|~";

enum class ExportKind { Persons, Families };
enum class OutputForm { Blocks, Table };

// An output file being written: it is written under a hidden name beside
// the file it replaces and takes that name only at Close, so that a failed
// export leaves any file of the name as it was (and no part of the new
// one). A table starts with its header row.
class ExportWriter {
 public:
  ExportWriter(std::string_view dosName, ExportKind kind, char delimiter,
               OutputForm form = OutputForm::Blocks);
  // The person's block (its supplementary records looked up).
  void WritePerson(const store::PersonView& person);
  void WriteFamily(const store::FamilyRecord& family);
  // The rest written and the file put in place; failures throw DosError.
  void Close();
  uint32_t RecordsWritten() const { return records_; }

 private:
  // The records written out since the last call go to the file once they
  // fill a large block (`all`: whatever they hold).
  void Written(bool all);

  platform::TextWriter file_;
  OutputForm form_;
  EventLabels labels_;
  SupplementViews supplements_;
  char delimiter_;
  BlockSink blocks_;  // the blocks written out
  std::string rows_;  // the table rows written out
  uint32_t records_ = 0;
};

// What the screens show while an export runs; either may be empty.
struct ExportProgress {
  std::function<void(uint16_t record)> exporting;                // a record's block is written next
  std::function<void(int32_t current, int32_t total)> advanced;  // after each record read
};

// Every person from 1 to PersonCount that is not deleted; `advanced` after
// each record read with its place in the file and PersonCount (the place,
// not the number the record holds, so that a damaged number cannot send the
// bar back). Returns the blocks written.
uint32_t ExportAllPersons(ExportWriter& out, const ExportProgress& progress);
// The same over FAMILY.DAT.
uint32_t ExportAllFamilies(ExportWriter& out, const ExportProgress& progress);
// Person n's block (record 0 gives an empty block).
void ExportOnePerson(ExportWriter& out, uint16_t n, const ExportProgress& progress);
// Family n's block, deleted or not.
void ExportOneFamily(ExportWriter& out, uint16_t n, const ExportProgress& progress);
// Person n and the ancestors up to `generations` (BoundedGenerations) in
// Ahnentafel order. With `emptyRecords` every number from 1 to
// 2^generations - 1 has its block, the missing ancestors an empty one
// (record 0's). Returns the blocks written.
uint32_t ExportPersonAndAncestors(ExportWriter& out, uint16_t n, int generations, bool emptyRecords,
                                  const ExportProgress& progress);

}  // namespace ksascii
