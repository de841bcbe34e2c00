// Finding a person's supplementary record: the literal scan, the owner index
// that must agree with it, and the paths of the note files.
#include "store/supplementary.h"

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "platform/file_faults.h"
#include "store/file_set.h"
#include "store_fixture.h"

namespace {

using namespace store;
using store_test::Bytes;

class SupplementaryTest : public store_test::StoreDirTest {
 protected:
  // A database of `persons` persons and an EVENT1.DAT whose records 1.. are
  // owned by `owners` in turn.
  void MakeDatabase(int persons, const std::vector<uint16_t>& owners) {
    OpenDatabase(Store().settings);
    for (int n = 1; n <= persons; ++n) {
      PersonRecord p;
      p.RecordNumber = static_cast<uint16_t>(n);
      WritePerson(p);
    }
    StoreFileGuard guard(StoreFile::Event1);
    for (size_t i = 0; i < owners.size(); ++i) {
      EventRecord r;
      r.RecordNumber = static_cast<uint16_t>(i + 1);
      r.OwnerRecord = owners[i];
      r.EventNote = "note " + std::to_string(i + 1);
      WriteRecord(StoreFile::Event1, r.RecordNumber, r);
    }
  }
};

TEST_F(SupplementaryTest, TheFirstRecordOfTheOwnerIsFound) {
  MakeDatabase(6, {4, 2, 5, 2, 3});
  EventRecord found;
  ASSERT_TRUE(FindSupplementary(SupplementaryKind::Event1, 2, found));
  EXPECT_EQ(found.RecordNumber, 2);
  EXPECT_EQ(found.EventNote, "note 2");
  EXPECT_EQ(FindSupplementaryNumber(SupplementaryKind::Event1, 3), 5);
  EXPECT_FALSE(IsStoreFileOpen(StoreFile::Event1));  // opened for the scan and closed again
}

TEST_F(SupplementaryTest, AFlagWithoutARecordReachesTheEndAndFindsNothing) {
  MakeDatabase(6, {4, 2});
  EventRecord found;
  EXPECT_FALSE(FindSupplementary(SupplementaryKind::Event1, 6, found));
  EXPECT_FALSE(FindSupplementaryNumber(SupplementaryKind::Census, 1).has_value());  // no file
  EXPECT_FALSE(FindSupplementaryIndexed(SupplementaryKind::Event1, 6, found));
}

TEST_F(SupplementaryTest, WithoutPersonsNoRecordIsFound) {
  MakeDatabase(3, {1, 2, 3});
  TruncateStoreFile(StoreFile::Person, 0);
  EXPECT_FALSE(FindSupplementaryNumber(SupplementaryKind::Event1, 1).has_value());
  EXPECT_EQ(Event1Count(), 0);
}

// Record 0 is reserved: a damaged one that names person 3 is not person 3's
// record, and records owned by 0 belong to nobody, by either lookup.
TEST_F(SupplementaryTest, TheReservedRecordAndOwnerZeroNeverMatch) {
  MakeDatabase(4, {0, 3, 0});
  {
    StoreFileGuard guard(StoreFile::Event1);
    EventRecord reserved;
    reserved.OwnerRecord = 3;
    reserved.EventNote = "reserved";
    WriteRecord(StoreFile::Event1, 0, reserved);
  }
  EXPECT_EQ(FindSupplementaryNumber(SupplementaryKind::Event1, 3), 2);
  EXPECT_EQ(FindSupplementaryNumberIndexed(SupplementaryKind::Event1, 3), 2);
  EXPECT_FALSE(FindSupplementaryNumber(SupplementaryKind::Event1, 0).has_value());
  EXPECT_FALSE(FindSupplementaryNumberIndexed(SupplementaryKind::Event1, 0).has_value());
}

TEST_F(SupplementaryTest, AnOpenFileStaysOpenAfterTheLookup) {
  MakeDatabase(3, {1, 2, 3});
  OpenStoreFile(StoreFile::Event1);
  EXPECT_EQ(FindSupplementaryNumber(SupplementaryKind::Event1, 3), 3);
  EXPECT_TRUE(IsStoreFileOpen(StoreFile::Event1));
}

// Lookups in every order: ahead of what the index has read (it reads on),
// behind it (it knows), owners 0, without records and beyond the persons.
TEST_F(SupplementaryTest, TheOwnerIndexAgreesWithTheScanForEveryPerson) {
  std::mt19937 random(77);
  std::vector<uint16_t> owners;
  for (int i = 0; i < 4000; ++i) owners.push_back(static_cast<uint16_t>(random() % 1200));
  MakeDatabase(1000, owners);  // owners 0 and beyond PersonCount included
  std::vector<uint16_t> asked;
  for (uint16_t person = 0; person < 1300; ++person) asked.push_back(person);
  asked.push_back(65535);
  for (const bool shuffled : {false, true}) {
    SCOPED_TRACE(shuffled ? "in a random order" : "in owner order");
    ForgetOwnerIndexes();
    if (shuffled) std::shuffle(asked.begin(), asked.end(), random);
    for (const uint16_t person : asked) {
      const std::optional<uint16_t> expected =
          FindSupplementaryNumber(SupplementaryKind::Event1, person);
      ASSERT_EQ(FindSupplementaryNumberIndexed(SupplementaryKind::Event1, person), expected)
          << person;
      std::vector<uint8_t> bytes;
      ASSERT_EQ(FindSupplementaryIndexed(SupplementaryKind::Event1, person, bytes),
                expected.has_value());
      if (!expected) continue;
      EventRecord found;
      Unpack(bytes, found);
      EXPECT_EQ(found.RecordNumber, *expected);
      EXPECT_EQ(found.EventNote, "note " + std::to_string(*expected));
    }
  }
}

// Records in their owners' order are read once, in blocks: each record
// found is taken from the block read last, and no byte is read twice but
// for the page a short last block is rounded to.
TEST_F(SupplementaryTest, AFileInOwnerOrderIsReadOnceByItsLookups) {
  std::vector<uint16_t> owners;
  for (uint16_t person = 1; person <= 3000; ++person) owners.push_back(person);
  MakeDatabase(3000, owners);
  StoreFileGuard open(StoreFile::Event1);
  std::vector<std::pair<uint64_t, uint64_t>> reads;  // [from, to) of each host read
  platform::FileFaultScope count([&reads](const platform::FileCall& call) {
    if (call.kind == platform::FileCallKind::Read && call.hostPath.ends_with("EVENT1.DAT"))
      reads.emplace_back(call.offset, call.offset + call.size);
    return 0;
  });
  EventRecord found;
  for (uint16_t person = 1; person <= 3000; ++person) {
    ASSERT_TRUE(FindSupplementaryIndexed(SupplementaryKind::Event1, person, found));
    ASSERT_EQ(found.OwnerRecord, person);
  }
  EXPECT_FALSE(FindSupplementaryIndexed(SupplementaryKind::Event1, 3001, found));
  ASSERT_GT(reads.size(), 1u);
  constexpr uint64_t kPage = 4096;
  uint64_t total = 0;
  for (const auto& [from, to] : reads) total += to - from;
  const uint64_t fileSize = 3001 * RecordSizeOf(SupplementaryKind::Event1);
  const uint64_t wholePages = (fileSize + kPage - 1) / kPage * kPage;
  EXPECT_LE(total, wholePages + kPage);
  std::sort(reads.begin(), reads.end());
  for (size_t k = 1; k < reads.size(); ++k)
    EXPECT_LE(reads[k - 1].second, reads[k].first + kPage) << k;
}

// Each reading of the files (an export run) begins its own owner indexes:
// a record changed on disk between two runs, by another program, is read as
// it now is, not from what the first run's index kept of the file.
TEST_F(SupplementaryTest, EachReadingReadsTheFilesAsTheyNowAre) {
  MakeDatabase(3, {1, 2, 3});
  EventRecord found;
  {
    SupplementaryReading run;
    ASSERT_TRUE(FindSupplementaryIndexed(SupplementaryKind::Event1, 2, found));
    EXPECT_EQ(found.EventNote, "note 2");
    SupplementaryReading inner;  // within a run: the same indexes
    ASSERT_TRUE(FindSupplementaryIndexed(SupplementaryKind::Event1, 2, found));
  }
  Bytes bytes = ReadHostFile("EVENT1.DAT");
  EventRecord changed = found;
  changed.EventNote = "changed";
  const auto record = Pack(changed);
  std::copy(record.begin(), record.end(), bytes.begin() + 2 * std::ssize(record));
  WriteHostFile("EVENT1.DAT", bytes);
  SupplementaryReading next;
  ASSERT_TRUE(FindSupplementaryIndexed(SupplementaryKind::Event1, 2, found));
  EXPECT_EQ(found.EventNote, "changed");
}

TEST_F(SupplementaryTest, TheOwnerIndexFollowsRecordsWrittenAfterIt) {
  MakeDatabase(5, {1, 2});
  EXPECT_FALSE(FindSupplementaryNumberIndexed(SupplementaryKind::Event1, 5).has_value());
  {
    StoreFileGuard guard(StoreFile::Event1);
    EventRecord r;
    r.RecordNumber = static_cast<uint16_t>(Event1Count() + 1);
    r.OwnerRecord = 5;
    WriteRecord(StoreFile::Event1, r.RecordNumber, r);
    r.RecordNumber = 1;  // record 1 changes hands too
    r.OwnerRecord = 4;
    WriteRecord(StoreFile::Event1, 1, r);
  }
  EXPECT_EQ(FindSupplementaryNumberIndexed(SupplementaryKind::Event1, 5), 3);
  EXPECT_EQ(FindSupplementaryNumberIndexed(SupplementaryKind::Event1, 4), 1);
  EXPECT_FALSE(FindSupplementaryNumberIndexed(SupplementaryKind::Event1, 1).has_value());
  EventRecord found;
  ASSERT_TRUE(FindSupplementaryIndexed(SupplementaryKind::Event1, 5, found));
  EXPECT_EQ(found.RecordNumber, 3);
}

struct NoteCase {
  NoteKind kind;
  uint32_t n;
  bool oneDirectory;
  std::string path;
};

TEST(NoteFilePath, FollowsTheSubdirectoryRule) {
  const std::vector<NoteCase> cases = {
      {NoteKind::Person, 99, false, "C:\\KS\\PN\\P0\\P99.NOT"},
      {NoteKind::Person, 100, false, "C:\\KS\\PN\\P1\\P100.NOT"},
      {NoteKind::Person, 1234, false, "C:\\KS\\PN\\P12\\P1234.NOT"},
      {NoteKind::Person, 56, false, "C:\\KS\\PN\\P0\\P56.NOT"},
      {NoteKind::Family, 65535, false, "C:\\KS\\FN\\F655\\F65535.NOT"},
      {NoteKind::Person, 99, true, "C:\\KS\\PN\\P99.NOT"},
      {NoteKind::Person, 100, true, "C:\\KS\\PN\\P100.NOT"},
      {NoteKind::Family, 7, true, "C:\\KS\\FN\\F7.NOT"},
  };
  for (const NoteCase& c : cases) {
    const std::string notes = c.kind == NoteKind::Person ? "C:\\KS\\PN\\" : "C:\\KS\\FN\\";
    EXPECT_EQ(NoteFilePath(c.kind, c.n, notes, c.oneDirectory), c.path);
  }
  EXPECT_EQ(NoteDirectoryPath(NoteKind::Person, 250, "NOTES\\", false), "NOTES\\P2\\");
}

TEST(NoteFilePath, TakesThePathsOfTheOpenDatabase) {
  ResetStore();
  Store().settings.PersonNotesPath = "D:\\PN\\";
  Store().settings.FamilyNotesPath = "D:\\FN\\";
  Store().settings.NotesInOneDirectory = false;
  EXPECT_EQ(NoteFilePath(NoteKind::Person, 305), "D:\\PN\\P3\\P305.NOT");
  EXPECT_EQ(NoteFilePath(NoteKind::Family, 305), "D:\\FN\\F3\\F305.NOT");
  ResetStore();
}

}  // namespace
