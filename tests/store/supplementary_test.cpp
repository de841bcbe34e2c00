// Finding a person's supplementary record: the literal scan, the owner index
// that must agree with it, and the paths of the note files.
#include "store/supplementary.h"

#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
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

TEST_F(SupplementaryTest, TheOwnerIndexAgreesWithTheScanForEveryPerson) {
  std::mt19937 random(77);
  std::vector<uint16_t> owners;
  for (int i = 0; i < 400; ++i) owners.push_back(static_cast<uint16_t>(random() % 120));
  MakeDatabase(100, owners);  // owners 0 and beyond PersonCount included
  const OwnerIndex& index = OwnerIndexOf(SupplementaryKind::Event1);
  EXPECT_EQ(index.count, 400);
  for (uint16_t person = 0; person < 130; ++person) {
    SCOPED_TRACE(person);
    EXPECT_EQ(FindSupplementaryNumberIndexed(SupplementaryKind::Event1, person),
              FindSupplementaryNumber(SupplementaryKind::Event1, person));
    std::vector<uint16_t> inOrder;
    for (size_t i = 0; i < owners.size(); ++i)
      if (owners[i] == person) inOrder.push_back(static_cast<uint16_t>(i + 1));
    const auto listed = index.RecordsOf(person);
    EXPECT_EQ(std::vector<uint16_t>(listed.begin(), listed.end()), inOrder);
  }
  EXPECT_TRUE(index.RecordsOf(65535).empty());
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
