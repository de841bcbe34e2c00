// The family block: its seven lines, the delimiter replacement in every
// text, all 24 child slots whatever the count says.
#include "ksascii/family_block.h"

#include "ksascii_fixture.h"

namespace ksascii_test {
namespace {

// AppendFamilyBlock adds to the string it is given, so each call starts from an empty one. After
// the split, index 2 is the marriage line, 3 the divorce line, 4 the children and 5 the counts.
Lines Block(const store::FamilyRecord& f, char delimiter = ',') {
  std::string text;
  ksascii::AppendFamilyBlock(f, delimiter, text);
  return SplitCrLf(text);
}

TEST(FamilyBlock, TheSevenLinesOfFamilyFive) {
  store::FamilyRecord f;
  f.RecordNumber = 5;
  f.HusbandRecord = 12;
  f.MarriageDate = "12JUN1890";
  f.MarriageDateCode = "A";
  f.Children[0] = 20;
  f.Children[1] = 21;
  f.ChildCount = 2;
  std::string text;
  ksascii::AppendFamilyBlock(f, ',', text);
  // Comparing the raw text also pins the CR LF ends and the closing blank line. Two children and
  // 22 zeros fill the 24 slots.
  EXPECT_EQ(text,
            "Family Record #....,5\r\n"
            "Spouses............,12,0\r\n"
            "Marriage info......,12JUN1890,A,,,,,,,,\r\n"
            "Divorce info.......,,\r\n"
            "Children...........,20,21,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n"
            "# kids/notes?/del?.,2,FALSE,FALSE\r\n"
            "\r\n");
}

TEST(FamilyBlock, TheDelimiterInTextsAndChildSlotsBeyondTheCount) {
  store::FamilyRecord f;
  f.RecordNumber = 7;
  f.MarriagePlace[0] = "Paris, France";
  f.MarriagePlaceCode[3] = ",";
  f.DivorceDate = "1*2";
  f.FamilyHasNotes = 1;
  f.Deleted = 1;
  // A count far above the 24 slots must neither lengthen nor shorten the children line; it is
  // printed as stored.
  f.ChildCount = 200;
  for (int k = 0; k < store::kMaxChildren; ++k) f.Children[k] = static_cast<uint16_t>(100 + k);
  const Lines comma = Block(f);
  // The comma inside the place becomes an underscore, so the line still has exactly ten
  // delimiters. The last underscore is the fourth place code.
  EXPECT_EQ(comma[2], "Marriage info......,,,Paris_ France,,,,,,,_");
  EXPECT_EQ(comma[3], "Divorce info.......,1*2,");
  EXPECT_EQ(comma[4],
            "Children...........,100,101,102,103,104,105,106,107,108,109,110,111,112,113,114,"
            "115,116,117,118,119,120,121,122,123");
  EXPECT_EQ(comma[5], "# kids/notes?/del?.,200,TRUE,TRUE");
  // With the star as delimiter the roles swap: commas in the texts stay and the star in "1*2" is
  // replaced.
  const Lines star = Block(f, '*');
  EXPECT_EQ(star[2], "Marriage info......***Paris, France*******,");
  EXPECT_EQ(star[3], "Divorce info.......*1_2*");
}

}  // namespace
}  // namespace ksascii_test
