// The sort engine: its edge cases, agreement with std::sort over random
// sizes and budgets, its bound on comparisons against an adversary, the spill
// file's life and I/O, and every failure of the spill file as a code.
#include "store/sort_engine.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/dos_error.h"
#include "platform/file_faults.h"
#include "tests/support/temp_program_dir.h"
#include "tests/support/thrown_dos_error.h"

namespace {

using namespace store;
using Bytes = std::vector<uint8_t>;

constexpr const char* kSpillName = "KSINDEX.TMP";

uint16_t Word(std::span<const uint8_t> item) {
  return static_cast<uint16_t>(item[0] | (item[1] << 8));
}

bool WordLess(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  return Word(a) < Word(b);
}

// An item of `size` bytes that starts with the number, zeros after it.
Bytes NumberItem(uint16_t number, int size) {
  Bytes item(static_cast<size_t>(size));
  item[0] = static_cast<uint8_t>(number & 0xFF);
  item[1] = static_cast<uint8_t>(number >> 8);
  return item;
}

// A budget whose memory is three page slots of `blocks` 128-byte blocks.
size_t ThreePageBudget(int blocks, int itemSize) {
  const size_t budget =
      3 * static_cast<size_t>(blocks) * 128 + 2 * static_cast<size_t>(itemSize) + 2000;
  const SortPages pages = SortPagesFor(budget, itemSize);
  EXPECT_EQ(pages.pageSlots, 3);
  EXPECT_EQ(pages.pageBlocks, blocks);
  return budget;
}

// What one sort did, as its procedures saw it.
struct SortOutcome {
  int error = -1;
  int inputCalls = 0;
  int outputCalls = 0;
  bool atEndAtFirstTest = false;
  bool spillDuringOutput = false;  // KSINDEX.TMP existed while items were handed back
  std::vector<Bytes> output;
};

class SortEngineTest : public ::testing::Test {
 protected:
  bool SpillExists() const { return std::filesystem::exists(dir_.Path(kSpillName)); }

  // Sorts `items` (each of `itemSize` bytes) and records what happened;
  // `inputDone` and `outputStarted` follow the sort's progress for fault hooks.
  SortOutcome Sort(int itemSize, const std::vector<Bytes>& items, const SortLessFunc& less,
                   const SortOptions& options = {}) {
    SortOutcome outcome;
    inputDone_ = outputStarted_ = false;
    outcome.error = SortRecords(
        itemSize,
        [&](SortEngine& sort) {
          ++outcome.inputCalls;
          for (const Bytes& item : items) SortRelease(sort, item);
          inputDone_ = true;
        },
        less,
        [&](SortEngine& sort) {
          ++outcome.outputCalls;
          outputStarted_ = true;
          outcome.spillDuringOutput = SpillExists();
          outcome.atEndAtFirstTest = SortAtEnd(sort);
          while (!SortAtEnd(sort)) {
            Bytes item(static_cast<size_t>(itemSize));
            SortReturn(sort, item);
            outcome.output.push_back(item);
          }
        },
        options);
    return outcome;
  }

