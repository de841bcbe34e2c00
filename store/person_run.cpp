#include "store/person_run.h"

#include <stdexcept>

#include "store/file_set.h"

namespace store {
namespace {

// Enough records per read for the file layer to read them straight into the
// buffer, few enough for the buffer to stay in the processor's cache.
constexpr size_t kRecordsPerRead = 256 * 1024 / kPersonRecordSize;

}  // namespace

void PersonRun::Update(uint16_t n, const PersonBytesChange& change) {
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

PersonBytesView PersonRun::Held(uint16_t n) {
  return PersonBytesView(records_.data() + (n - first_) * kPersonRecordSize, kPersonRecordSize);
}

// The change works on the held bytes themselves and says whether it changed
// them, so that an unchanged record (most are) is neither copied nor compared.
void PersonRun::ChangeHeld(uint16_t n, const PersonBytesChange& change) {
  const PersonBytesView held = Held(n);
  const size_t count = count_;
  count_ = 0;  // the buffer is dropped unless the change and its write succeed
  const bool repacked = RepackPerson(held);
  const bool changed = change(held);
  if (fileChangesSeen_ != Store().personFileChanges)
    throw std::logic_error("PersonRun: PERSON.DAT was changed during the change");
  if (repacked || changed) {
    WriteRecord(StoreFile::Person, n, held);
    fileChangesSeen_ = Store().personFileChanges;
  } else if (n > PersonCount()) {
    PersonCount() = n;  // as a write would
  }
  count_ = count;
}

}  // namespace store
