#include "ksged/import_slots.h"

#include <algorithm>
#include <span>
#include <string>
#include <tuple>

#include "platform/dos_error.h"
#include "platform/dos_fs.h"
#include "store/byte_span.h"
#include "store/file_set.h"

namespace ksged {
namespace {

constexpr size_t kBlockRecords = 2048;
constexpr size_t kOwnerOffset = 2;
constexpr size_t kDeletedOffset = store::kPersonRecordSize - 1;

// Whether person n is a deleted record, for every n of PERSON.DAT.
std::vector<bool> DeletedPersons() {
  std::vector<bool> deleted;
  if (store::Store().settings.DeletedPersons == 0) return deleted;
  std::vector<uint8_t> block(kBlockRecords * store::kPersonRecordSize);
  for (uint32_t first = 0;;) {
    const size_t got = store::ReadRecords(store::StoreFile::Person, first, block);
    for (size_t i = 0; i < got; ++i)
      deleted.push_back(block[i * store::kPersonRecordSize + kDeletedOffset] != 0);
    if (got < kBlockRecords) return deleted;
    first += static_cast<uint32_t>(got);
  }
}

// Every record of the kind's file whose owner `stale` accepts.
template <class Stale>
void ScanKind(store::SupplementaryKind kind, const Stale& stale, std::vector<StaleRecord>& out) {
  const store::StoreFile file = store::FileOf(kind);
  store::StoreFileGuard guard(file);
  const size_t size = store::RecordSizeOf(kind);
  std::vector<uint8_t> block(kBlockRecords * size);
  for (uint32_t first = 1;;) {
    const size_t got = store::ReadRecords(file, first, block);
    for (size_t i = 0; i < got; ++i) {
      const uint16_t owner = store::OwnerOf(std::span(block).subspan(i * size, size));
      if (owner != 0 && stale(owner))
        out.push_back({owner, kind, static_cast<uint16_t>(first + i)});
    }
    if (got < kBlockRecords) return;
    first += static_cast<uint32_t>(got);
  }
}

void RemoveNoteFile(store::NoteKind kind, uint16_t n) {
  const std::string path = store::NoteFilePath(kind, n);
  if (!platform::FileExists(path)) return;
  const int error = platform::RemoveFile(path);
  if (error != 0) platform::FailDos(error, path);
}

// OwnerRecord := 0 in record `r.record` of its file (opened for the change
// when the pass does not hold it open), unless the run has written a record
// of another person there since: in a database without persons the files
// count no record, and the run writes its records from record 1 on.
void Disown(const StaleRecord& r) {
  const store::StoreFile file = store::FileOf(r.kind);
  store::StoreFileGuard guard(file);
  std::vector<uint8_t> bytes(store::RecordSizeOf(r.kind));
  store::ReadRecord(file, r.record, bytes);
  if (store::OwnerOf(bytes) != r.owner) return;
  store::SpanWriter(bytes).Word(kOwnerOffset, 0);
  store::WriteRecord(file, r.record, bytes);
}

}  // namespace

std::vector<StaleRecord> StaleRecords::Take(uint16_t owner) {
  const auto [from, to] = std::equal_range(
      records.begin(), records.end(), StaleRecord{owner},
      [](const StaleRecord& a, const StaleRecord& b) { return a.owner < b.owner; });
  std::vector<StaleRecord> taken(from, to);
  records.erase(from, to);
  return taken;
}

StaleRecords FindStaleRecords() {
  const std::vector<bool> deleted = DeletedPersons();
  const int32_t persons = store::PersonCount();
  const auto stale = [&deleted, persons](uint16_t owner) {
    return owner > persons || (owner < deleted.size() && deleted[owner]);
  };
  StaleRecords found;
  for (int k = 0; k < store::kSupplementaryKindCount; ++k)
    ScanKind(static_cast<store::SupplementaryKind>(k), stale, found.records);
  std::sort(found.records.begin(), found.records.end(),
            [](const StaleRecord& a, const StaleRecord& b) {
              return std::tie(a.owner, a.kind, a.record) < std::tie(b.owner, b.kind, b.record);
            });
  return found;
}

void ClearPersonSlot(StaleRecords& stale, uint16_t n, bool reused) {
  for (const StaleRecord& r : stale.Take(n)) Disown(r);
  if (reused) RemoveNoteFile(store::NoteKind::Person, n);
}

void ClearFamilySlot(uint16_t n) {
  RemoveNoteFile(store::NoteKind::Family, n);
}

}  // namespace ksged
