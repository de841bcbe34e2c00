// The one bulk record routine: a scan over a range of a file's records that
// reads them many at a time straight into a buffer, hands each record's bytes
// to a visit, and writes back the records the visit changed.
//
// The scan keeps to what the store holds of the file:
// - PERSON.DAT records go as UpdatePersonBytes changes them: the visit gets
//   them in their repacked form (field_codec.h), a record not in that form
//   is written back even when the visit changes nothing, and a record a
//   cache slot holds is changed in its slot;
// - a write through the store to a record the scan holds but has not handed
//   over yet (a visit may write other records) reaches the held copy, and a
//   cut drops the held records beyond it, so the scan always hands over what
//   the file holds;
// - each record is handed over once, in ascending order.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "store/file_set.h"

namespace store {

// The bytes a scan reads at a time: enough for the file layer to read the
// records straight into the scan's buffer (past the block cache's blocks).
// Measured on the Datamend benchmark's database, the mend took 0.029 s with
// reads of 256 KiB, 0.027 s with 512 KiB, 0.025 s with 1 MiB and no less
// with 2 MiB.
constexpr size_t kScanBytesPerRead = 1024 * 1024;

// What a failed read does to a scan.
enum class ScanReadFailure : uint8_t {
  Throws,      // the DosError of the read goes to the caller
  EndsTheScan  // the scan stops there, as at the end of the file
};

// The records of one scan, read chunk after chunk; ScanRecords drives it.
class RecordScan {
 public:
  RecordScan(StoreFile file, uint32_t first, uint32_t last, ScanReadFailure readFailure);
  ~RecordScan();
  RecordScan(const RecordScan&) = delete;
  RecordScan& operator=(const RecordScan&) = delete;

  // The next record to hand over, read with the chunk it starts when needed;
  // false at the end of the range or the file.
  bool Next(uint16_t& n, std::span<uint8_t>& bytes) {
    if (held_.count == 0 && !ReadChunk()) return false;
    n = static_cast<uint16_t>(next_++);
    bytes = held_.bytes.first(size_);
    // The records after this one stay held while it is visited.
    held_.first = next_;
    held_.bytes = held_.bytes.subspan(size_);
    --held_.count;
    return true;
  }
  // The first record not handed over.
  uint32_t End() const { return next_; }

 private:
  bool ReadChunk();

  StoreFile file_;
  uint32_t next_;
  uint32_t last_;
  ScanReadFailure readFailure_;
  size_t size_;
  std::unique_ptr<uint8_t[]> storage_;
  std::span<uint8_t> buffer_;
  bool fileEnded_ = false;
  ScanHeldRecords held_;
};

// Person n's bytes in the scan's buffer, changed as UpdatePersonBytes
// changes a person (`visit(n, bytes)` says whether it changed them).
template <class VisitFn>
void VisitPerson(uint16_t n, std::span<uint8_t> bytes, VisitFn& visit) {
  const auto change = [n, &visit](PersonBytesView person) { return visit(n, person); };
  if (IsPersonCached(n)) return UpdatePersonBytes(n, change);  // the slot stays right
  const PersonBytesView person(bytes.data(), kPersonRecordSize);
  const bool repacked = RepackPerson(person);
  if (change(person) || repacked) WriteRecord(StoreFile::Person, n, bytes);
}

// Hands records first..last (at most 65535) of the open file to
// `visit(uint16_t n, std::span<uint8_t> bytes) -> bool` (the bytes changed in
// place; false only when it left them as they were) in order, writing
// back those it says it changed, and returns the first record it did not
// hand over: last + 1, or the record at which the file (or, with
// EndsTheScan, its reads) ended. A failed write, or an exception of the
// visit, ends the scan with that exception.
template <class VisitFn>
uint32_t ScanRecords(StoreFile file, uint32_t first, uint32_t last, VisitFn visit,
                     ScanReadFailure readFailure = ScanReadFailure::Throws) {
  RecordScan scan(file, first, last, readFailure);
  uint16_t n = 0;
  std::span<uint8_t> bytes;
  while (scan.Next(n, bytes)) {
    if (file == StoreFile::Person)
      VisitPerson(n, bytes, visit);
    else if (visit(n, bytes))
      WriteRecord(file, n, bytes);
  }
  return scan.End();
}

}  // namespace store