  test_support::TempProgramDir dir_{"ks_sort_"};
  bool inputDone_ = false;
  bool outputStarted_ = false;
};

std::vector<Bytes> NumberItems(const std::vector<uint16_t>& numbers, int size) {
  std::vector<Bytes> items;
  for (uint16_t n : numbers) items.push_back(NumberItem(n, size));
  return items;
}

std::vector<uint16_t> Numbers(const std::vector<Bytes>& items) {
  std::vector<uint16_t> numbers;
  for (const Bytes& item : items) numbers.push_back(Word(item));
  return numbers;
}

std::vector<uint16_t> Shuffled(int count, uint32_t seed) {
  std::vector<uint16_t> numbers(static_cast<size_t>(count));
  std::iota(numbers.begin(), numbers.end(), uint16_t{1});
  std::shuffle(numbers.begin(), numbers.end(), std::mt19937(seed));
  return numbers;
}

// 10000 numbers from 4999 down to 0, each twice.
std::vector<uint16_t> DescendingPairs() {
  std::vector<uint16_t> numbers;
  for (int i = 9999; i >= 0; --i) numbers.push_back(static_cast<uint16_t>(i / 2));
  return numbers;
}

struct EdgeCase {
  const char* name;
  int itemSize;
  size_t memoryBytes;
  std::vector<uint16_t> numbers;
  int32_t maxItems;
  int expectedError;
  bool inputCalled;
  bool spills;
};

TEST_F(SortEngineTest, EdgeCases) {
  const std::vector<EdgeCase> cases = {
      {"item size 1 is refused", 1, kDefaultSortMemory, {3, 1, 2}, INT32_MAX, 8, false, false},
      {"item size 0 is refused", 0, kDefaultSortMemory, {3, 1, 2}, INT32_MAX, 8, false, false},
      {"no items", 2, kDefaultSortMemory, {}, INT32_MAX, 0, true, false},
      {"not one item fits in a page",
       400,
       ThreePageBudget(3, 400),
       {1},
       INT32_MAX,
       3,
       false,
       false},
      {"three full pages stay in memory", 2, ThreePageBudget(1, 2), Shuffled(192, 1), INT32_MAX, 0,
       true, false},
      {"one item more spills", 2, ThreePageBudget(1, 2), Shuffled(193, 2), INT32_MAX, 0, true,
       true},
      {"three pages of 76-byte items stay in memory", 76, ThreePageBudget(4, 76), Shuffled(18, 3),
       INT32_MAX, 0, true, false},
      {"and one more spills", 76, ThreePageBudget(4, 76), Shuffled(19, 4), INT32_MAX, 0, true,
       true},
      {"10000 descending numbers in memory", 2, kDefaultSortMemory, DescendingPairs(), INT32_MAX, 0,
       true, false},
      {"10000 descending numbers spilled", 2, ThreePageBudget(8, 2), DescendingPairs(), INT32_MAX,
       0, true, true},
      {"one item beyond the item limit",
       2,
       kDefaultSortMemory,
       {5, 4, 3, 2, 1, 0},
       5,
       9,
       true,
       false},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    SortOptions options;
    options.memoryBytes = c.memoryBytes;
    options.maxItems = c.maxItems;
    const int size = std::max(c.itemSize, 2);
    const SortOutcome outcome = Sort(c.itemSize, NumberItems(c.numbers, size), WordLess, options);
    EXPECT_EQ(outcome.error, c.expectedError);
    EXPECT_EQ(outcome.inputCalls, c.inputCalled ? 1 : 0);
    EXPECT_EQ(outcome.outputCalls, c.expectedError == 0 ? 1 : 0);
    EXPECT_EQ(outcome.spillDuringOutput, c.spills);
    EXPECT_FALSE(SpillExists());
    if (c.expectedError != 0) continue;
    std::vector<uint16_t> sorted = c.numbers;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(Numbers(outcome.output), sorted);
    EXPECT_EQ(outcome.atEndAtFirstTest, c.numbers.empty());
  }
}

// Random item sizes, counts, keys with many duplicates and budgets, in memory
// and spilled with three or more page slots: the keys come back in the order
// std::sort gives them, and the items are the items released, each whole.
TEST_F(SortEngineTest, AgreesWithStdSortOverRandomSizesAndBudgets) {
  std::mt19937 random(20261221);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int round = 0; round < 120; ++round) {
    const int itemSize = uniform(2, 120);
    const int kind = round % 3;
    int count = uniform(0, 3000);
    SortOptions options;
    if (kind == 1) {  // three small pages
      options.memoryBytes = ThreePageBudget(uniform((itemSize + 127) / 128, 8), itemSize);
    } else if (kind == 2) {  // several large pages, and items enough to outgrow them
      options.memoryBytes = static_cast<size_t>(uniform(200'000, 500'000));
      count = uniform(0, 12'000);
    }
    const SortPages pages = SortPagesFor(options.memoryBytes, itemSize);
    SCOPED_TRACE("round " + std::to_string(round) + ": " + std::to_string(count) + " items of " +
                 std::to_string(itemSize) + " bytes, " + std::to_string(pages.pageSlots) +
                 " slots of " + std::to_string(pages.itemsPerPage) + " items");
    const int keys = uniform(1, 2000);
    std::vector<Bytes> items;
    for (int i = 0; i < count; ++i) {
      Bytes item = NumberItem(static_cast<uint16_t>(uniform(0, keys)), itemSize);
      for (size_t b = 2; b < item.size(); ++b) item[b] = static_cast<uint8_t>(random());
      items.push_back(item);
    }
    const SortOutcome outcome = Sort(itemSize, items, WordLess, options);
    ASSERT_EQ(outcome.error, 0);
    EXPECT_EQ(outcome.spillDuringOutput, count > pages.ItemsInMemory());
    EXPECT_FALSE(SpillExists());
    std::vector<Bytes> expected = items;
    std::sort(expected.begin(), expected.end(),
              [](const Bytes& a, const Bytes& b) { return WordLess(a, b); });
    ASSERT_EQ(Numbers(outcome.output), Numbers(expected));
    std::vector<Bytes> returned = outcome.output;
    std::sort(returned.begin(), returned.end());
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(returned, expected);
  }
}

// McIlroy's adversary for quicksort: items are numbered and start as "gas",
// a value above all others; whenever two gas items meet, one of them (the
// one the sort keeps comparing, which a quicksort keeps as its pivot) is
// frozen at the next lowest value. Every answer it gives is consistent, and
// it makes any quicksort that goes by comparisons quadratic. Past `limit`
// comparisons it throws, so that a sort that has lost its bound fails at once
// instead of running for minutes.
class Adversary {
 public:
  explicit Adversary(uint32_t n, uint64_t limit = UINT64_MAX)
      : value_(n, n), gas_(n), limit_(limit) {}

