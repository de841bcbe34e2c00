#include "store/sort_engine.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "platform/dos_fs.h"

namespace store {
namespace {

constexpr int64_t kBlockBytes = 128;
constexpr int64_t kLargestPage = 65534;  // pages stay below 64 KB
constexpr int kMinPageSlots = 3;

// ---- The spill file ------------------------------------------------------------

// Pages of the spill file, each at its fixed place; transfers answer with a
// SortError code instead of throwing. Closed and erased when it ends.
class SpillFile {
 public:
  SpillFile(std::string dosPath, size_t pageBytes)
      : dosPath_(std::move(dosPath)), pageBytes_(pageBytes) {}
  SpillFile(const SpillFile&) = delete;
  SpillFile& operator=(const SpillFile&) = delete;
  ~SpillFile() {
    if (!file_) return;
    file_.reset();  // closes; a failing close is of no interest here
    platform::RemoveFile(dosPath_);
  }

  bool Exists() const { return file_.has_value(); }

  int Create() {
    int dosError = 0;
    file_ = platform::DosFile::TryOpen(dosPath_, platform::OpenMode::Create, dosError);
    return file_ ? kSortOk : kSortCreateFailed;
  }

  int Write(int64_t page, std::span<const uint8_t> bytes) {
    try {
      file_->WriteAt(Offset(page), bytes);
    } catch (const platform::DosError&) {
      return kSortWriteFailed;
    }
    return kSortOk;
  }

  int Read(int64_t page, std::span<uint8_t> bytes) {
    size_t got = 0;
    try {
      got = file_->ReadAt(Offset(page), bytes);
    } catch (const platform::DosError&) {
      return kSortReadFailed;
    }
    return got == bytes.size() ? kSortOk : kSortReadFailed;
  }

 private:
  uint64_t Offset(int64_t page) const { return static_cast<uint64_t>(page) * pageBytes_; }

  std::string dosPath_;
  size_t pageBytes_;
  std::optional<platform::DosFile> file_;
};

// ---- Runs and their merge ------------------------------------------------------

// Sorted items on consecutive pages of the spill file.
struct Run {
  int64_t firstPage = 0;
  int64_t items = 0;
};

// Reads one run page by page into a page buffer of its own.
class RunReader {
 public:
  RunReader(Run run, uint8_t* buffer, size_t itemSize, int itemsPerPage)
      : run_(run), buffer_(buffer), itemSize_(itemSize), itemsPerPage_(itemsPerPage) {}

  bool Done() const { return taken_ == run_.items; }
  const uint8_t* Current() const { return buffer_ + static_cast<size_t>(inPage_) * itemSize_; }

  // Moves to the next item, reading its page when the page is used up.
  int Advance(SpillFile& spill) {
    ++taken_;
    ++inPage_;
    if (inPage_ < pageItems_ || Done()) return kSortOk;
    return ReadPage(spill);
  }

  int ReadPage(SpillFile& spill) {
    pageItems_ = static_cast<int>(std::min<int64_t>(itemsPerPage_, run_.items - taken_));
    inPage_ = 0;
    const int64_t page = run_.firstPage + taken_ / itemsPerPage_;
    return spill.Read(page, {buffer_, static_cast<size_t>(pageItems_) * itemSize_});
  }

 private:
  Run run_;
  uint8_t* buffer_;
  size_t itemSize_;
  int itemsPerPage_;
  int64_t taken_ = 0;
  int inPage_ = 0;
  int pageItems_ = 0;
};

// Merges runs: a heap of the readers, the one whose current item comes first
// at the top.
class RunMerger {
 public:
  RunMerger(SpillFile& spill, size_t itemSize, const SortOrder& order)
      : spill_(spill), itemSize_(itemSize), order_(order) {}

  // Reads the first page of each run, run k into page slot k.
  int Start(std::span<const Run> runs, uint8_t* slots, int itemsPerPage) {
    readers_.clear();
    heap_.clear();
    const size_t slotBytes = static_cast<size_t>(itemsPerPage) * itemSize_;
    for (size_t k = 0; k < runs.size(); ++k) {
      if (runs[k].items == 0) continue;
      readers_.emplace_back(runs[k], slots + k * slotBytes, itemSize_, itemsPerPage);
      if (const int error = readers_.back().ReadPage(spill_); error != kSortOk) return error;
      heap_.push_back(readers_.size() - 1);
    }
    for (size_t k = heap_.size() / 2; k-- > 0;) SiftDown(k);
    return kSortOk;
  }

  bool AtEnd() const { return heap_.empty(); }
  const uint8_t* Top() const { return readers_[heap_.front()].Current(); }

