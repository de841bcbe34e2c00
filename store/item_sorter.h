// The sort engine's sort of items held in memory, a template over the
// caller's less function so that each comparison is compiled in place.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

namespace store {

// Sorts items of `size` bytes that lie one after the other: quicksort with a
// median-of-three pivot, short ranges by insertion, and heapsort for a range
// whose partitions went deeper than twice log2 of the item count, so that no
// order of the items makes the work grow faster than n log n. `LessFunc`
// is called as less(a, b) with two spans of `size` bytes; as a template
// parameter it is compiled into the loops.
template <class LessFunc>
class ItemSorter {
 public:
  ItemSorter(uint8_t* items, size_t size, const LessFunc& less)
      : items_(items), size_(size), less_(less), pivot_(size), spare_(size) {}

  void Sort(int64_t count) {
    if (count < 2) return;
    std::vector<Range> pending{{0, count - 1, 2 * FloorLog2(static_cast<uint64_t>(count))}};
    while (!pending.empty()) {
      Range range = pending.back();
      pending.pop_back();
      SortRange(range, pending);
    }
  }

 private:
  struct Range {
    int64_t lo, hi;  // inclusive; empty when hi < lo
    int64_t depth;   // partitions left before heapsort takes over
  };

  uint8_t* At(int64_t i) const { return items_ + static_cast<size_t>(i) * size_; }
  bool Less(const uint8_t* a, const uint8_t* b) const {
    return less_(std::span<const uint8_t>(a, size_), std::span<const uint8_t>(b, size_));
  }
  void Copy(uint8_t* to, const uint8_t* from) const { std::memcpy(to, from, size_); }
  void Swap(int64_t i, int64_t j) {
    Copy(spare_.data(), At(i));
    Copy(At(i), At(j));
    Copy(At(j), spare_.data());
  }

  // Partitions the range and goes on with its shorter part, leaving the
  // longer one to `pending`, so that `pending` stays within log2 n entries.
  void SortRange(Range range, std::vector<Range>& pending) {
    while (range.hi - range.lo >= kInsertionRange) {
      if (range.depth == 0) {
        HeapSort(range.lo, range.hi - range.lo + 1);
        return;
      }
      const auto [leftEnd, rightStart] = Partition(range.lo, range.hi);
      Range left{range.lo, leftEnd, range.depth - 1};
      Range right{rightStart, range.hi, range.depth - 1};
      if (left.hi - left.lo > right.hi - right.lo) std::swap(left, right);
      if (right.hi > right.lo) pending.push_back(right);
      range = left;
    }
    InsertionSort(range.lo, range.hi);
  }

  const uint8_t* MedianOfThree(const uint8_t* a, const uint8_t* b, const uint8_t* c) const {
    if (Less(a, b)) return Less(b, c) ? b : (Less(a, c) ? c : a);
    return Less(a, c) ? a : (Less(b, c) ? c : b);
  }

  // Items before the pivot to the left, after it to the right; returns the
  // end of the left part and the start of the right part. The bounds checks
  // keep a less function that is no strict order inside the range.
  std::pair<int64_t, int64_t> Partition(int64_t lo, int64_t hi) {
    Copy(pivot_.data(), MedianOfThree(At(lo), At(lo + (hi - lo) / 2), At(hi)));
    const uint8_t* pivot = pivot_.data();
    int64_t i = lo;
    int64_t j = hi;
    while (i <= j) {
      while (i <= hi && Less(At(i), pivot)) ++i;
      while (j >= lo && Less(pivot, At(j))) --j;
      if (i <= j) {
        if (i < j) Swap(i, j);
        ++i;
        --j;
      }
    }
    return {j, i};
  }

  void InsertionSort(int64_t lo, int64_t hi) {
    for (int64_t i = lo + 1; i <= hi; ++i) {
      if (!Less(At(i), At(i - 1))) continue;
      Copy(spare_.data(), At(i));
      int64_t j = i - 1;
      while (j > lo && Less(spare_.data(), At(j - 1))) --j;
      std::memmove(At(j + 1), At(j), static_cast<size_t>(i - j) * size_);
      Copy(At(j), spare_.data());
    }
  }

  // Heapsort of `count` items from `lo` (a heap with its largest item first).
  void HeapSort(int64_t lo, int64_t count) {
    heap_ = At(lo);
    for (int64_t k = count / 2 - 1; k >= 0; --k) SiftDown(k, count);
    for (int64_t end = count - 1; end > 0; --end) {
      std::swap_ranges(HeapAt(0), HeapAt(0) + size_, HeapAt(end));
      SiftDownToLeaf(end);
    }
  }

  uint8_t* HeapAt(int64_t k) const { return heap_ + static_cast<size_t>(k) * size_; }

  void SiftDown(int64_t k, int64_t count) {
    Copy(spare_.data(), HeapAt(k));
    for (int64_t child = 2 * k + 1; child < count; child = 2 * k + 1) {
      if (child + 1 < count && Less(HeapAt(child), HeapAt(child + 1))) ++child;
      if (!Less(spare_.data(), HeapAt(child))) break;
      Copy(HeapAt(k), HeapAt(child));
      k = child;
    }
    Copy(HeapAt(k), spare_.data());
  }

  // Puts the item at the top of a heap of `count` items in its place the
  // bottom-up way: down the path of larger children to a leaf (one
  // comparison a level), back up to the first item not before it, and the
  // path above that moved up one level. About half the comparisons of
  // SiftDown, which matters when an adversarial order lands here.
  void SiftDownToLeaf(int64_t count) {
    int64_t j = 0;
    while (2 * j + 2 < count)
      j = Less(HeapAt(2 * j + 1), HeapAt(2 * j + 2)) ? 2 * j + 2 : 2 * j + 1;
    if (2 * j + 1 < count) j = 2 * j + 1;
    while (j > 0 && Less(HeapAt(j), HeapAt(0))) j = (j - 1) / 2;
    Copy(spare_.data(), HeapAt(0));
    // Numbered from 1, the path from the top to node m is m >> s for s
    // from its depth down to 0.
    const uint64_t m = static_cast<uint64_t>(j) + 1;
    for (int64_t s = FloorLog2(m) - 1; s >= 0; --s) {
      const uint64_t child = m >> s;
      Copy(HeapAt(static_cast<int64_t>(child / 2 - 1)), HeapAt(static_cast<int64_t>(child - 1)));
    }
    Copy(HeapAt(j), spare_.data());
  }

  static constexpr int64_t kInsertionRange = 16;  // ranges this long or shorter: insertion

  static int64_t FloorLog2(uint64_t n) { return static_cast<int64_t>(std::bit_width(n)) - 1; }

  uint8_t* items_;
  size_t size_;
  const LessFunc& less_;
  std::vector<uint8_t> pivot_;
  std::vector<uint8_t> spare_;
  uint8_t* heap_ = nullptr;
};

}  // namespace store
