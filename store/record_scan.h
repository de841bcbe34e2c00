// The one bulk record routine: a scan over a range of a file's records that
// reads them many at a time straight into a buffer, hands each record's bytes
// to a visit, and writes back the records the visit changed.
//
// The scan keeps to what the store holds of the file:
// - PERSON.DAT records go as UpdatePersonBytes changes them: the visit gets
//   the repacked bytes (field_codec.h), a record not in that form is written
//   back even when the visit changes nothing, and a record a cache slot
//   holds is changed in its slot;
// - a write through the store to a record the scan holds but has not handed
//   over yet (a visit may write other records) reaches the held copy, and a
//   cut drops the held records beyond it, so the scan always hands over what
//   the file holds;
// - a record is handed over once, in ascending order.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "store/file_set.h"

namespace store {

// Record n's bytes, changed in place; returns false only when it left them
// as they were.
using RecordVisit = std::function<bool(uint16_t n, std::span<uint8_t> bytes)>;

// What a failed read does to a scan.
enum class ScanReadFailure : uint8_t {
  Throws,      // the DosError of the read goes to the caller
  EndsTheScan  // the scan stops there, as at the end of the file
};

// Hands records first..last (at most 65535) of the open file to `visit` in
// order and returns the first record it did not hand over: last + 1, or the
// record at which the file (or, with EndsTheScan, its reads) ended. A failed
// write, or an exception of the visit, ends the scan with that exception.
uint32_t ScanRecords(StoreFile file, uint32_t first, uint32_t last, const RecordVisit& visit,
                     ScanReadFailure readFailure = ScanReadFailure::Throws);

}  // namespace store
