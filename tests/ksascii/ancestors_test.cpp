// The ancestors export: the Ahnentafel order through KS.TMP and the sort
// engine, the empty blocks, the bound of the generations, lines of descent
// that meet, and parent links in a loop.
#include "ksascii/ancestors.h"

#include "ksascii/ascii_export.h"
#include "ksascii_fixture.h"

namespace ksascii_test {
namespace {

class AncestorsTest : public KsasciiTest {
 protected:
  // Sets the parents of person n.
  void Parents(uint16_t n, uint16_t father, uint16_t mother) {
    store::PersonRecord p = store::ReadPerson(n);
    p.FatherRecord = father;
    p.MotherRecord = mother;
    Put(p);
  }
  // The person numbers of the blocks written ("0" for an empty block).
  Lines Export(uint16_t n, int generations, bool empty) {
    {
      ksascii::ExportWriter out("ANC.ASC", ksascii::ExportKind::Persons, ',');
      written_ = ksascii::ExportPersonAndAncestors(out, n, generations, empty, {});
      out.Close();
    }
    EXPECT_FALSE(Exists("KS.TMP"));
    Lines numbers;
    for (const std::string& line : ReadLines("ANC.ASC"))
      if (line.starts_with("Person Record #")) numbers.push_back(line.substr(20));
    EXPECT_EQ(numbers.size(), written_);
    return numbers;
  }
  // (number, person) of every entry the walk made, in order.
  std::vector<std::pair<int32_t, uint16_t>> Entries(uint16_t n, int generations) {
    std::vector<std::pair<int32_t, uint16_t>> entries;
    const uint32_t count = ksascii::VisitAncestorsInOrder(
        n, generations,
        [&entries](const ksascii::AncestorEntry& e) { entries.emplace_back(e.number, e.person); });
    EXPECT_EQ(count, entries.size());
    return entries;
  }

  uint32_t written_ = 0;
};

TEST_F(AncestorsTest, LimitsEmptyBlocksAndMissingParents) {
  PutPersons(9);
  Parents(1, 0, 3);  // only a known mother
  Parents(3, 5, 6);
  Parents(5, 7, 0);
  EXPECT_EQ(Export(1, 1, false), (Lines{"1"}));
  EXPECT_EQ(Export(1, 3, true), (Lines{"1", "0", "3", "0", "0", "5", "6"}));
  EXPECT_EQ(Export(1, 3, false), (Lines{"1", "3", "5", "6"}));
  EXPECT_EQ(Export(2, 4, false), (Lines{"2"}));  // no parents
  EXPECT_EQ(Export(2, 4, true).size(), 15u);
  EXPECT_EQ(Export(1, 4, false), (Lines{"1", "3", "5", "6", "7"}));
}

// Only a known mother, limit 3, empty records: the person, an empty block,
// the mother, then four empty blocks.
TEST_F(AncestorsTest, OnlyAKnownMotherWithEmptyRecords) {
  PutPersons(3);
  Parents(1, 0, 3);
  EXPECT_EQ(Export(1, 3, true), (Lines{"1", "0", "3", "0", "0", "0", "0"}));
  const Lines lines = ReadLines("ANC.ASC");
  EXPECT_EQ(lines[36], "Person Record #....,0");
  EXPECT_EQ(lines.size(), 7u * 36);  // whole blocks, the empty ones of record 0
}

// Cousins married: their common grandparents are reached along two lines
// and written at each of their numbers; the walk makes one entry per
// number written, no more.
TEST_F(AncestorsTest, AnAncestorReachedAlongSeveralLines) {
  PutPersons(8);
  Parents(1, 2, 3);  // the child of two cousins
  Parents(2, 4, 0);  // the father's father and
  Parents(3, 0, 5);  // the mother's mother are siblings,
  Parents(4, 6, 7);  // children of 6 and 7
  Parents(5, 6, 7);
  const auto entries = Entries(1, 4);
  const std::vector<std::pair<int32_t, uint16_t>> expected = {
      {1, 1}, {2, 2}, {3, 3}, {4, 4}, {7, 5}, {8, 6}, {9, 7}, {14, 6}, {15, 7}};
  EXPECT_EQ(entries, expected);
  EXPECT_EQ(Export(1, 4, true).size(), 15u);
}

// Parent links in a loop end at the generation limit; limits 0 and above
// 16 are bounded to 16 generations.
TEST_F(AncestorsTest, LoopsAndTheBoundOfTheGenerations) {
  EXPECT_EQ(ksascii::BoundedGenerations(0), 16);
  EXPECT_EQ(ksascii::BoundedGenerations(1), 1);
  EXPECT_EQ(ksascii::BoundedGenerations(16), 16);
  EXPECT_EQ(ksascii::BoundedGenerations(17), 16);
  EXPECT_EQ(ksascii::BoundedGenerations(255), 16);
  PutPersons(2);
  Parents(1, 2, 0);
  Parents(2, 1, 0);  // each is the other's father
  for (int limit : {0, 16, 17, 255}) {
    const auto entries = Entries(1, limit);
    ASSERT_EQ(entries.size(), 16u) << limit;
    EXPECT_EQ(entries.back(), (std::pair<int32_t, uint16_t>{32768, 2}));
  }
  // A person who is both parents of itself doubles every generation: the
  // bound keeps the walk to the 2^16 - 1 numbers it writes.
  Parents(2, 2, 2);
  EXPECT_EQ(Entries(2, 0).size(), 65535u);
}

// Parent numbers beyond PERSON.DAT name nobody.
TEST_F(AncestorsTest, ParentsBeyondTheFileAreMissing) {
  PutPersons(2);
  Parents(1, 2, 900);
  EXPECT_EQ(Export(1, 2, true), (Lines{"1", "2", "0"}));
}

}  // namespace
}  // namespace ksascii_test
