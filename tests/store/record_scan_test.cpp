// The record scan: the files it leaves are those the changes one by one
// through the cache leave, whatever the visits read or write meanwhile; each
// record is read once; the person cache and the scan's held records stay as
// the file is; failures end the scan as its caller chose.
#include "store/record_scan.h"

#include <cerrno>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/dos_error.h"
#include "platform/file_faults.h"
#include "store/file_set.h"
#include "store_fixture.h"

namespace {

using namespace store;
using store_test::Bytes;

class RecordScanTest : public store_test::StoreDirTest {
 protected:
  // PERSON.DAT of record 0 and `count` persons with random bytes in some
  // records (the rest in their stored form), fixed by the seed; seed 0: none.
  Bytes DamagedPersons(int count, uint32_t seed) const {
    std::mt19937 random(seed);
    Bytes image(static_cast<size_t>(count + 1) * kPersonRecordSize, 0);
    for (int n = 1; n <= count; ++n) {
      PersonRecord p;
      p.RecordNumber = static_cast<uint16_t>(n);
      p.Surname = "P" + std::to_string(n);
      p.SpouseCount = 2;
      p.Spouses[1] = {static_cast<uint16_t>(n % 7), 3, "01Jan1900", ""};
      const PersonBytes bytes = Pack(p);
      uint8_t* at = image.data() + static_cast<size_t>(n) * kPersonRecordSize;
      std::copy(bytes.begin(), bytes.end(), at);
      if (seed != 0 && random() % 3 == 0)
        for (int k = 0; k < 4; ++k)
          at[random() % kPersonRecordSize] = static_cast<uint8_t>(random());
    }
    return image;
  }

  // A change of numbers that depends on the person: some change nothing.
  static bool Change(uint16_t n, PersonBytesView bytes) {
    PersonRecord p;
    UnpackNumbers(bytes, p);
    if (n % 4 == 1) p.FatherRecord = static_cast<uint16_t>(n + 1);
    const bool moved = n % 4 == 2 && KeepSpouseEntries(bytes, SpouseEntrySet(0b10));
    return PackNumbers(p, bytes) || moved;
  }
  static auto PersonVisit(const std::function<void(uint16_t)>& act) {
    return [act](uint16_t n, std::span<uint8_t> bytes) {
      act(n);
      return Change(n, PersonBytesView(bytes.data(), kPersonRecordSize));
    };
  }

