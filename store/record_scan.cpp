#include "store/record_scan.h"

#include <algorithm>
#include <memory>
#include <span>

#include "platform/dos_error.h"

namespace store {
namespace {

// Enough bytes per read for the file layer to read the records straight into
// the buffer, few enough for the buffer to stay in the processor's cache.
constexpr size_t kBytesPerRead = 256 * 1024;
constexpr uint32_t kLastRecord = 65535;

// Registers the records a scan holds with the store for as long as it runs.
class HeldBy {
 public:
  explicit HeldBy(StoreFile file) : slot_(Store().scans[static_cast<size_t>(file)]), outer_(slot_) {
    held_.outer = outer_;
    slot_ = &held_;
  }
  ~HeldBy() { slot_ = outer_; }
  HeldBy(const HeldBy&) = delete;
  HeldBy& operator=(const HeldBy&) = delete;
  ScanHeldRecords& Records() { return held_; }

 private:
  ScanHeldRecords*& slot_;
  ScanHeldRecords* outer_;
  ScanHeldRecords held_;
};

// Records first.. into the buffer; how many whole ones were read (0 after a
// failed read that ends the scan).
size_t ReadHeld(StoreFile file, uint32_t first, std::span<uint8_t> buffer,
                ScanReadFailure readFailure) {
  if (readFailure == ScanReadFailure::Throws) return ReadRecords(file, first, buffer);
  try {
    return ReadRecords(file, first, buffer);
  } catch (const platform::DosError&) {
    return 0;  // a failed read is the end of the file
  }
}

// Record n, changed and written back as the scan's rules say.
void Visit(StoreFile file, uint16_t n, std::span<uint8_t> bytes, const RecordVisit& visit) {
  if (file != StoreFile::Person) {
    if (visit(n, bytes)) WriteRecord(file, n, bytes);
    return;
  }
  const auto change = [n, &visit](PersonBytesView person) { return visit(n, person); };
  if (IsPersonCached(n)) return UpdatePersonBytes(n, change);  // the slot stays right
  const PersonBytesView person(bytes.data(), kPersonRecordSize);
  const bool repacked = RepackPerson(person);
  if (change(person) || repacked) WriteRecord(file, n, bytes);
}

}  // namespace

uint32_t ScanRecords(StoreFile file, uint32_t first, uint32_t last, const RecordVisit& visit,
                     ScanReadFailure readFailure) {
  last = std::min(last, kLastRecord);
  const size_t size = InfoOf(file).recordSize;
  const size_t perRead = kBytesPerRead / size;
  // Filled by the reads before it is looked at, so it is not cleared.
  const auto storage = std::make_unique_for_overwrite<uint8_t[]>(size * perRead);
  const std::span<uint8_t> buffer(storage.get(), size * perRead);
  HeldBy heldBy(file);
  ScanHeldRecords& held = heldBy.Records();
  uint32_t next = first;
  while (next <= last) {
    const size_t wanted = std::min<size_t>(perRead, last - next + 1);
    held.first = next;
    held.bytes = buffer.first(wanted * size);
    held.count = ReadHeld(file, next, held.bytes, readFailure);
    const bool wholeRead = held.count == wanted;
    while (held.count > 0) {
      const auto record = held.bytes.first(size);
      // The records after this one stay held while it is visited.
      held.first = next + 1;
      held.bytes = held.bytes.subspan(size);
      --held.count;
      Visit(file, static_cast<uint16_t>(next), record, visit);
      ++next;
    }
    if (!wholeRead) break;  // the file ended
  }
  return next;
}

}  // namespace store
