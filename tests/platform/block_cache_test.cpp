// The block cache of DosFile: whatever mix of reads, writes and cuts, a
// cached handle reads what an uncached one reads, and the file on the host
// holds every write at once (or, with deferred writes, after Flush/Close).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "tests/platform/dos_test_dir.h"
#include "tests/support/thrown_dos_error.h"

namespace platform {
namespace {

using test_support::ThrownDosError;

using Bytes = std::vector<uint8_t>;

class BlockCacheTest : public platform_test::DosTestDir {
 protected:
  Bytes HostBytes(const std::string& relative) const {
    return test_support::ReadHostBytes(Host(relative));
  }
};

// Small blocks, pages and runs, so that a few hundred bytes cross every
// boundary and replace extents often.
BlockCacheOptions TinyCache() {
  BlockCacheOptions o;
  o.blockSize = 64;
  o.pageSize = 16;
  o.extents = 2;
  o.deferLimit = 48;
  o.deferRuns = 2;
  return o;
}

Bytes ReadBack(DosFile& file, uint64_t offset, size_t length) {
  Bytes out(length, 0xEE);
  out.resize(file.ReadAt(offset, out));
  return out;
}

// What a read of the model file gives.
Bytes ModelRead(const Bytes& model, uint64_t offset, size_t length) {
  if (offset >= model.size()) return {};
  const size_t n = std::min<size_t>(length, model.size() - offset);
  return Bytes(model.begin() + static_cast<long>(offset),
               model.begin() + static_cast<long>(offset + n));
}

void ModelWrite(Bytes& model, uint64_t offset, const Bytes& data) {
  if (model.size() < offset + data.size()) model.resize(offset + data.size(), 0);
  std::copy(data.begin(), data.end(), model.begin() + static_cast<long>(offset));
}

// Random reads, writes (inside, across and beyond the end, with holes) and
// cuts against a model of the file, for both write modes. Every read is
// checked against the model; write-through also checks the host file after
// every write, deferred writes after each Flush and after Close.
TEST_F(BlockCacheTest, RandomMixOfReadsWritesAndCutsReadsWhatTheFileHolds) {
  for (const bool deferred : {false, true}) {
    SCOPED_TRACE(deferred ? "deferred writes" : "write-through");
    std::mt19937 rng(deferred ? 7 : 3);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Bytes model(300);
    for (uint8_t& b : model) b = static_cast<uint8_t>(pick(0, 255));
    MakeHostFile("MIX.DAT", std::string(model.begin(), model.end()));
    DosFile file = DosFile::Open("MIX.DAT", OpenMode::ReadWrite);
    file.UseBlockCache(TinyCache());
    if (deferred) file.DeferWrites();
    for (int step = 0; step < 3000; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      const int op = pick(0, 19);
      const auto end = static_cast<int>(model.size());
      if (op < 10) {
        const uint64_t offset = static_cast<uint64_t>(pick(0, end + 20));
        const size_t length = static_cast<size_t>(pick(0, op == 0 ? 150 : 40));
        ASSERT_EQ(ReadBack(file, offset, length), ModelRead(model, offset, length));
      } else if (op < 18) {
        // Mostly next to the last write, as record passes write.
        const uint64_t offset = static_cast<uint64_t>(pick(0, end + (op == 17 ? 30 : 2)));
        Bytes data(static_cast<size_t>(pick(1, op == 16 ? 70 : 20)));
        for (uint8_t& b : data) b = static_cast<uint8_t>(pick(0, 255));
        file.WriteAt(offset, data);
        ModelWrite(model, offset, data);
        if (!deferred) {
          ASSERT_EQ(HostBytes("MIX.DAT"), model);
        }
      } else if (op == 18) {
        const uint64_t size = static_cast<uint64_t>(pick(0, end + 10));
        file.Truncate(size);
        model.resize(size, 0);
        ASSERT_EQ(HostBytes("MIX.DAT"), model);
      } else {
        ASSERT_EQ(file.Size(), model.size());
        file.Flush();
        ASSERT_EQ(HostBytes("MIX.DAT"), model);
      }
    }
    file.Close();
    EXPECT_EQ(HostBytes("MIX.DAT"), model);
  }
}

TEST_F(BlockCacheTest, CachedReadsEndAtTheEndOfTheFileAndSeeTheFileGrow) {
  MakeHostFile("END.DAT", std::string(100, 'a'));
  DosFile file = DosFile::Open("END.DAT", OpenMode::ReadWrite);
  file.UseBlockCache(TinyCache());
  EXPECT_EQ(ReadBack(file, 90, 30).size(), 10u);  // short at the end
  EXPECT_EQ(ReadBack(file, 100, 5).size(), 0u);
  EXPECT_EQ(ReadBack(file, 500, 5).size(), 0u);
  // A partial record at the end stays partial: 10 of 20 bytes.
  EXPECT_EQ(ReadBack(file, 90, 20).size(), 10u);
  file.WriteAt(100, Bytes(10, 'b'));  // the rest of it, appended
  Bytes whole(10, 'a');
  whole.insert(whole.end(), 10, 'b');
  EXPECT_EQ(ReadBack(file, 90, 20), whole);
  EXPECT_EQ(ReadBack(file, 110, 5).size(), 0u);
}

TEST_F(BlockCacheTest, TruncateDropsCachedBytesBeyondTheCut) {
  MakeHostFile("CUT.DAT", std::string(200, 'x'));
  DosFile file = DosFile::Open("CUT.DAT", OpenMode::ReadWrite);
  file.UseBlockCache(TinyCache());
  ASSERT_EQ(ReadBack(file, 100, 50).size(), 50u);  // cached now
  file.Truncate(120);
  EXPECT_EQ(ReadBack(file, 100, 50), Bytes(20, 'x'));
  // Growing again by a write further on leaves zeros in between, as the
  // host file does, not the bytes cached before the cut.
  file.WriteAt(140, Bytes(5, 'y'));
  Bytes expected(20, 'x');
  expected.insert(expected.end(), 20, 0);
  expected.insert(expected.end(), 5, 'y');
  EXPECT_EQ(ReadBack(file, 100, 50), expected);
}

TEST_F(BlockCacheTest, DeferredWritesReachTheFileOnFlushCloseAndDestruction) {
  MakeHostFile("RUN.DAT", std::string(64, '.'));
  {
    DosFile file = DosFile::Open("RUN.DAT", OpenMode::ReadWrite);
    file.DeferWrites();  // gives the handle a cache of its own
    for (int i = 0; i < 8; ++i) file.WriteAt(static_cast<uint64_t>(i) * 8, Bytes(8, 'r'));
    file.WriteAt(64, Bytes(8, 's'));                  // appended, still gathered
    EXPECT_EQ(HostBytes("RUN.DAT"), Bytes(64, '.'));  // nothing written yet
    EXPECT_EQ(file.Size(), 72u);
    EXPECT_EQ(ReadBack(file, 60, 8), Bytes({'r', 'r', 'r', 'r', 's', 's', 's', 's'}));
    file.Flush();
    Bytes expected(64, 'r');
    expected.insert(expected.end(), 8, 's');
    EXPECT_EQ(HostBytes("RUN.DAT"), expected);
    file.WriteAt(0, Bytes(1, 'c'));
    file.Close();
    expected[0] = 'c';
    EXPECT_EQ(HostBytes("RUN.DAT"), expected);
  }
  {
    DosFile file = DosFile::Open("RUN.DAT", OpenMode::ReadWrite);
    file.DeferWrites();
    file.WriteAt(1, Bytes(1, 'd'));
  }  // the destructor writes what is gathered
  EXPECT_EQ(HostBytes("RUN.DAT")[1], 'd');
}

// Records rewritten in two streams (parents near the start, children
// further on), with gaps between them, stay gathered until the runs are full
// or flushed; the gaps keep what the file holds.
TEST_F(BlockCacheTest, InterleavedWritesWithGapsAreGatheredInRuns) {
  Bytes original(400);
  for (size_t i = 0; i < original.size(); ++i) original[i] = static_cast<uint8_t>(i);
  MakeHostFile("TWO.DAT", std::string(original.begin(), original.end()));
  DosFile file = DosFile::Open("TWO.DAT", OpenMode::ReadWrite);
  BlockCacheOptions options = TinyCache();
  options.deferLimit = 100;
  file.UseBlockCache(options);
  file.DeferWrites();
  Bytes model = original;
  for (uint64_t step = 0; step < 8; ++step) {
    for (const uint64_t offset : {10 + step * 10, 200 + step * 12}) {
      const Bytes data(4, static_cast<uint8_t>(0xA0 + step));
      file.WriteAt(offset, data);
      ModelWrite(model, offset, data);
    }
  }
  EXPECT_EQ(HostBytes("TWO.DAT"), original);  // all in the two runs
  EXPECT_EQ(ReadBack(file, 0, 400), model);
  file.WriteAt(390, Bytes(20, 0xCC));  // fits neither run: both go first
  ModelWrite(model, 390, Bytes(20, 0xCC));
  Bytes onHost = model;
  onHost.resize(400);
  std::copy(original.begin() + 390, original.end(), onHost.begin() + 390);
  EXPECT_EQ(HostBytes("TWO.DAT"), onHost);
  file.Close();
  EXPECT_EQ(HostBytes("TWO.DAT"), model);
}

TEST_F(BlockCacheTest, FailedWritesThrowAtTheWriteOrAtTheFlushPoint) {
  std::filesystem::create_symlink("/dev/full", Host("FULL.DAT"));
  {
    DosFile file = DosFile::Open("FULL.DAT", OpenMode::ReadWrite);
    file.UseBlockCache(TinyCache());
    ASSERT_EQ(ReadBack(file, 0, 10), Bytes(10, 0));  // cached
    EXPECT_EQ(ThrownDosError([&] { file.WriteAt(0, Bytes(10, 'w')); }), 101);
    // The failed bytes are not served from the cache.
    EXPECT_EQ(ReadBack(file, 0, 10), Bytes(10, 0));
  }
  {
    DosFile file = DosFile::Open("FULL.DAT", OpenMode::ReadWrite);
    file.DeferWrites();
    ASSERT_EQ(ReadBack(file, 0, 10), Bytes(10, 0));                          // cached
    EXPECT_EQ(ThrownDosError([&] { file.WriteAt(0, Bytes(10, 'w')); }), 0);  // gathered
    EXPECT_EQ(ReadBack(file, 0, 10), Bytes(10, 'w'));
    EXPECT_EQ(ThrownDosError([&] { file.Flush(); }), 101);
    EXPECT_EQ(ReadBack(file, 0, 10), Bytes(10, 0));       // what the device holds
    EXPECT_EQ(ThrownDosError([&] { file.Flush(); }), 0);  // the failed run is reported once
    file.WriteAt(0, Bytes(10, 'w'));
    EXPECT_EQ(ThrownDosError([&] { file.Close(); }), 101);
    EXPECT_FALSE(file.IsOpen());
  }
}

TEST_F(BlockCacheTest, ReadingFromTheCacheNeedsNoHostCall) {
  MakeHostFile("GONE.DAT", std::string(100, 'g'));
  DosFile file = DosFile::Open("GONE.DAT", OpenMode::ReadWrite);
  file.UseBlockCache();
  ASSERT_EQ(ReadBack(file, 0, 10), Bytes(10, 'g'));
  // Changed behind the handle's back: the cached handle still shows what it
  // read, which is why only the cached handle may change a cached file.
  {
    std::ofstream out(Host("GONE.DAT"), std::ios::binary | std::ios::in);
    out << "HHHHHHHHHH";
  }
  EXPECT_EQ(ReadBack(file, 0, 10), Bytes(10, 'g'));
  DosFile moved = std::move(file);  // the cache goes with the handle
  EXPECT_TRUE(moved.HasBlockCache());
  EXPECT_FALSE(file.HasBlockCache());
  EXPECT_EQ(ReadBack(moved, 0, 10), Bytes(10, 'g'));
  moved.Truncate(100);  // a cut drops what is cached
  EXPECT_EQ(ReadBack(moved, 0, 10), Bytes(10, 'H'));
}

}  // namespace
}  // namespace platform
