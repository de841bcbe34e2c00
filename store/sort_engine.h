// The sort engine: takes fixed-size items one by one from an input
// procedure, puts them in the order of a caller's less function and hands
// them back one by one to an output procedure. Items are held in memory in
// pages; once they outgrow the pages of the memory budget, memory-sized
// sorted runs go to a spill file (KSINDEX.TMP in the current directory) and
// are merged from there, so the number of items is limited by disk space.
// Failures are reported as a small code; the engine never ends the program.
//
//   int error = SortRecords(2,
//       [&](SortEngine& sort) { for (...) SortRelease(sort, item); },
//       [](auto a, auto b) { return Word(a) < Word(b); },
//       [&](SortEngine& sort) { while (!SortAtEnd(sort)) { SortReturn(sort, item); ... } });
//
// Spill file layout: a file of pages of PageBytes() (a multiple of 128
// bytes). Page p lies at offset p * PageBytes() and holds up to ItemsPerPage
// items packed from its start; the rest of the page is unused. A run is a
// sequence of consecutive pages holding items in order. While items are
// released, every time the memory pages are full their items are sorted and
// written as one run (each page written once). When more runs exist than page
// slots, passes merge PageSlots - 1 runs at a time into one, between the
// start of the file and a second area after the first runs, so the file
// holds at most twice the items; the last merge, of PageSlots runs or fewer,
// feeds SortReturn directly. Each pass reads and writes each page once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "store/item_sorter.h"

namespace store {

// SortError codes.
constexpr int kSortOk = 0;
constexpr int kSortNoMemory = 3;       // not one item fits in a page
constexpr int kSortBadItemSize = 8;    // ItemSize less than 2
constexpr int kSortTooManyItems = 9;   // ItemCount reached its limit
constexpr int kSortWriteFailed = 10;   // a page write to the spill file failed
constexpr int kSortReadFailed = 11;    // a page read from the spill file failed
constexpr int kSortCreateFailed = 12;  // the spill file cannot be created

// Enough for the largest sort of the programs (65,535 records of 76 bytes)
// to stay in memory.
constexpr size_t kDefaultSortMemory = 8 * 1024 * 1024;

struct SortOptions {
  size_t memoryBytes = kDefaultSortMemory;  // the budget the pages are cut from
  int32_t maxItems = INT32_MAX;             // releasing one more item gives kSortTooManyItems
  // DOS path of the spill file; two sorts running at once need two names.
  std::string spillFile = "KSINDEX.TMP";
};

// How a memory budget is cut into pages for items of one size: at least
// three page slots of at most 64 KB each.
struct SortPages {
  int pageSlots = 0;
  int pageBlocks = 0;  // 128-byte blocks per page
  int itemsPerPage = 0;
  size_t PageBytes() const { return static_cast<size_t>(pageBlocks) * 128; }
  // Items that fit in memory before the spill file is needed.
  int64_t ItemsInMemory() const { return int64_t{pageSlots} * itemsPerPage; }
};
SortPages SortPagesFor(size_t memoryBytes, int itemSize);

// The state of one sort; it exists while SortRecords runs and is handed to
// the input and output procedures.
class SortEngine;

using SortInputProc = std::function<void(SortEngine&)>;
// Whether item a must come before item b (both ItemSize bytes). The order of
// items that are equal under it is not kept. Any function or lambda of this
// form will do: SortRecords compiles it into its sort.
using SortLessFunc = std::function<bool(std::span<const uint8_t> a, std::span<const uint8_t> b)>;
using SortOutputProc = std::function<void(SortEngine&)>;

// The caller's order as the engine uses it: its less function on two items,
// and a sort of items in memory with the function compiled in.
class SortOrder {
 public:
  virtual ~SortOrder() = default;
  virtual bool Less(const uint8_t* a, const uint8_t* b) const = 0;
  // Sorts `count` items lying one after the other.
  virtual void Sort(uint8_t* items, int64_t count) const = 0;
};

// The engine itself: SortRecords with the order prepared.
int SortRecordsInOrder(int itemSize, const SortInputProc& input, const SortOrder& order,
                       const SortOutputProc& output, const SortOptions& options);

// The order of a less function on items of one size.
template <class LessFunc>
class SortOrderOf final : public SortOrder {
 public:
  SortOrderOf(const LessFunc& less, size_t itemSize) : less_(less), itemSize_(itemSize) {}
  bool Less(const uint8_t* a, const uint8_t* b) const override {
    return less_(std::span<const uint8_t>(a, itemSize_), std::span<const uint8_t>(b, itemSize_));
  }
  void Sort(uint8_t* items, int64_t count) const override {
    ItemSorter<LessFunc>(items, itemSize_, less_).Sort(count);
  }

 private:
  const LessFunc& less_;
  size_t itemSize_;
};

// Calls input, sorts with less, calls output (only when nothing failed
// before it), erases the spill file and returns the SortError code. An
// exception thrown by a procedure passes through after the spill file is
// erased.
template <class LessFunc>
int SortRecords(int itemSize, const SortInputProc& input, const LessFunc& less,
                const SortOutputProc& output, const SortOptions& options = {}) {
  const SortOrderOf<LessFunc> order(less, static_cast<size_t>(std::max(itemSize, 0)));
  return SortRecordsInOrder(itemSize, input, order, output, options);
}
// Stores a copy of an item (ItemSize bytes; a shorter span is padded with
// zeros). Does nothing once an error is set or outside the input procedure.
void SortRelease(SortEngine& sort, std::span<const uint8_t> item);
// Copies the next item in order into `item` (at most ItemSize bytes). Does
// nothing once an error is set, at the end or outside the output procedure.
void SortReturn(SortEngine& sort, std::span<uint8_t> item);
// True when every item has been returned or an error is set.
bool SortAtEnd(const SortEngine& sort);

}  // namespace store
