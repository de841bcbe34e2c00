/*
 * Collects a person's ancestors by a recursive walk and hands them to a callback in the order of
 * their numbers. AddLine appends packed entries to an AncestorList, which buffers them and writes
 * them to a work file. The sort's input step reads that file back and removes it, and its output
 * step unpacks each sorted entry for the visitor. The list's destructor removes the file when an
 * exception ends the work earlier.
 */
#include "ksascii/ancestors.h"

#include <algorithm>
#include <array>
#include <vector>

#include "config/config_state.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "platform/dos_fs.h"
#include "store/file_set.h"
#include "store/sort_engine.h"

namespace ksascii {
namespace {

using EntryBytes = std::array<uint8_t, kAncestorEntrySize>;

// Writes the low byte first by shifts, whatever the machine's own byte order: person 300 becomes
// 44, 1. UnpackEntry has to mirror this layout, as the sort's comparison reads the packed bytes
// through it.
EntryBytes PackEntry(const AncestorEntry& e) {
  EntryBytes bytes{};
  bytes[0] = e.generation;
  const auto number = static_cast<uint32_t>(e.number);
  for (int i = 0; i < 4; ++i) bytes[1 + i] = static_cast<uint8_t>(number >> (8 * i));
  bytes[5] = static_cast<uint8_t>(e.person & 0xFF);
  bytes[6] = static_cast<uint8_t>(e.person >> 8);
  return bytes;
}

AncestorEntry UnpackEntry(std::span<const uint8_t> bytes) {
  AncestorEntry e;
  e.generation = bytes[0];
  uint32_t number = 0;
  for (int i = 0; i < 4; ++i) number |= uint32_t{bytes[1 + i]} << (8 * i);
  e.number = static_cast<int32_t>(number);
  e.person = static_cast<uint16_t>(bytes[5] | (bytes[6] << 8));
  return e;
}

// KS.TMP while it lives: created at the start, written a block at a time,
// removed when the sort has taken the entries or when the export fails.
class AncestorList {
 public:
  explicit AncestorList(std::string path)
      : path_(std::move(path)), file_(platform::DosFile::Open(path_, platform::OpenMode::Create)) {}
  ~AncestorList() { Remove(); }
  // A copy would remove the file in its destructor while the other list still uses it.
  AncestorList(const AncestorList&) = delete;
  AncestorList& operator=(const AncestorList&) = delete;

  void Append(const AncestorEntry& entry) {
    const EntryBytes bytes = PackEntry(entry);
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    ++count_;
    if (pending_.size() >= kFlushBytes) Flush();
  }
  // Every entry in file order.
  void ReadAll(const std::function<void(std::span<const uint8_t>)>& take) {
    // Entries still waiting in memory have to reach the file before it is read.
    Flush();
    std::vector<uint8_t> block(kFlushBytes);
    uint64_t offset = 0;
    for (;;) {
      const size_t got = file_.ReadAt(offset, block);
      for (size_t i = 0; i + kAncestorEntrySize <= got; i += kAncestorEntrySize)
        take(std::span<const uint8_t>(block).subspan(i, kAncestorEntrySize));
      // A block holds 8192 whole entries (57344 bytes), so no entry lies across two blocks. A
      // short read marks the end; a file that fills its last block exactly takes one more read,
      // which returns nothing.
      if (got < block.size()) return;
      offset += got;
    }
  }
  void Remove() {
    if (removed_) return;
    // Set before the removal, so that the destructor does nothing after an earlier call, even one
    // that failed.
    removed_ = true;
    file_ = platform::DosFile();
    platform::RemoveFile(path_);
  }
  uint32_t Count() const { return count_; }

 private:
  static constexpr size_t kFlushBytes = kAncestorEntrySize * 8192;
  void Flush() {
    if (pending_.empty()) return;
    file_.WriteAt(written_, pending_);
    written_ += pending_.size();
    pending_.clear();
  }

  // Has to stay declared before file_, whose initializer opens the file by this path.
  std::string path_;
  platform::DosFile file_;
  std::vector<uint8_t> pending_;
  uint64_t written_ = 0;
  uint32_t count_ = 0;
  bool removed_ = false;
};

// The record number of a parent, 0 for none (and for a number beyond the
// person file, which names nobody).
uint16_t Existing(uint16_t person) {
  return person <= store::PersonCount() ? person : uint16_t{0};
}

// One entry for `person`, then, below the limit, the lines of its father
// and its mother.
void AddLine(AncestorList& list, uint16_t person, int generation, int32_t number, int limit) {
  list.Append({static_cast<uint8_t>(generation), number, person});
  // The limit also ends the recursion when parent links form a loop. It is tested after the
  // append, so the last generation is still listed, but its parents are not read.
  if (generation >= limit) return;
  store::PersonRecord parents;
  store::ReadPersonNumbers(person, parents);
  const uint16_t father = Existing(parents.FatherRecord);
  const uint16_t mother = Existing(parents.MotherRecord);
  // The father's whole branch is written before the mother's: three full generations come out as
  // 1, 2, 4, 5, 3, 6, 7, which is why the list needs sorting.
  if (father != 0) AddLine(list, father, generation + 1, 2 * number, limit);
  if (mother != 0) AddLine(list, mother, generation + 1, 2 * number + 1, limit);
}

}  // namespace

int BoundedGenerations(int limit) {
  return limit < 1 || limit > kMaxGenerations ? kMaxGenerations : limit;
}

std::string AncestorListPath() {
  // Nothing is put between the two, so WorkPath has to bring its own closing separator.
  return config::Configuration().Config.WorkPath + "KS.TMP";
}

uint32_t VisitAncestorsInOrder(uint16_t person, int generations,
                               const std::function<void(const AncestorEntry&)>& visit) {
  AncestorList list(AncestorListPath());
  AddLine(list, person, 1, 1, BoundedGenerations(generations));
  const uint32_t count = list.Count();
  const int error = store::SortRecords(
      kAncestorEntrySize,
      [&list](store::SortEngine& sort) {
        list.ReadAll([&sort](std::span<const uint8_t> entry) { store::SortRelease(sort, entry); });
        list.Remove();
      },
      [](std::span<const uint8_t> a, std::span<const uint8_t> b) {
        // Each number stands for one path of fathers and mothers from the person, so no two
        // entries compare equal, even when they name the same ancestor.
        return UnpackEntry(a).number < UnpackEntry(b).number;
      },
      [&visit](store::SortEngine& sort) {
        EntryBytes bytes{};
        while (!store::SortAtEnd(sort)) {
          store::SortReturn(sort, bytes);
          visit(UnpackEntry(bytes));
        }
      });
  // A sort that failed would leave the export short without a word.
  if (error != store::kSortOk)
    platform::FailDos(error == store::kSortReadFailed ? 100 : 101, "KSINDEX.TMP");
  return count;
}

}  // namespace ksascii
