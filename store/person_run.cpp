#include "store/person_run.h"

#include <algorithm>
#include <stdexcept>

#include "store/file_set.h"

namespace store {
namespace {

// Enough records per read for the file layer to read them straight into the
// buffer, few enough for the buffer to stay in the processor's cache.
constexpr size_t kRecordsPerRead = 256 * 1024 / kPersonRecordSize;

}  // namespace

void PersonRun::Update(uint16_t n, const std::function<void(PersonBytes&)>& change) {
  if (IsPersonCached(n)) return UpdatePersonBytes(n, change);  // the slot stays right
  if (!Holds(n)) ReadFrom(n);
  if (!Holds(n)) return UpdatePersonBytes(n, change);  // which reports the failed read
  ChangeHeld(n, change);
}

bool PersonRun::Holds(uint16_t n) const {
  return n >= first_ && n - first_ < count_ && fileChangesSeen_ == Store().personFileChanges;
}

void PersonRun::ReadFrom(uint16_t n) {
  count_ = 0;
  records_.resize(kRecordsPerRead * kPersonRecordSize);
  first_ = n;
  count_ = ReadRecords(StoreFile::Person, n, records_);
  recordsRead_ += count_;
  fileChangesSeen_ = Store().personFileChanges;
}

std::span<uint8_t> PersonRun::Held(uint16_t n) {
  return std::span(records_).subspan((n - first_) * kPersonRecordSize, kPersonRecordSize);
}

void PersonRun::ChangeHeld(uint16_t n, const std::function<void(PersonBytes&)>& change) {
  const std::span<uint8_t> held = Held(n);
  PersonBytes bytes;
  std::copy(held.begin(), held.end(), bytes.begin());
  const size_t count = count_;
  count_ = 0;  // dropped unless the change and its write succeed
  RepackPerson(bytes);
  change(bytes);
  if (fileChangesSeen_ != Store().personFileChanges)
    throw std::logic_error("PersonRun: PERSON.DAT was changed during the change");
  if (std::equal(bytes.begin(), bytes.end(), held.begin())) {
    if (n > PersonCount()) PersonCount() = n;  // as a write would
  } else {
    WriteRecord(StoreFile::Person, n, bytes);
    std::copy(bytes.begin(), bytes.end(), held.begin());
    fileChangesSeen_ = Store().personFileChanges;
  }
  count_ = count;
}

}  // namespace store