  bool Less(uint32_t x, uint32_t y) {
    if (++comparisons_ > limit_) throw std::length_error("comparison limit passed");
    if (value_[x] == gas_ && value_[y] == gas_) Freeze(x == candidate_ ? x : y);
    if (value_[x] == gas_)
      candidate_ = x;
    else if (value_[y] == gas_)
      candidate_ = y;
    return value_[x] < value_[y];
  }
  uint32_t Value(uint32_t x) const { return value_[x]; }
  uint64_t Comparisons() const { return comparisons_; }

 private:
  void Freeze(uint32_t x) { value_[x] = solid_++; }

  std::vector<uint32_t> value_;
  uint32_t gas_;
  uint64_t limit_;
  uint32_t solid_ = 0;
  uint32_t candidate_ = 0;
  uint64_t comparisons_ = 0;
};

// A quicksort with the middle item as pivot, without any fallback.
void MiddlePivotQuicksort(std::vector<uint32_t>& a, int64_t lo, int64_t hi, Adversary& adversary) {
  while (lo < hi) {
    const uint32_t pivot = a[static_cast<size_t>(lo + (hi - lo) / 2)];
    int64_t i = lo, j = hi;
    while (i <= j) {
      while (adversary.Less(a[static_cast<size_t>(i)], pivot)) ++i;
      while (adversary.Less(pivot, a[static_cast<size_t>(j)])) --j;
      if (i <= j) std::swap(a[static_cast<size_t>(i++)], a[static_cast<size_t>(j--)]);
    }
    MiddlePivotQuicksort(a, lo, j, adversary);
    lo = i;
  }
}

TEST(SortAdversaryTest, TheAdversaryMakesAMiddlePivotQuicksortQuadratic) {
  const uint32_t n = 2000;
  Adversary adversary(n);
  std::vector<uint32_t> items(n);
  std::iota(items.begin(), items.end(), 0u);
  MiddlePivotQuicksort(items, 0, n - 1, adversary);
  EXPECT_GT(adversary.Comparisons(), uint64_t{n} * n / 8);
}

uint32_t Number32(std::span<const uint8_t> item) {
  uint32_t n;
  std::memcpy(&n, item.data(), sizeof n);
  return n;
}

TEST_F(SortEngineTest, AgainstTheAdversaryTheSortTakesAtMostFourNLogNComparisons) {
  const uint32_t n = 100'000;
  const double bound = 4.0 * n * std::log2(double{n});
  SortOptions spilling;
  spilling.memoryBytes = ThreePageBudget(16, 4);
  for (const SortOptions& options : {SortOptions{}, spilling}) {
    Adversary adversary(n, static_cast<uint64_t>(bound));
    std::vector<Bytes> items;
    for (uint32_t i = 0; i < n; ++i) {
      Bytes item(4);
      std::memcpy(item.data(), &i, 4);
      items.push_back(item);
    }
    SortOutcome outcome;
    const auto less = [&](auto a, auto b) { return adversary.Less(Number32(a), Number32(b)); };
    ASSERT_NO_THROW(outcome = Sort(4, items, less, options)) << "more than 4 n log2 n comparisons";
    ASSERT_EQ(outcome.error, 0);
    EXPECT_EQ(outcome.spillDuringOutput, options.memoryBytes != kDefaultSortMemory);
    ASSERT_EQ(outcome.output.size(), n);
    std::vector<bool> seen(n);
    for (size_t k = 0; k < n; ++k) {
      const uint32_t item = Number32(outcome.output[k]);
      ASSERT_FALSE(seen[item]);
      seen[item] = true;
      if (k > 0) {
        ASSERT_LE(adversary.Value(Number32(outcome.output[k - 1])), adversary.Value(item));
      }
    }
  }
}

// When a fault strikes during a sort.
enum class Stage { Always, AfterInput, OnceReadsBegan, DuringOutput };

struct FaultCase {
  const char* name;
  platform::FileCallKind call;
  int errnoValue;
  Stage stage;
  int expectedError;
  bool outputCalled;
};

TEST_F(SortEngineTest, SpillFileFailuresAreReturnedAsCodes) {
  using platform::FileCallKind;
  const std::vector<FaultCase> cases = {
      {"read-only directory", FileCallKind::Open, EROFS, Stage::Always, 12, false},
      {"full disk at the first page", FileCallKind::Write, ENOSPC, Stage::Always, 10, false},
      {"full disk at the last run", FileCallKind::Write, ENOSPC, Stage::AfterInput, 10, false},
      {"full disk while runs are merged", FileCallKind::Write, ENOSPC, Stage::OnceReadsBegan, 10,
       false},
      {"failing read while runs are merged", FileCallKind::Read, EIO, Stage::Always, 11, false},
      {"failing read while items are handed back", FileCallKind::Read, EIO, Stage::DuringOutput, 11,
       true},
  };
  // 10000 items in runs of 192: merge passes before the last merge.
  const std::vector<Bytes> items = NumberItems(Shuffled(10000, 5), 2);
  SortOptions options;
  options.memoryBytes = ThreePageBudget(1, 2);
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    int faults = 0;
    bool readsBegan = false;
    platform::FileFaultScope scope([&](const platform::FileCall& call) {
      const bool spill = std::filesystem::path(call.hostPath).filename() == kSpillName;
      readsBegan = readsBegan || (spill && call.kind == FileCallKind::Read);
      const bool now = c.stage == Stage::Always || (c.stage == Stage::AfterInput && inputDone_) ||
                       (c.stage == Stage::OnceReadsBegan && readsBegan) ||
                       (c.stage == Stage::DuringOutput && outputStarted_);
      const bool create =
          call.kind != FileCallKind::Open || call.mode == platform::OpenMode::Create;
      if (!spill || call.kind != c.call || !now || !create) return 0;
      ++faults;
      return c.errnoValue;
    });
    SortOutcome outcome;
    EXPECT_NO_THROW(outcome = Sort(2, items, WordLess, options));
    EXPECT_EQ(outcome.error, c.expectedError);
    EXPECT_EQ(faults, 1);  // the first failure ends the sort's use of the file
    EXPECT_EQ(outcome.outputCalls, c.outputCalled ? 1 : 0);
    EXPECT_FALSE(SpillExists());
    // Items handed back before the failure are the first ones, in order.
    EXPECT_LT(outcome.output.size(), items.size());
    const std::vector<uint16_t> returned = Numbers(outcome.output);
    for (size_t k = 0; k < returned.size(); ++k) EXPECT_EQ(returned[k], k + 1);
  }
}

