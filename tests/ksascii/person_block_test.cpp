// The person block: every line and its field count, the label rule, the
// delimiter replacement in the marked fields only, the supplementary records
// found through the owner index, and damaged or unusual records.
#include "ksascii/person_block.h"

#include <algorithm>
#include <random>
#include <vector>

#include "ksascii/ascii_export.h"
#include "ksascii_fixture.h"

namespace ksascii_test {
namespace {

using store::SupplementaryKind;

template <class Person = store::PersonRecord, class Supplements = ksascii::PersonSupplements>
Lines Block(const Person& p, const Supplements& records, char delimiter = ',',
            const ksascii::EventLabels& labels = {}) {
  std::string text;
  ksascii::AppendPersonBlock(p, records, labels, delimiter, text);
  return SplitCrLf(text);
}

// The delimiters after the 19-character label of a line.
size_t FieldCount(const std::string& line, char delimiter) {
  return static_cast<size_t>(std::count(line.begin() + 19, line.end(), delimiter));
}

class PersonBlockTest : public KsasciiTest {
 protected:
  Lines Export(uint16_t n, char delimiter = ',') {
    ksascii::SupplementViews records;
    const store::PersonBytes bytes = store::ReadCachedPersonBytes(n);
    store::PersonView p;
    store::View(bytes, p);
    ksascii::LoadSupplements(p.RecordNumber, p.PersonFlags, records);
    return Block(p, records, delimiter, ksascii::EventLabelsOfDatabase());
  }
};

TEST(PersonBlock, LinesLabelsAndFieldCountsOfAPersonWithoutRecords) {
  store::PersonRecord p;
  p.RecordNumber = 17;
  p.Sex = "M";
  p.NameOrder = "1234";
  const Lines lines = Block(p, {});
  ASSERT_EQ(lines.size(), 36u);
  EXPECT_EQ(lines[0], "Person Record #....,17");
  EXPECT_EQ(lines[1], "ID #/Sex...........,,M");
  EXPECT_EQ(lines[2], "Name F,L,M1,M2,T,G.,,,,,,,1234");
  EXPECT_EQ(lines[7], "Spouse info........,0,0,0,,,0,0,,,0,0,,,0,0,,,0,0,,,0,0,,,0,0,,");
  EXPECT_EQ(lines[8],
            "Flags..............,FALSE,FALSE,FALSE,FALSE,FALSE,FALSE,FALSE,FALSE,FALSE,FALSE,"
            "FALSE,FALSE");
  EXPECT_EQ(lines[9], "Baptism info.......,0,0,,,,,,,");
  EXPECT_EQ(lines[10], "Christening info...,0,0,,,,,,,");
  EXPECT_EQ(lines[20], "Census info ln 10..,,");
  EXPECT_EQ(lines[26], "Source Info........,0,0,");
  EXPECT_EQ(lines[30], "Misc Info line 4...,,,,,,,,,,,,,");
  EXPECT_EQ(lines[34], "Int Notes line 4...,");
  EXPECT_EQ(lines[35], "");
  // Fields per line (the label's own delimiter counted with the first).
  const std::vector<size_t> counts = {1, 2, 7, 10, 10, 11, 3,  29, 12, 9, 9, 2, 2,  2, 2, 2, 2, 2,
                                      2, 2, 2, 9,  11, 9,  10, 6,  3,  7, 5, 4, 13, 3, 1, 1, 1};
  for (size_t i = 0; i < counts.size(); ++i)
    EXPECT_EQ(FieldCount(lines[i], ','), counts[i]) << "line " << i + 1 << ": " << lines[i];
}

// "R" fields change the delimiter to "_"; the others keep it.
TEST(PersonBlock, TheDelimiterIsReplacedInTheMarkedFieldsOnly) {
  store::PersonRecord p;
  p.RecordNumber = 3;
  p.BirthPlace[0] = "A|B";
  p.Surname = "Smith|Jones";
  p.NameOrder = "12|4";
  p.Spouses[0].SpouseMarriageDate = "1|2";
  ksascii::PersonSupplements r;
  r.source.SourceText = "Bible|page 4";
  r.notes.NoteLine = {"one|1", "two|2", "", ""};
  r.census.CensusYear[0] = "19|0";
  r.census.CensusPlace[0] = "Here|There";
  r.address.MailTo = "Ann|Bo";
  r.misc.Achievement[3].AchievementText = "last|one";
  const Lines lines = Block(p, r, '|');
  EXPECT_EQ(lines[2], "Name F,L,M1,M2,T,G.|Smith_Jones||||||12|4");
  EXPECT_EQ(lines[3], "Birth info.........|||A_B|||||||");
  EXPECT_TRUE(lines[7].starts_with("Spouse info........|0|0|0|1|2|")) << lines[7];
  EXPECT_EQ(lines[12], "Census info ln 2...|19|0|Here_There");
  EXPECT_TRUE(lines[21].ends_with("|FALSE|FALSE|Ann|Bo")) << lines[21];
  EXPECT_EQ(lines[26], "Source Info........|0|0|Bible|page 4");
  EXPECT_EQ(lines[30], "Misc Info line 4...||||||||||||last_one|");
  EXPECT_EQ(lines[31], "Int Notes line 1...|0|0|one_1");
  EXPECT_EQ(lines[32], "Int Notes line 2...|two|2");
  // The comma is no delimiter here: "Paris, France" stays.
  p.BirthPlace[0] = "Paris, France";
  EXPECT_EQ(Block(p, r, '*')[3], "Birth info.........***Paris, France*******");
  EXPECT_EQ(Block(p, r, ',')[3], "Birth info.........,,,Paris_ France,,,,,,,");
}

TEST(PersonBlock, AllSevenSpouseEntriesWhateverTheCount) {
  store::PersonRecord p;
  p.RecordNumber = 9;
  p.SpouseCount = 2;
  p.Spouses[0] = {4, 1, "12JUN1890", ""};
  p.Spouses[1] = {5, 2, "", "1901"};
  p.Spouses[6] = {8, 7, "x", "y"};  // beyond the count, written as it stands
  EXPECT_EQ(Block(p, {})[7],
            "Spouse info........,2,4,1,12JUN1890,,5,2,,1901,0,0,,,0,0,,,0,0,,,0,0,,,8,7,x,y");
}

// The labels of lines 10 and 11 come from the settings and follow the
// label rule; a name of 17 characters is cut.
TEST(PersonBlock, EventLabelsFollowTheLabelRule) {
  store::PersonRecord p;
  const Lines lines = Block(p, {}, ',', {"Baptism info", std::string(17, 'E') + " info"});
  EXPECT_EQ(lines[9].substr(0, 20), "Baptism info.......,");
  EXPECT_EQ(lines[10].substr(0, 20), "EEEEEEEEEEEEEEEEE i,");
}

// Texts of full length holding the delimiter, CR, LF and bytes 1-31 and
// 128-255: written as stored, but for the delimiter in the marked fields and
// CR and LF, which become blanks so that the block keeps its 36 lines.
TEST(PersonBlock, UnusualBytesInTextsOfFullLength) {
  std::string odd;
  for (int c = 1; c < 32; ++c) odd += static_cast<char>(c);
  std::string high;
  for (int c = 128; c < 256; ++c) high += static_cast<char>(c);
  store::PersonRecord p;
  p.Surname = odd.substr(0, 18);
  ksascii::PersonSupplements r;
  r.source.SourceText = (high + ",\r\n").substr(high.size() - 73);  // 76 characters
  r.notes.NoteLine[0] = std::string(76, ',');
  const Lines lines = Block(p, r);
  ASSERT_EQ(lines.size(), 36u);
  std::string surname = odd.substr(0, 18);
  std::replace(surname.begin(), surname.end(), '\n', ' ');
  std::replace(surname.begin(), surname.end(), '\r', ' ');
  EXPECT_EQ(lines[2].substr(20, 18), surname);
  EXPECT_EQ(lines[26], "Source Info........,0,0," + high.substr(high.size() - 73) + ",  ");
  EXPECT_EQ(lines[31], "Int Notes line 1...,0,0," + std::string(76, '_'));
}

// Each file's record is found through the owner index: the first of the
// owner's records, none where the flag is clear, the all-zero record where
// the flag is set and no record exists; records of owners beyond PERSON.DAT
// are never anybody's.
TEST_F(PersonBlockTest, SupplementaryRecordsOfDamagedAndUnusualFiles) {
  PutPersons(4);
  store::SourceRecord other;
  other.SourceText = "of person 9";
  AddSupplementary(SupplementaryKind::Source, 9, other, false);  // beyond the file
  store::SourceRecord first;
  first.SourceText = "first";
  AddSupplementary(SupplementaryKind::Source, 2, first);
  store::SourceRecord second;
  second.SourceText = "second";
  AddSupplementary(SupplementaryKind::Source, 2, second);
  AddSupplementary(SupplementaryKind::Source, 3, first, false);  // its flag stays clear
  store::PersonRecord flagged = store::ReadPerson(4);
  store::SetFlag(flagged.PersonFlags, store::kFlagMisc, true);  // no MISC.DAT record
  Put(flagged);

  EXPECT_EQ(Export(2)[26], "Source Info........,2,2,first");
  EXPECT_EQ(Export(3)[26], "Source Info........,0,0,");
  const Lines four = Export(4);
  EXPECT_EQ(four[8].substr(20),
            "FALSE,FALSE,FALSE,FALSE,FALSE,FALSE,FALSE,FALSE,FALSE,TRUE,FALSE,FALSE");
  EXPECT_EQ(four[27], "Misc Info line 1...,0,0,,,,,");
  EXPECT_EQ(Export(0)[26], "Source Info........,0,0,");
}

// The exports read the records as views of their bytes: the block of the
// view form is the block of the memory form, for bytes of every kind
// (texts ending early or filling their field, length bytes beyond their
// slot, the delimiter, CR, LF and high bytes inside texts).
TEST(PersonBlock, TheViewFormWritesTheBlockOfTheMemoryForm) {
  std::mt19937 random(17);
  const auto randomBytes = [&random](auto& bytes) {
    for (auto& b : bytes) {
      const unsigned pick = random() % 4;
      b = static_cast<uint8_t>(pick == 0 ? 0 : pick == 1 ? "|\r\n5"[random() % 4] : random());
    }
  };
  for (int round = 0; round < 50; ++round) {
    store::PersonBytes personBytes;
    randomBytes(personBytes);
    store::PersonRecord person;
    store::Unpack(personBytes, person);
    store::PersonView personView;
    store::View(personBytes, personView);
    ksascii::PersonSupplements records;
    ksascii::SupplementViews views;
    const auto both = [&](SupplementaryKind kind, auto& record, auto& view) {
      std::vector<uint8_t>& bytes = views.bytes[static_cast<size_t>(kind)];
      bytes.resize(store::RecordSizeOf(kind));
      randomBytes(bytes);
      store::Unpack(bytes, record);
      store::View(bytes, view);
    };
    both(SupplementaryKind::Event1, records.event1, views.event1);
    both(SupplementaryKind::Event2, records.event2, views.event2);
    both(SupplementaryKind::Census, records.census, views.census);
    both(SupplementaryKind::Address, records.address, views.address);
    both(SupplementaryKind::NameChange, records.nameChange, views.nameChange);
    both(SupplementaryKind::Immigration, records.immigration, views.immigration);
    both(SupplementaryKind::PassengerList, records.passengerList, views.passengerList);
    both(SupplementaryKind::Ssn, records.ssn, views.ssn);
    both(SupplementaryKind::Source, records.source, views.source);
    both(SupplementaryKind::Misc, records.misc, views.misc);
    both(SupplementaryKind::Notes, records.notes, views.notes);
    ASSERT_EQ(Block(personView, views, '|'), Block(person, records, '|')) << "round " << round;
  }
}

TEST_F(PersonBlockTest, EveryRecordOfAGeneratedPersonWithAllFlags) {
  Generate(3, true);
  const Lines lines = Export(2);
  ASSERT_EQ(lines.size(), 36u);
  EXPECT_EQ(lines[8].substr(20), "TRUE,TRUE,TRUE,TRUE,TRUE,TRUE,TRUE,TRUE,TRUE,TRUE,TRUE,FALSE");
  // Each supplementary line starts with the record's number and owner 2.
  for (size_t line : {9u, 10u, 11u, 21u, 22u, 23u, 24u, 25u, 26u, 27u, 31u})
    EXPECT_NE(lines[line].find(",2,", 19), std::string::npos) << lines[line];
}

}  // namespace
}  // namespace ksascii_test