  // Drops the top item.
  int Pop() {
    RunReader& top = readers_[heap_.front()];
    if (const int error = top.Advance(spill_); error != kSortOk) return error;
    if (top.Done()) {
      heap_.front() = heap_.back();
      heap_.pop_back();
    }
    if (!heap_.empty()) SiftDown(0);
    return kSortOk;
  }

 private:
  bool Before(size_t a, size_t b) const {
    return order_.Less(readers_[a].Current(), readers_[b].Current());
  }

  void SiftDown(size_t k) {
    for (size_t child = 2 * k + 1; child < heap_.size(); child = 2 * k + 1) {
      if (child + 1 < heap_.size() && Before(heap_[child + 1], heap_[child])) ++child;
      if (!Before(heap_[child], heap_[k])) return;
      std::swap(heap_[child], heap_[k]);
      k = child;
    }
  }

  SpillFile& spill_;
  size_t itemSize_;
  const SortOrder& order_;
  std::vector<RunReader> readers_;
  std::vector<size_t> heap_;  // indices into readers_
};

}  // namespace

SortPages SortPagesFor(size_t memoryBytes, int itemSize) {
  SortPages pages;
  // What is left after the two item buffers and the engine's own state.
  const double available = static_cast<double>(memoryBytes) - 2.0 * itemSize - 2000;
  if (itemSize <= 0 || available < static_cast<double>(kBlockBytes * kMinPageSlots)) {
    pages.pageSlots = kMinPageSlots;
    return pages;
  }
  const double slots = std::trunc(available / kLargestPage + 1);
  pages.pageSlots =
      static_cast<int>(std::clamp<double>(slots, kMinPageSlots, std::numeric_limits<int>::max()));
  int64_t blocks = static_cast<int64_t>(available / kBlockBytes) / pages.pageSlots;
  if (blocks > 20) blocks -= blocks % 4;  // large pages are whole multiples of 512 bytes
  pages.pageBlocks = static_cast<int>(blocks);
  pages.itemsPerPage = static_cast<int>(blocks * kBlockBytes / itemSize);
  return pages;
}

// ---- The engine ----------------------------------------------------------------

class SortEngine {
 public:
  SortEngine(int itemSize, SortPages pages, const SortOrder& order, const SortOptions& options)
      : itemSize_(static_cast<size_t>(itemSize)),
        pages_(pages),
        order_(order),
        maxItems_(options.maxItems),
        spill_(options.spillFile, pages.PageBytes()) {}

  int Error() const { return error_; }

  void Collect(const SortInputProc& input) {
    phase_ = Phase::Collecting;
    input(*this);
    phase_ = Phase::Idle;
  }

  void Order() {
    if (!spill_.Exists()) {
      order_.Sort(memory_.data(), inMemory_);
      return;
    }
    if (inMemory_ > 0 && !SpillMemory()) return;
    const int64_t firstArea = nextPage_;  // the first runs fill pages 0 .. firstArea - 1
    bool inFirstArea = true;
    while (error_ == kSortOk && runs_.size() > static_cast<size_t>(pages_.pageSlots)) {
      MergePass(inFirstArea ? firstArea : 0);
      inFirstArea = !inFirstArea;
    }
    if (error_ != kSortOk) return;
    merger_.emplace(spill_, itemSize_, order_);
    error_ = merger_->Start(runs_, memory_.data(), pages_.itemsPerPage);
  }

  void Hand(const SortOutputProc& output) {
    phase_ = Phase::Returning;
    output(*this);
    phase_ = Phase::Idle;
  }

  void Release(std::span<const uint8_t> item) {
    if (phase_ != Phase::Collecting || error_ != kSortOk) return;
    if (itemCount_ >= maxItems_) {
      error_ = kSortTooManyItems;
      return;
    }
    if (inMemory_ == pages_.ItemsInMemory() && !SpillMemory()) return;
    uint8_t* slot = MemorySlotFor(inMemory_);
    const size_t copied = std::min(item.size(), itemSize_);
    if (copied > 0) std::memcpy(slot, item.data(), copied);
    std::memset(slot + copied, 0, itemSize_ - copied);
    ++inMemory_;
    ++itemCount_;
  }

  void Return(std::span<uint8_t> item) {
    if (phase_ != Phase::Returning || AtEnd()) return;
    const uint8_t* next = merger_ ? merger_->Top() : memory_.data() + Offset(returned_);
    if (!item.empty()) std::memcpy(item.data(), next, std::min(item.size(), itemSize_));
    ++returned_;
    if (merger_) error_ = merger_->Pop();
  }

