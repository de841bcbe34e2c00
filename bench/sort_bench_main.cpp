// Sort engine benchmark: sorts 65,535 items of 76 bytes (the preview's person
// records, by a name key) with the sort engine and, side by side in the same
// run, with std::sort of the same items.
//
//   sort_bench [items] [rounds]
//
// Each round times, in turn: the baseline (the items copied into an array,
// std::sort with the comparison inlined, copied out again), the engine with
// its default budget (every item in memory), and the engine with a budget of
// 1 MiB, which spills the items to KSINDEX.TMP in sorted runs and merges them
// back. The ratios are the medians over the rounds of each round's time
// against its baseline.
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "platform/dos_fs.h"
#include "store/sort_engine.h"

namespace {

using bench::Median;

constexpr int kItemSize = 76;
constexpr size_t kKeyOffset = 2;  // after the record number
constexpr size_t kKeyBytes = 60;  // surname and given names, zero-filled
using Item = std::array<uint8_t, kItemSize>;
using bench::Clock;

// Names drawn from small pools, as in a real family file: many items share
// a surname and many share the whole key.
std::vector<Item> MakeItems(int count) {
  std::mt19937 random(76);
  std::vector<Item> items(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    Item& item = items[static_cast<size_t>(i)];
    item.fill(0);
    item[0] = static_cast<uint8_t>(i & 0xFF);
    item[1] = static_cast<uint8_t>(i >> 8);
    const std::string key = "SURNAME" + std::to_string(random() % 3000) + " GIVEN" +
                            std::to_string(random() % 400) + " " + std::to_string(random() % 7);
    std::memcpy(item.data() + kKeyOffset, key.data(), std::min(key.size(), kKeyBytes));
  }
  return items;
}

bool KeyLess(const uint8_t* a, const uint8_t* b) {
  return std::memcmp(a + kKeyOffset, b + kKeyOffset, kKeyBytes) < 0;
}

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

double Baseline(const std::vector<Item>& items, std::vector<Item>& out) {
  const auto start = Clock::now();
  std::vector<Item> sorted(items);
  std::sort(sorted.begin(), sorted.end(),
            [](const Item& a, const Item& b) { return KeyLess(a.data(), b.data()); });
  std::copy(sorted.begin(), sorted.end(), out.begin());
  return Seconds(Clock::now() - start);
}

double Engine(const std::vector<Item>& items, std::vector<Item>& out, size_t budget) {
  store::SortOptions options;
  options.memoryBytes = budget;
  const auto start = Clock::now();
  const int error = store::SortRecords(
      kItemSize,
      [&](store::SortEngine& sort) {
        for (const Item& item : items) store::SortRelease(sort, item);
      },
      [](auto a, auto b) { return KeyLess(a.data(), b.data()); },
      [&](store::SortEngine& sort) {
        for (size_t k = 0; !store::SortAtEnd(sort); ++k) store::SortReturn(sort, out[k]);
      },
      options);
  const double seconds = Seconds(Clock::now() - start);
  if (error != 0) {
    std::fprintf(stderr, "sort error %d\n", error);
    exit(1);
  }
  return seconds;
}

bool SameKeys(const std::vector<Item>& a, const std::vector<Item>& b) {
  for (size_t k = 0; k < a.size(); ++k)
    if (KeyLess(a[k].data(), b[k].data()) || KeyLess(b[k].data(), a[k].data())) return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 65535;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
  if (count < 1 || rounds < 1) {
    std::fprintf(stderr, "usage: sort_bench [items] [rounds]\n");
    return 2;
  }
  // The spill file goes to the current directory: a scratch one.
  std::string scratch = (std::filesystem::temp_directory_path() / "ks_sort_bench_XXXXXX").string();
  if (mkdtemp(scratch.data()) == nullptr) return 1;
  std::filesystem::current_path(scratch);
  platform::ResetPlatform();

  const std::vector<Item> items = MakeItems(count);
  std::vector<Item> expected(items.size()), memoryOut(items.size()), spillOut(items.size());
  std::vector<double> base, memory, spill, memoryRatio, spillRatio;
  for (int r = 0; r < rounds; ++r) {
    base.push_back(Baseline(items, expected));
    memory.push_back(Engine(items, memoryOut, store::kDefaultSortMemory));
    spill.push_back(Engine(items, spillOut, 1024 * 1024));
    memoryRatio.push_back(memory.back() / base.back());
    spillRatio.push_back(spill.back() / base.back());
    std::fprintf(stderr, "round %d: std::sort %.4f s, in memory %.4f s, spilled %.4f s\n", r + 1,
                 base.back(), memory.back(), spill.back());
  }
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  std::filesystem::remove_all(scratch);
  if (!SameKeys(expected, memoryOut) || !SameKeys(expected, spillOut)) {
    std::fprintf(stderr, "the engine's order differs from std::sort's\n");
    return 1;
  }
  std::printf("%d items of %d bytes, median of %d rounds\n", count, kItemSize, rounds);
  std::printf("std::sort (baseline)        %.4f s\n", Median(base));
  std::printf("engine, in memory           %.4f s  x %.2f\n", Median(memory), Median(memoryRatio));
  std::printf("engine, spilled (1 MiB)     %.4f s  x %.2f\n", Median(spill), Median(spillRatio));
  return 0;
}