  // Bytes read from the host file `name` while the counter lives.
  struct ReadCounter {
    uint64_t bytes = 0;
    platform::FileFaultScope scope;
    explicit ReadCounter(const std::filesystem::path& host)
        : scope([this, host = host.string()](const platform::FileCall& call) {
            if (call.kind == platform::FileCallKind::Read && call.hostPath == host)
              bytes += call.size;
            return 0;
          }) {}
  };
};

// What a visit does besides its change, and what the scan must leave.
struct Meanwhile {
  const char* name;
  // Called before person n's change, with n.
  std::function<void(uint16_t)> act;
};

TEST_F(RecordScanTest, LeavesTheFilesTheUpdatesOneByOneLeave) {
  // Three reads of the scan.
  constexpr int kPerRead = static_cast<int>(kScanBytesPerRead / kPersonRecordSize);
  constexpr int kCount = 2 * kPerRead + 100;
  const std::vector<Meanwhile> meanwhiles = {
      {"nothing", [](uint16_t) {}},
      {"a later person read into the cache",
       [](uint16_t n) {
         if (n % 50 == 0 && n + 1 <= kCount) ReadCachedPerson(static_cast<uint16_t>(n + 1));
       }},
      {"a later person written through the store",
       [](uint16_t n) {
         if (n % 50 != 0 || n + 3 > kCount) return;
         PersonRecord later;  // written without a read: no cache slot takes it
         later.RecordNumber = static_cast<uint16_t>(n + 3);
         later.Surname = "W";
         later.MotherRecord = 9;
         WritePerson(later);
       }},
  };
  // The whole file, and a part of it scanned again.
  const std::vector<std::pair<uint16_t, uint16_t>> ranges = {{1, kCount}, {250, 420}};
  for (const uint32_t seed : {1u, 2u}) {
    for (const Meanwhile& meanwhile : meanwhiles) {
      SCOPED_TRACE(std::string(meanwhile.name) + ", seed " + std::to_string(seed));
      const Bytes image = DamagedPersons(kCount, seed);
      WriteHostFile("PERSON.DAT", image);
      OpenPersonFile();
      for (const auto& [first, last] : ranges)
        for (uint16_t n = first; n <= last; ++n)
          meanwhile.act(n), UpdatePersonBytes(n, [n](PersonBytesView b) { return Change(n, b); });
      CloseDatabase();
      const Bytes expected = ReadHostFile("PERSON.DAT");

      WriteHostFile("PERSON.DAT", image);
      OpenPersonFile();
      const ReadCounter reads(DataFile("PERSON.DAT"));
      for (const auto& [first, last] : ranges)
        EXPECT_EQ(ScanRecords(StoreFile::Person, first, last, PersonVisit(meanwhile.act)),
                  last + 1u);
      CloseDatabase();
      EXPECT_TRUE(ReadHostFile("PERSON.DAT") == expected);
      if (std::string(meanwhile.name) == "nothing") {
        EXPECT_EQ(reads.bytes, (kCount + 171) * kPersonRecordSize) << "each record read once";
      }
    }
  }
}

// The disk, changed behind the store's back after the scan read it, keeps
// what it holds when a visit changes nothing; a person a cache slot holds is
// changed in its slot.
TEST_F(RecordScanTest, AnUnchangedRecordIsNotWrittenAndACachedOneStaysRight) {
  WriteHostFile("PERSON.DAT", DamagedPersons(5, 0));
  OpenPersonFile();
  ASSERT_EQ(ReadCachedPerson(2).Surname, "P2");
  const size_t surname4 = 4 * kPersonRecordSize + 18;
  ScanRecords(StoreFile::Person, 1, 5, [&](uint16_t n, std::span<uint8_t> bytes) {
    if (n == 1) {
      Bytes image = ReadHostFile("PERSON.DAT");
      EXPECT_EQ(image[surname4], 'P');
      image[surname4] = 'Q';
      WriteHostFile("PERSON.DAT", image);
    }
    if (n != 2) return false;
    PersonRecord p;
    UnpackNumbers(bytes, p);
    p.FatherRecord = 5;
    return PackNumbers(p, bytes);
  });
  EXPECT_EQ(ReadCachedPerson(2).FatherRecord, 5);
  CloseDatabase();
  EXPECT_EQ(ReadHostFile("PERSON.DAT")[surname4], 'Q');
}

// Any file: records as they lie, written back only when the visit says so;
// a cut during the scan ends it there; a failed read ends it or throws, as
// the caller chose; a failed write and a failing visit end it with their
// exception.
TEST_F(RecordScanTest, EndsAtTheEndOfTheFileACutOrAFailure) {
  constexpr int kRecords = 3000;  // more than one read of 185-byte records
  Bytes image(static_cast<size_t>(kRecords + 1) * 185);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7);
  WriteHostFile("EVENT1.DAT", image);
  WriteHostFile("PERSON.DAT", DamagedPersons(1, 0));
  OpenPersonFile();
  OpenStoreFile(StoreFile::Event1);
  const auto marks = [](uint16_t n, std::span<uint8_t> bytes) {
    if (n % 3 != 0) return false;
    bytes[5] = 0xEE;
    return true;
  };
  EXPECT_EQ(ScanRecords(StoreFile::Event1, 0, 70000, marks), kRecords + 1u);
  FlushStoreFile(StoreFile::Event1);
  Bytes expected = image;
  for (size_t n = 0; n <= kRecords; n += 3) expected[n * 185 + 5] = 0xEE;
  EXPECT_TRUE(ReadHostFile("EVENT1.DAT") == expected);

  // A record written while it is held reaches the scan as written.
  uint8_t seenAt30 = 0;
  EXPECT_EQ(ScanRecords(StoreFile::Event1, 10, 2000,
                        [&seenAt30](uint16_t n, std::span<uint8_t> bytes) {
                          if (n == 20) WriteRecord(StoreFile::Event1, 30, Bytes(185, 0xAB));
                          if (n == 30) seenAt30 = bytes[100];
                          if (n == 1500) TruncateStoreFile(StoreFile::Event1, 1600);
                          return false;
                        }),
            1601u);
  EXPECT_EQ(seenAt30, 0xAB);

  const std::string host = DataFile("EVENT1.DAT").string();
  {
    const platform::FileFaultScope failingWrites([&host](const platform::FileCall& call) {
      return call.kind == platform::FileCallKind::Write && call.hostPath == host ? ENOSPC : 0;
    });
    EXPECT_THROW(ScanRecords(StoreFile::Event1, 1, 1000, marks), platform::DosError);
  }
  const platform::FileFaultScope failingReads([&host](const platform::FileCall& call) {
    return call.kind == platform::FileCallKind::Read && call.hostPath == host ? EIO : 0;
  });
  EXPECT_EQ(ScanRecords(StoreFile::Event1, 0, 1000, marks, ScanReadFailure::EndsTheScan), 0u);
  EXPECT_THROW(ScanRecords(StoreFile::Event1, 0, 1000, marks), platform::DosError);
  EXPECT_THROW(
      ScanRecords(StoreFile::Person, 1, 1,
                  [](uint16_t, std::span<uint8_t>) -> bool { throw std::runtime_error("visit"); }),
      std::runtime_error);
}

}  // namespace
