// Index entry order and KIDS.NDX, the one index these programs write.
#include "store/index_files.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "store/file_set.h"
#include "store_fixture.h"

namespace {

using namespace store;
using store_test::Bytes;

TEST(IndexOrder, TextsAscendInByteOrderWithPrefixesFirst) {
  // The "\x8E" literal is split because b and e are hex digits and would be read as part of the
  // escape. As a signed char 0x8E is negative, so only an unsigned comparison puts it last.
  const std::vector<std::string> ascending = {"",
                                              "ADAMS",
                                              "ADAMSON",
                                              "Adams",
                                              "adams",
                                              "\x8E"
                                              "berg"};  // code page 437 letters sort last
  for (size_t i = 1; i < ascending.size(); ++i) {
    EXPECT_LT(CompareIndexText(ascending[i - 1], ascending[i]), 0) << ascending[i];
    EXPECT_GT(CompareIndexText(ascending[i], ascending[i - 1]), 0) << ascending[i];
  }
  EXPECT_EQ(CompareIndexText("SMITH", "SMITH"), 0);
}

TEST(IndexOrder, DatesAscendChronologically) {
  // Compared as plain text, "31" would sort after "01"; the year has to decide before the day
  // does.
  EXPECT_LT(CompareIndexDate("31Dec1899", "01Jan1900"), 0);
  EXPECT_LT(CompareIndexDate("01Feb1900", "01Mar1900"), 0);
  EXPECT_EQ(CompareIndexDate("01feb1900", "01FEB1900"), 0);
}

class KidsIndexTest : public store_test::StoreDirTest {
 protected:
  void SetUp() override {
    StoreDirTest::SetUp();
    OpenDatabase(Store().settings);
    // Persons 1 to 30 exist so that the child numbers 10, 11 and 12 used below point at real
    // records.
    for (uint16_t n = 1; n <= 30; ++n) {
      PersonRecord p;
      p.RecordNumber = n;
      WritePerson(p);
    }
    // The zero between 10 and 11 is an empty slot, which must be passed over without ending the
    // list.
    AddFamily(1, {10, 0, 11});
    AddFamily(2, {0, 0, 0});
    AddFamily(3, {12});
  }

  // Slots not given keep their default; the list must not be longer than Children, as nothing
  // checks it here.
  static void AddFamily(uint16_t n, const std::vector<uint16_t>& children) {
    FamilyRecord f;
    f.RecordNumber = n;
    for (size_t i = 0; i < children.size(); ++i) f.Children[i] = children[i];
    WriteRecord(StoreFile::Family, n, f);
  }
};

TEST_F(KidsIndexTest, ListsTheChildrenOfEveryMarriageInOrder) {
  PersonRecord parent;
  parent.SpouseCount = 3;
  // The families are linked as 3, 2, 1, so the result shows that entries follow the marriages, not
  // the family numbers.
  parent.Spouses[0].SpouseFamily = 3;
  parent.Spouses[1].SpouseFamily = 2;
  parent.Spouses[2].SpouseFamily = 1;
  EXPECT_EQ(BuildKidsIndex(parent), 3);
  EXPECT_EQ(Count(StoreFile::Kids), 3);
  // Four bytes a record, low byte first: a zero record 0, then key 1 for person 12, 2 for 10 and 3
  // for 11.
  const Bytes expected = {0, 0, 0, 0, 1, 0, 12, 0, 2, 0, 10, 0, 3, 0, 11, 0};
  EXPECT_EQ(ReadHostFile("KIDS.NDX"), expected);
  IndexNumberEntry entry;
  ReadRecord(StoreFile::Kids, 3, entry);
  EXPECT_EQ(entry.EntryKey, 3);
  EXPECT_EQ(entry.EntryRecord, 11);
}

TEST_F(KidsIndexTest, IsBuiltAfreshEachTime) {
  PersonRecord parent;
  parent.SpouseCount = 1;
  parent.Spouses[0].SpouseFamily = 1;
  BuildKidsIndex(parent);
  parent.Spouses[0].SpouseFamily = 3;
  EXPECT_EQ(BuildKidsIndex(parent), 1);
  // Record 0 and one entry; a leftover second entry of the first build would make it 12 bytes.
  EXPECT_EQ(ReadHostFile("KIDS.NDX").size(), 8u);
}

TEST_F(KidsIndexTest, LinksBeyondTheFilesAreSkipped) {
  PersonRecord parent;
  parent.SpouseCount = 200;  // damaged: more than the seven entries a record holds
  parent.Spouses[0].SpouseFamily = 900;
  parent.Spouses[1].SpouseFamily = 0;
  // The last of the seven entries still counts: neither family 900, past the last one, nor 0 ends
  // the walk.
  parent.Spouses[6].SpouseFamily = 3;
  EXPECT_EQ(BuildKidsIndex(parent), 1);
  IndexNumberEntry entry;
  ReadRecord(StoreFile::Kids, 1, entry);
  EXPECT_EQ(entry.EntryRecord, 12);
}

}  // namespace