TEST_F(SortEngineTest, AFailureInsideTheInputProcedurePassesThroughAndErasesTheSpillFile) {
  SortOptions options;
  options.memoryBytes = ThreePageBudget(1, 2);
  bool spilled = false;
  const int thrown = test_support::ThrownDosError([&] {
    SortRecords(
        2,
        [&](SortEngine& sort) {
          for (uint16_t n : Shuffled(500, 6)) SortRelease(sort, NumberItem(n, 2));
          spilled = SpillExists();
          platform::FailDos(100, "GEDCOM file");
        },
        WordLess, [](SortEngine&) { ADD_FAILURE() << "output after a failed input"; }, options);
  });
  EXPECT_EQ(thrown, 100);
  EXPECT_TRUE(spilled);
  EXPECT_FALSE(SpillExists());
}

// The spill file's traffic: with no more runs than page slots, each page is
// written once and read once; each merge pass before the last reads and
// writes every page once more.
struct TrafficCase {
  int items;
  int mergePasses;  // passes before the last merge
};

TEST_F(SortEngineTest, EachPassReadsAndWritesEveryPageOnce) {
  SortOptions options;
  options.memoryBytes = ThreePageBudget(1, 2);  // runs of 192 items in pages of 64
  const SortPages pages = SortPagesFor(options.memoryBytes, 2);
  const std::vector<TrafficCase> cases = {
      {500, 0},   // 3 runs, merged as they are handed back
      {700, 1},   // 4 runs: 2 after one pass
      {1500, 2},  // 8 runs: 4, then 2
  };
  for (const TrafficCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.items) + " items");
    int reads = 0, writes = 0;
    platform::FileFaultScope scope([&](const platform::FileCall& call) {
      if (std::filesystem::path(call.hostPath).filename() != kSpillName) return 0;
      if (call.kind == platform::FileCallKind::Read) ++reads;
      if (call.kind == platform::FileCallKind::Write) ++writes;
      return 0;
    });
    const SortOutcome outcome = Sort(2, NumberItems(Shuffled(c.items, 7), 2), WordLess, options);
    ASSERT_EQ(outcome.error, 0);
    EXPECT_EQ(outcome.output.size(), static_cast<size_t>(c.items));
    // Pages are full but for the last of each run.
    const int runs = (c.items + 191) / 192;
    const int maxPages = c.items / pages.itemsPerPage + runs;
    EXPECT_LE(writes, maxPages * (c.mergePasses + 1));
    EXPECT_LE(reads, maxPages * (c.mergePasses + 1));
    EXPECT_GE(reads, c.items / pages.itemsPerPage * (c.mergePasses + 1));
  }
}