  bool AtEnd() const { return error_ != kSortOk || returned_ >= itemCount_; }

 private:
  enum class Phase { Idle, Collecting, Returning };

  size_t Offset(int64_t item) const { return static_cast<size_t>(item) * itemSize_; }
  uint8_t* PageSlot(int slot) {
    return memory_.data() + Offset(int64_t{slot} * pages_.itemsPerPage);
  }

  // The place of item k in memory, growing the memory as items arrive, up
  // to the whole budget, so that small sorts take little.
  uint8_t* MemorySlotFor(int64_t k) {
    if (Offset(k + 1) > memory_.size()) {
      const size_t whole = Offset(pages_.ItemsInMemory());
      memory_.resize(std::min(whole, std::max(Offset(k + 1), 2 * memory_.size())));
    }
    return memory_.data() + Offset(k);
  }

  // Sorts the items in memory and writes them as one run (creating the spill
  // file with the first). False after a failure.
  bool SpillMemory() {
    if (!spill_.Exists() && (error_ = spill_.Create()) != kSortOk) return false;
    order_.Sort(memory_.data(), inMemory_);
    const Run run{nextPage_, inMemory_};
    for (int64_t done = 0; done < inMemory_ && error_ == kSortOk; done += pages_.itemsPerPage) {
      const int64_t items = std::min<int64_t>(pages_.itemsPerPage, inMemory_ - done);
      error_ = spill_.Write(nextPage_++, {memory_.data() + Offset(done), Offset(items)});
    }
    runs_.push_back(run);
    inMemory_ = 0;
    return error_ == kSortOk;
  }

  // Merges the runs PageSlots - 1 at a time into runs written from
  // `firstPage` on (the area the runs being read do not use).
  void MergePass(int64_t firstPage) {
    std::vector<Run> merged;
    const size_t fanIn = static_cast<size_t>(pages_.pageSlots - 1);
    nextPage_ = firstPage;
    for (size_t first = 0; first < runs_.size() && error_ == kSortOk; first += fanIn) {
      const size_t count = std::min(fanIn, runs_.size() - first);
      merged.push_back(MergeRuns(std::span(runs_).subspan(first, count)));
    }
    runs_ = std::move(merged);
  }

  // Merges runs into one written from nextPage_ on, through the last page
  // slot.
  Run MergeRuns(std::span<const Run> runs) {
    RunMerger merger(spill_, itemSize_, order_);
    Run out{nextPage_, 0};
    uint8_t* page = PageSlot(pages_.pageSlots - 1);
    int filled = 0;
    error_ = merger.Start(runs, memory_.data(), pages_.itemsPerPage);
    while (error_ == kSortOk && !merger.AtEnd()) {
      std::memcpy(page + Offset(filled), merger.Top(), itemSize_);
      ++filled;
      ++out.items;
      error_ = merger.Pop();
      if (error_ == kSortOk && (filled == pages_.itemsPerPage || merger.AtEnd())) {
        error_ = spill_.Write(nextPage_++, {page, Offset(filled)});
        filled = 0;
      }
    }
    return out;
  }

  size_t itemSize_;
  SortPages pages_;
  const SortOrder& order_;
  int32_t maxItems_;
  Phase phase_ = Phase::Idle;
  int error_ = kSortOk;
  int32_t itemCount_ = 0;
  int64_t returned_ = 0;
  // The items in memory, one after the other; once spilled and merged, the
  // page slots of the merge.
  std::vector<uint8_t> memory_;
  int64_t inMemory_ = 0;
  SpillFile spill_;
  std::vector<Run> runs_;
  int64_t nextPage_ = 0;
  std::optional<RunMerger> merger_;
};

int SortRecordsInOrder(int itemSize, const SortInputProc& input, const SortOrder& order,
                       const SortOutputProc& output, const SortOptions& options) {
  if (itemSize < 2) return kSortBadItemSize;
  const SortPages pages = SortPagesFor(options.memoryBytes, itemSize);
  if (pages.itemsPerPage <= 0) return kSortNoMemory;
  SortEngine engine(itemSize, pages, order, options);
  engine.Collect(input);
  if (engine.Error() == kSortOk) engine.Order();
  if (engine.Error() == kSortOk) engine.Hand(output);
  return engine.Error();
}

void SortRelease(SortEngine& sort, std::span<const uint8_t> item) {
  sort.Release(item);
}

void SortReturn(SortEngine& sort, std::span<uint8_t> item) {
  sort.Return(item);
}

bool SortAtEnd(const SortEngine& sort) {
  return sort.AtEnd();
}

}  // namespace store
