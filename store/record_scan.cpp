#include "store/record_scan.h"

#include <algorithm>

#include "platform/dos_error.h"

namespace store {
namespace {

constexpr uint32_t kLastRecord = 65535;

ScanHeldRecords*& InnermostScan(StoreFile file) {
  return Store().scans[static_cast<size_t>(file)];
}

}  // namespace

RecordScan::RecordScan(StoreFile file, uint32_t first, uint32_t last, ScanReadFailure readFailure)
    : file_(file),
      next_(first),
      last_(std::min(last, kLastRecord)),
      readFailure_(readFailure),
      size_(InfoOf(file).recordSize) {
  // No more records than the range holds (a short scan needs no long buffer).
  const size_t perRead =
      std::min<size_t>(kScanBytesPerRead / size_, first <= last_ ? last_ - first + 1 : 1);
  // Filled by the reads before it is looked at, so it is not cleared.
  storage_ = std::make_unique_for_overwrite<uint8_t[]>(size_ * perRead);
  buffer_ = std::span<uint8_t>(storage_.get(), size_ * perRead);
  held_.outer = InnermostScan(file);
  InnermostScan(file) = &held_;
}

RecordScan::~RecordScan() {
  InnermostScan(file_) = held_.outer;
}

bool RecordScan::ReadChunk() {
  if (fileEnded_ || next_ > last_) return false;
  const size_t wanted = std::min<size_t>(buffer_.size() / size_, last_ - next_ + 1);
  held_.first = next_;
  held_.bytes = buffer_.first(wanted * size_);
  held_.count = 0;
  try {
    held_.count = ReadRecords(file_, next_, held_.bytes);
  } catch (const platform::DosError&) {
    if (readFailure_ == ScanReadFailure::Throws) throw;
    // A failed read is the end of the file.
  }
  fileEnded_ = held_.count < wanted;
  return held_.count > 0;
}

}  // namespace store