// Two sorts at once, one inside the other's output procedure, with spill
// files of their own.
TEST_F(SortEngineTest, TwoSortsRunOneInsideTheOther) {
  SortOptions outer;
  outer.memoryBytes = ThreePageBudget(1, 2);
  SortOptions inner = outer;
  inner.spillFile = "KSINNER.TMP";
  std::vector<uint16_t> outerOut, innerOut;
  const int error = SortRecords(
      2,
      [](SortEngine& sort) {
        for (uint16_t n : Shuffled(300, 8)) SortRelease(sort, NumberItem(n, 2));
      },
      WordLess,
      [&](SortEngine& sort) {
        const int innerError = SortRecords(
            2,
            [](SortEngine& s) {
              for (uint16_t n : Shuffled(400, 9)) SortRelease(s, NumberItem(n, 2));
            },
            WordLess,
            [&](SortEngine& s) {
              for (Bytes item(2); !SortAtEnd(s);) {
                SortReturn(s, item);
                innerOut.push_back(Word(item));
              }
            },
            inner);
        EXPECT_EQ(innerError, 0);
        for (Bytes item(2); !SortAtEnd(sort);) {
          SortReturn(sort, item);
          outerOut.push_back(Word(item));
        }
      },
      outer);
  EXPECT_EQ(error, 0);
  std::vector<uint16_t> expectOuter(300), expectInner(400);
  std::iota(expectOuter.begin(), expectOuter.end(), uint16_t{1});
  std::iota(expectInner.begin(), expectInner.end(), uint16_t{1});
  EXPECT_EQ(outerOut, expectOuter);
  EXPECT_EQ(innerOut, expectInner);
  EXPECT_FALSE(SpillExists());
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("KSINNER.TMP")));
}

}  // namespace
