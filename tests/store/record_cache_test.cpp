// Record access through the block cache of the open files: the end of a
// file, partial records, cuts and gathered writes behave as they do with one
// host call per record.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "platform/file_faults.h"
#include "store/file_set.h"
#include "store_fixture.h"
#include "tests/support/thrown_dos_error.h"

namespace {

using test_support::ThrownDosError;

using namespace store;
using store_test::Bytes;

constexpr size_t kFamilySize = 209;

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Family record n as a recognisable pattern (the record routines do not
// look inside).
Bytes FamilyBytes(int n) {
  Bytes b(kFamilySize);
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(n * 31 + i);
  return b;
}

Bytes FamilyImage(int whole, size_t partialBytes = 0) {
  Bytes image;
  for (int n = 0; n <= whole; ++n) {
    const Bytes r = FamilyBytes(n);
    image.insert(image.end(), r.begin(), r.end());
  }
  const Bytes next = FamilyBytes(whole + 1);
  image.insert(image.end(), next.begin(), next.begin() + static_cast<long>(partialBytes));
  return image;
}

struct CacheCase {
  const char* name;
  std::optional<platform::BlockCacheOptions> options;
};

std::vector<CacheCase> CacheCases() {
  platform::BlockCacheOptions tiny;
  tiny.blockSize = 300;  // not a multiple of the record size: records straddle blocks
  tiny.pageSize = 100;
  tiny.extents = 2;
  tiny.deferLimit = 500;
  return {{"no cache", std::nullopt},
          {"default cache", platform::BlockCacheOptions{}},
          {"tiny cache", tiny}};
}

class RecordCacheTest : public store_test::StoreDirTest {
 protected:
  void OpenFamilies(const Bytes& image, const std::optional<platform::BlockCacheOptions>& cache) {
    WriteHostFile("FAMILY.DAT", image);
    Store().recordCache = cache;
    OpenFamilyFile();
  }
  static Bytes Read(uint16_t n) {
    Bytes out(kFamilySize);
    ReadRecord(StoreFile::Family, n, out);
    return out;
  }
  static bool TryRead(uint16_t n) {
    Bytes out(kFamilySize);
    return TryReadRecord(StoreFile::Family, n, out);
  }
};

TEST_F(RecordCacheTest, EndOfFileAndPartialLastRecordAsWithoutACache) {
  for (const CacheCase& c : CacheCases()) {
    SCOPED_TRACE(c.name);
    OpenFamilies(FamilyImage(5, 100), c.options);  // records 0-5 and 100 bytes of record 6
    EXPECT_EQ(FamilyCount(), 5);
    EXPECT_EQ(Read(5), FamilyBytes(5));
    EXPECT_TRUE(TryRead(5));
    EXPECT_FALSE(TryRead(6));  // the partial record is never read as a whole one
    EXPECT_EQ(ThrownDosError([] { Read(6); }), 100);
    EXPECT_EQ(ThrownDosError([] { Read(7); }), 100);
    Bytes three(3 * kFamilySize);
    EXPECT_EQ(ReadRecords(StoreFile::Family, 4, three), 2u);
    // Completing record 6 makes it readable, through the same cached handle.
    WriteRecord(StoreFile::Family, 6, FamilyBytes(60));
    EXPECT_EQ(FamilyCount(), 6);
    EXPECT_EQ(Read(6), FamilyBytes(60));
    EXPECT_EQ(ReadRecords(StoreFile::Family, 4, three), 3u);
    EXPECT_EQ(ReadHostFile("FAMILY.DAT"), FamilyImage(5) + FamilyBytes(60));
    CloseStoreFile(StoreFile::Family);
  }
}

TEST_F(RecordCacheTest, InterleavedReadsAndWritesAcrossBlocksSeeTheNewBytes) {
  for (const CacheCase& c : CacheCases()) {
    SCOPED_TRACE(c.name);
    OpenFamilies(FamilyImage(30), c.options);
    std::vector<Bytes> expected;
    for (int n = 0; n <= 30; ++n) expected.push_back(FamilyBytes(n));
    // Every third record rewritten while reading forwards and backwards.
    for (int n = 1; n <= 30; ++n) {
      ASSERT_EQ(Read(static_cast<uint16_t>(n)), expected[static_cast<size_t>(n)]) << n;
      if (n % 3 == 0) {
        const uint16_t target = static_cast<uint16_t>(31 - n);
        expected[target] = FamilyBytes(100 + n);
        WriteRecord(StoreFile::Family, target, expected[target]);
        ASSERT_EQ(Read(target), expected[target]);
      }
    }
    for (int n = 30; n >= 0; --n)
      ASSERT_EQ(Read(static_cast<uint16_t>(n)), expected[static_cast<size_t>(n)]) << n;
    Bytes image;
    for (const Bytes& r : expected) image.insert(image.end(), r.begin(), r.end());
    EXPECT_EQ(ReadHostFile("FAMILY.DAT"), image);  // every write is on disk at once
    CloseStoreFile(StoreFile::Family);
  }
}

TEST_F(RecordCacheTest, ACutFileDropsItsCachedRecords) {
  for (const CacheCase& c : CacheCases()) {
    SCOPED_TRACE(c.name);
    OpenFamilies(FamilyImage(10), c.options);
    ASSERT_EQ(Read(9), FamilyBytes(9));  // cached
    TruncateStoreFile(StoreFile::Family, 4);
    EXPECT_EQ(FamilyCount(), 4);
    EXPECT_FALSE(TryRead(5));
    EXPECT_EQ(ThrownDosError([] { Read(9); }), 100);
    // Writing beyond the end again leaves zeros between, never the old records.
    WriteRecord(StoreFile::Family, 7, FamilyBytes(70));
    EXPECT_EQ(Read(6), Bytes(kFamilySize, 0));
    EXPECT_EQ(Read(7), FamilyBytes(70));
    CloseStoreFile(StoreFile::Family);
  }
}

TEST_F(RecordCacheTest, AHandleOpenedOutsideTheStoreGetsTheCacheAtItsFirstRecord) {
  WriteHostFile("FAMILY.DAT", FamilyImage(3));
  Store().files[static_cast<size_t>(StoreFile::Family)] =
      platform::DosFile::Open("DATA\\FAMILY.DAT", platform::OpenMode::ReadWrite);
  EXPECT_FALSE(Store().files[static_cast<size_t>(StoreFile::Family)].HasBlockCache());
  EXPECT_EQ(Read(2), FamilyBytes(2));
  EXPECT_TRUE(Store().files[static_cast<size_t>(StoreFile::Family)].HasBlockCache());
}

TEST_F(RecordCacheTest, GatheredWritesReachTheFileAtFlushCutAndClose) {
  OpenFamilies(FamilyImage(8), platform::BlockCacheOptions{});
  DeferStoreWrites(StoreFile::Family);
  for (uint16_t n = 1; n <= 8; ++n) WriteRecord(StoreFile::Family, n, FamilyBytes(10 + n));
  WriteRecord(StoreFile::Family, 9, FamilyBytes(19));     // appended
  EXPECT_EQ(ReadHostFile("FAMILY.DAT"), FamilyImage(8));  // gathered, not written yet
  EXPECT_EQ(Read(9), FamilyBytes(19));
  EXPECT_EQ(FamilyCount(), 9);
  FlushStoreFile(StoreFile::Family);
  Bytes image = FamilyBytes(0);
  for (int n = 1; n <= 9; ++n) image = image + FamilyBytes(10 + n);
  EXPECT_EQ(ReadHostFile("FAMILY.DAT"), image);

  WriteRecord(StoreFile::Family, 2, FamilyBytes(50));
  WriteRecord(StoreFile::Family, 8, FamilyBytes(80));  // elsewhere: the first run goes
  TruncateStoreFile(StoreFile::Family, 5);             // the cut writes the second first
  image = FamilyBytes(0) + FamilyBytes(11) + FamilyBytes(50) + FamilyBytes(13) + FamilyBytes(14) +
          FamilyBytes(15);
  EXPECT_EQ(ReadHostFile("FAMILY.DAT"), image);

  WriteRecord(StoreFile::Family, 1, FamilyBytes(77));
  CloseStoreFile(StoreFile::Family);
  EXPECT_EQ(ReadHostFile("FAMILY.DAT"), FamilyBytes(0) + FamilyBytes(77) + FamilyBytes(50) +
                                            FamilyBytes(13) + FamilyBytes(14) + FamilyBytes(15));
}

TEST_F(RecordCacheTest, WithoutACacheGatheringIsOffAndAFailedWriteThrowsAtOnce) {
  // A full disk.
  std::filesystem::create_symlink("/dev/full", DataFile("EVENT2.DAT"));
  const Bytes event(InfoOf(StoreFile::Event2).recordSize, 'e');
  Store().recordCache = std::nullopt;
  OpenStoreFile(StoreFile::Event2);
  DeferStoreWrites(StoreFile::Event2);
  EXPECT_EQ(ThrownDosError([&] { WriteRecord(StoreFile::Event2, 0, event); }), 101);
  Store().recordCache = platform::BlockCacheOptions{};
  OpenStoreFile(StoreFile::Event2);
  DeferStoreWrites(StoreFile::Event2);
  EXPECT_EQ(ThrownDosError([&] { WriteRecord(StoreFile::Event2, 0, event); }), 0);  // gathered
  EXPECT_EQ(ThrownDosError([] { FlushStoreFile(StoreFile::Event2); }), 101);
}

// Reads of a mapped file: in file order they go through the file as before;
// from the first read behind the one before, they are copies of the mapping,
// with no host read, and give the same bytes (a prefetch hint on them is
// harmless, on bytes the file lost too). A write ends the mapping, so
// that reads see what was written; a file cut under the mapping is a read
// error (100), not a signal.
TEST_F(RecordCacheTest, MappedReadsOutOfOrderTakeNoHostReadsAndSeeWrites) {
  OpenFamilies(FamilyImage(40), platform::BlockCacheOptions{});
  MapStoreFile(StoreFile::Family);
  int hostReads = 0;
  platform::FileFaultScope count([&hostReads](const platform::FileCall& call) {
    if (call.kind == platform::FileCallKind::Read) ++hostReads;
    return 0;
  });
  for (int n = 1; n <= 20; ++n) ASSERT_EQ(Read(static_cast<uint16_t>(n)), FamilyBytes(n)) << n;
  EXPECT_GE(hostReads, 1);  // in file order: through the file
  hostReads = 0;
  for (int n : {3, 37, 1, 29, 40, 0, 12})
    ASSERT_EQ(Read(static_cast<uint16_t>(n)), FamilyBytes(n)) << n;
  EXPECT_EQ(hostReads, 0);
  WriteRecord(StoreFile::Family, 12, FamilyBytes(99));
  EXPECT_EQ(Read(12), FamilyBytes(99));
  MapStoreFile(StoreFile::Family);
  ASSERT_EQ(Read(30), FamilyBytes(30));
  ASSERT_EQ(Read(5), FamilyBytes(5));  // out of order again: from the new mapping
  std::filesystem::resize_file(DataFile("FAMILY.DAT"), 10 * kFamilySize);
  PrefetchRecord(StoreFile::Family, 30);  // a hint on bytes the cut took: no signal
  PrefetchRecord(StoreFile::Family, 65535);
  EXPECT_EQ(ThrownDosError([] { Read(30); }), 100);
  EXPECT_EQ(ThrownDosError([] { Read(25); }), 100);  // the guard still catches the next one
  CloseStoreFile(StoreFile::Family);
}

}  // namespace
