// Persons changed in runs of records: the files they leave are those the
// changes one by one through the cache leave, whatever else reads or writes
// persons between them; each record is read once.
#include "store/person_run.h"

#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/dos_error.h"
#include "store/file_set.h"
#include "store_fixture.h"

namespace {

using namespace store;
using store_test::Bytes;

class PersonRunTest : public store_test::StoreDirTest {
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
  static PersonBytesChange ChangeOf(uint16_t n) {
    return [n](PersonBytesView bytes) {
      PersonRecord p;
      UnpackNumbers(bytes, p);
      if (n % 4 == 1) p.FatherRecord = static_cast<uint16_t>(n + 1);
      const bool moved = n % 4 == 2 && KeepSpouseEntries(bytes, SpouseEntrySet(0b10));
      return PackNumbers(p, bytes) || moved;
    };
  }
};

std::vector<uint16_t> Ascending(int count) {
  std::vector<uint16_t> order;
  for (int n = 1; n <= count; ++n) order.push_back(static_cast<uint16_t>(n));
  return order;
}

// What happens between the updates of a run, and what the run must leave.
struct Between {
  const char* name;
  // Called before person n's update, with n.
  std::function<void(uint16_t)> act;
};

TEST_F(PersonRunTest, LeavesTheFilesTheUpdatesOneByOneLeave) {
  constexpr int kCount = 600;  // two reads of the run
  // Every person, then some of them again in random order (each of those
  // outside what the run last read).
  std::vector<uint16_t> shuffled = Ascending(kCount);
  std::mt19937 random(7);
  for (int k = 0; k < 100; ++k) shuffled.push_back(static_cast<uint16_t>(1 + random() % kCount));
  const std::vector<Between> betweens = {
      {"nothing", [](uint16_t) {}},
      {"a later person read into the cache",
       [](uint16_t n) {
         if (n % 50 == 0 && n + 1 <= kCount) ReadCachedPerson(static_cast<uint16_t>(n + 1));
       }},
      {"a later person written through the store",
       [](uint16_t n) {
         if (n % 50 != 0 || n + 3 > kCount) return;
         PersonRecord later = ReadPerson(static_cast<uint16_t>(n + 3));
         later.MotherRecord = 9;
         WritePerson(later);
       }},
  };
  for (const uint32_t seed : {1u, 2u}) {
    for (const auto& order : {Ascending(kCount), shuffled}) {
      for (const Between& between : betweens) {
        SCOPED_TRACE(std::string(between.name) + ", seed " + std::to_string(seed) +
                     (order == shuffled ? ", then again" : ", ascending"));
        const Bytes image = DamagedPersons(kCount, seed);
        // The reference does the same things between its updates.
        WriteHostFile("PERSON.DAT", image);
        OpenPersonFile();
        for (uint16_t n : order) between.act(n), UpdatePersonBytes(n, ChangeOf(n));
        CloseDatabase();
        const Bytes expected = ReadHostFile("PERSON.DAT");

        WriteHostFile("PERSON.DAT", image);
        OpenPersonFile();
        PersonRun run;
        for (uint16_t n : order) between.act(n), run.Update(n, ChangeOf(n));
        CloseDatabase();
        EXPECT_TRUE(ReadHostFile("PERSON.DAT") == expected);
        if (order != shuffled && std::string(between.name) == "nothing") {
          EXPECT_EQ(run.RecordsRead(), kCount) << "each record read once";
        }
      }
    }
  }
}

// The disk, changed behind the store's back after the run read it, keeps
// what it holds when a change changes nothing; a person a cache slot holds
// is changed in its slot.
TEST_F(PersonRunTest, AnUnchangedRecordIsNotWrittenAndACachedOneStaysRight) {
  WriteHostFile("PERSON.DAT", DamagedPersons(5, 0));
  OpenPersonFile();
  ASSERT_EQ(ReadCachedPerson(2).Surname, "P2");
  PersonRun run;
  run.Update(1, [](PersonBytesView) { return false; });
  Bytes image = ReadHostFile("PERSON.DAT");
  const size_t surname4 = 4 * kPersonRecordSize + 18;
  ASSERT_EQ(image[surname4], 'P');
  image[surname4] = 'Q';
  WriteHostFile("PERSON.DAT", image);
  run.Update(4, [](PersonBytesView) { return false; });
  run.Update(2, [](PersonBytesView bytes) {
    PersonRecord p;
    UnpackNumbers(bytes, p);
    p.FatherRecord = 5;
    return PackNumbers(p, bytes);
  });
  EXPECT_EQ(ReadCachedPerson(2).FatherRecord, 5);
  CloseDatabase();
  EXPECT_EQ(ReadHostFile("PERSON.DAT")[surname4], 'Q');
}

TEST_F(PersonRunTest, FailuresAreThoseOfTheUpdateOneByOne) {
  WriteHostFile("PERSON.DAT", DamagedPersons(5, 4));
  OpenPersonFile();
  PersonRun run;
  EXPECT_THROW(run.Update(7, [](PersonBytesView) { return false; }),
               platform::DosError);  // past the end
  EXPECT_THROW(run.Update(2,
                          [](PersonBytesView bytes) {
                            bytes[3] = 'X';
                            WritePerson(PersonRecord{});  // record 0, during the change
                            return true;
                          }),
               std::logic_error);
  run.Update(2, [](PersonBytesView) { return false; });  // read again, as the disk holds it
  CloseDatabase();
  EXPECT_NE(ReadHostFile("PERSON.DAT")[2 * kPersonRecordSize + 3], 'X');
}

}  // namespace
