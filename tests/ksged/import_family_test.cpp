/*
 * Runs small import texts through the importer and checks the families that reach the disk. The
 * tests join Persons() and Ged() lines, pass them to ImportText and read records back with
 * PersonOnDisk and FamilyOnDisk. Links are looked at from both ends: the husband, wife and child
 * slots of the family, and the spouse entries and parent family of the persons. The last tests
 * also read the index kept in ksged::Import(), which finds persons by identifier one window at a
 * time. In an empty database records are numbered 1, 2, ... in file order, and the expected
 * numbers rest on that.
 */
#include <string>
#include <vector>

#include "ksged/import_state.h"
#include "store/flag_set.h"
#include "tests/ksged/import_test_fixture.h"

namespace import_test {
namespace {

// Persons @I1@ ... @In@ with given names P1 ... Pn.
std::string Persons(int n) {
  // In an empty database @Ik@ becomes person record k, which lets the tests use the identifier's
  // number as the record number.
  std::string text;
  for (int k = 1; k <= n; ++k)
    text += "0 @I" + std::to_string(k) + "@ INDI\r\n1 NAME P" + std::to_string(k) + " /X/\r\n";
  return text;
}

TEST_F(ImportTest, AFamilyLinksItsSpousesAndChildren) {
  // The default code m must not show up in the result, because the family brings its own place
  // codes in the 3 DATA line.
  config::Configuration().Config.DefaultMarriagePlaceCode = {"m", "", "", ""};
  ImportText(
      "0 HEAD\r\n" + Persons(5) +
      Ged({"0 @F1@ FAM", "1 HUSB @I1@", "1 WIFE @I2@", "1 CHIL @I3@", "1 CHIL @I9@", "1 CHIL @I4@",
           "1 CHIL @I5@", "1 MARR", "2 DATE 12 MAR 1750/51", "2 DATA KINSTEAD DATE CODE: A",
           "2 PLAC Leeds_ Yorks,,,England", "3 DATA KINSTEAD PLACE CODES: ab  ", "1 DIV Y",
           "2 DATE 1790", "1 NOTE Married", "2 CONT in church", "0 TRLR"}));
  // The whole record is compared in packed form, so a field not set here must have its default
  // value on disk as well.
  store::FamilyRecord f;
  f.RecordNumber = 1;
  f.HusbandRecord = 1;
  f.WifeRecord = 2;
  // Both years of 1750/51 are written out in full here, while the spouse entry of the husband
  // below keeps only 12Mar1750.
  f.MarriageDate = "12Mar17501751";
  f.MarriageDateCode = "A";
  f.MarriagePlace = {"Leeds, Yorks", "", "", "England"};
  f.MarriagePlaceCode = {"a", "b", "", ""};
  // A year alone is preceded by five blanks, the width that day and month take in a full date.
  f.DivorceDate = "     1790";
  // @I9@ names nobody in the file: its slot stays 0, the children after it keep their places, and
  // the count covers the three that were found.
  f.Children = {3, 0, 4, 5};
  f.ChildCount = 3;
  f.FamilyHasNotes = 1;
  EXPECT_EQ(Record("FAMILY.DAT", store::kFamilyRecordSize, 1), Packed(f));
  EXPECT_EQ(ReadText("NOTES/F0/F1.NOT"), "Married\r\nin church\r\n");

  const store::PersonRecord husband = PersonOnDisk(1);
  EXPECT_EQ(husband.SpouseCount, 1);
  // The entry holds the spouse's record, the family's record, and copies of the marriage and
  // divorce dates.
  EXPECT_EQ(husband.Spouses[0], (store::SpouseEntry{2, 1, "12Mar1750", "     1790"}));
  EXPECT_EQ(PersonOnDisk(2).Spouses[0].SpouseRecord, 1);
  for (int child : {3, 4, 5}) {
    const store::PersonRecord c = PersonOnDisk(static_cast<size_t>(child));
    EXPECT_EQ(c.FatherRecord, 1) << child;
    EXPECT_EQ(c.MotherRecord, 2) << child;
    EXPECT_EQ(c.ParentFamily, 1) << child;
  }
}

TEST_F(ImportTest, FamilyLinesOfOtherProgramsAndOddOrders) {
  ImportText("0 HEAD\r\n" + Persons(4) +
             Ged({"0 @F1@ FAM", "1 COMM This couple did not marry.", "1 HUSB @I1@", "1 DIV N",
                  // Divorce before marriage, a note after a dated marriage, then a child.
                  "0 @F2@ FAM", "1 DIV Y", "2 DATE 1950", "1 MARR", "2 DATE 1940",
                  "1 NOTE about them", "1 CHIL @I3@", "1 _UID 1234", "1 WIFE @I2@", "0 @F3@ FAM",
                  "1 DIV Y", "1 HUSB @I4@", "0 TRLR"}));
  const store::FamilyRecord f1 = FamilyOnDisk(1);
  // The comment line of F1 is what sets the code U; its DIV N leaves the divorce date empty.
  EXPECT_EQ(f1.MarriageDateCode, "U");
  EXPECT_EQ(f1.DivorceDate, "");
  EXPECT_EQ(f1.HusbandRecord, 1);
  // The dates of F2 must go to the event they stand under although the divorce comes first, and
  // the child and wife must still be linked after a note and an unknown tag.
  const store::FamilyRecord f2 = FamilyOnDisk(2);
  EXPECT_EQ(f2.DivorceDate, "     1950");
  EXPECT_EQ(f2.MarriageDate, "     1940");
  EXPECT_EQ(f2.Children[0], 3);
  EXPECT_EQ(f2.WifeRecord, 2);
  // With no DATE line below it the Y itself is stored; in F2 the date took its place.
  EXPECT_EQ(FamilyOnDisk(3).DivorceDate, "Y");
  EXPECT_EQ(FamilyOnDisk(3).HusbandRecord, 4);
  EXPECT_EQ(PersonOnDisk(2).Spouses[0].SpouseRecord, 0) << "F2 names no husband";
}

// The writer's form of a marriage without a date ("Y") is the MARR line
// alone; a MARR line with a place but no date is an unknown date.
TEST_F(ImportTest, AMarriageLineAloneIsAMarriageWithoutDate) {
  ImportText("0 HEAD\r\n" + Persons(2) +
             Ged({"0 @F1@ FAM",  "1 HUSB @I1@",  "1 MARR",
                  "1 DIV N",     "0 @F2@ FAM",   "1 HUSB @I1@",
                  "1 MARR",      "2 PLAC Leeds", "1 DIV N",
                  "0 @F3@ FAM",  "1 WIFE @I2@",  "1 MARR",
                  "2 DATE 1940", "0 @F4@ FAM",   "1 WIFE @I2@",
                  "1 DIV Y",     "0 @F5@ FAM",   "1 COMM This couple did not marry.",
                  "1 MARR",      "0 TRLR"}));
  EXPECT_EQ(FamilyOnDisk(1).MarriageDate, "Y");
  EXPECT_EQ(FamilyOnDisk(2).MarriageDate, "");
  EXPECT_EQ(FamilyOnDisk(2).MarriagePlace[0], "Leeds");
  EXPECT_EQ(FamilyOnDisk(3).MarriageDate, "     1940");
  EXPECT_EQ(FamilyOnDisk(4).MarriageDate, "") << "no MARR line";
  // The comment sets the code and the bare MARR line sets the date, independently of each other.
  EXPECT_EQ(FamilyOnDisk(5).MarriageDate, "Y");
  EXPECT_EQ(FamilyOnDisk(5).MarriageDateCode, "U");
  // Entry 0 of person 1 is family 1. It is made although that family names no wife, and it carries
  // the Y along.
  EXPECT_EQ(PersonOnDisk(1).Spouses[0].SpouseMarriageDate, "Y");
}

// Links that could exist on one side only are not made: a child belongs to
// the first family of the file that lists it, a family lists a child once
// and never one of its own spouses, and a wife who is the husband is dropped.
TEST_F(ImportTest, AFamilyListsOnlyLinksThatExistOnBothSides) {
  struct Expected {
    // Record numbers as stored, with 0 for a spouse or child that the family does not keep.
    uint16_t husband;
    uint16_t wife;
    std::vector<uint16_t> children;  // the first slots
    uint8_t childCount;
  };
  struct Case {
    std::string name;
    std::vector<std::string_view> families;
    std::vector<Expected> expected;                             // families 1, 2, ...
    // Family 0 means that the person has no parent family.
    std::vector<std::pair<uint16_t, uint16_t>> parentFamilies;  // person, family
  };
  // A refused child leaves a 0 in its slot and later children do not move up: in the first case
  // family 2 lists 4, 3 and 6, the first two belong to family 1, so the slots are 0, 0, 6 and the
  // count is 1.
  const std::vector<Case> cases = {
      {"a child in a birth family and a step family",
       {"0 @F1@ FAM", "1 HUSB @I1@", "1 WIFE @I2@", "1 CHIL @I3@", "1 CHIL @I4@", "0 @F2@ FAM",
        "1 HUSB @I5@", "1 WIFE @I2@", "1 CHIL @I4@", "1 CHIL @I3@", "1 CHIL @I6@"},
       {{1, 2, {3, 4}, 2}, {5, 2, {0, 0, 6}, 1}},
       {{3, 1}, {4, 1}, {6, 2}}},
      {"a step family before the birth family",
       {"0 @F1@ FAM", "1 WIFE @I2@", "1 CHIL @I3@", "0 @F2@ FAM", "1 HUSB @I1@", "1 WIFE @I2@",
        "1 CHIL @I3@"},
       {{0, 2, {3}, 1}, {1, 2, {0}, 0}},
       {{3, 1}}},
      {"a child listed twice in one family",
       {"0 @F1@ FAM", "1 HUSB @I1@", "1 CHIL @I3@", "1 CHIL @I4@", "1 CHIL @I3@"},
       {{1, 0, {3, 4, 0}, 2}},
       {{3, 1}, {4, 1}}},
      {"a spouse listed as a child of his own family",
       {"0 @F1@ FAM", "1 HUSB @I1@", "1 WIFE @I2@", "1 CHIL @I1@", "1 CHIL @I2@", "1 CHIL @I3@"},
       {{1, 2, {0, 0, 3}, 1}},
       {{1, 0}, {2, 0}, {3, 1}}},
      {"one person as husband and wife",
       {"0 @F1@ FAM", "1 HUSB @I1@", "1 WIFE @I1@", "1 CHIL @I3@"},
       {{1, 0, {3}, 1}},
       {{3, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new empty database for each case makes the record numbers start at 1 again.
    tools::GeneratorOptions empty;
    empty.persons = 0;
    Generate(empty);
    std::string text = "0 HEAD\r\n" + Persons(6);
    for (std::string_view line : c.families) text += std::string(line) + "\r\n";
    ImportText(text + "0 TRLR\r\n");
    // The file has one record ahead of family 1, hence the + 1. The check is an ASSERT because the
    // loop below reads records up to that number.
    ASSERT_EQ(RecordsIn("FAMILY.DAT", store::kFamilyRecordSize), c.expected.size() + 1);
    for (size_t k = 0; k < c.expected.size(); ++k) {
      const Expected& e = c.expected[k];
      const store::FamilyRecord f = FamilyOnDisk(k + 1);
      EXPECT_EQ(f.HusbandRecord, e.husband) << "family " << k + 1;
      EXPECT_EQ(f.WifeRecord, e.wife) << "family " << k + 1;
      for (size_t slot = 0; slot < e.children.size(); ++slot)
        EXPECT_EQ(f.Children[slot], e.children[slot]) << "family " << k + 1 << " slot " << slot;
      EXPECT_EQ(f.ChildCount, e.childCount) << "family " << k + 1;
    }
    for (const auto& [person, family] : c.parentFamilies)
      EXPECT_EQ(PersonOnDisk(person).ParentFamily, family) << "person " << person;
  }
}

// A family none of whose persons was imported is not stored: the deleted
// slot it was given goes to the next family, and its note file with it.
TEST_F(ImportTest, AFamilyThatLinksNobodyGivesItsDeletedSlotBack) {
  // A family that names no person at all is stored; it is one whose named persons cannot be found
  // that is dropped, as F1 in the second import.
  ImportText(Ged({"0 HEAD", "0 @F1@ FAM", "1 NOTE a family of nobody is kept", "0 TRLR"}));
  ASSERT_EQ(RecordsIn("FAMILY.DAT", store::kFamilyRecordSize), 2u);
  // The store is reset before its files are edited on disk, and Load follows the edits, so that
  // the second import works from the changed bytes.
  store::ResetStore();
  Bytes families = ReadBytes("DATA/FAMILY.DAT");
  // Family 1 is the last record of the file, so the last byte of the file is the last byte of its
  // record, where the deletion mark sits.
  families.back() = 1;  // family 1 deleted
  WriteFile("DATA/FAMILY.DAT", std::string(families.begin(), families.end()));
  config::DatabaseSettings settings = SettingsOnDisk();
  // The settings keep their own count of deleted families, which has to agree with the mark just
  // written.
  settings.DeletedFamilies = 1;
  const auto packed = config::PackSettings(settings);
  WriteFile("DEMO.SET", std::string(packed.begin(), packed.end()));
  Load();
  ImportText("0 HEAD\r\n" + Persons(1) +
             Ged({"0 @F1@ FAM", "1 HUSB @I7@", "1 NOTE not stored", "0 @F2@ FAM", "1 HUSB @I1@",
                  "0 TRLR"}));
  EXPECT_EQ(ksged::Import().FamiliesImported, 1);
  // Still two records: F2 went into the deleted slot and the file did not grow.
  EXPECT_EQ(RecordsIn("FAMILY.DAT", store::kFamilyRecordSize), 2u);
  const store::FamilyRecord f = FamilyOnDisk(1);
  EXPECT_EQ(f.HusbandRecord, 1);
  EXPECT_EQ(f.FamilyHasNotes, 0);
  EXPECT_EQ(f.Deleted, 0);
  EXPECT_EQ(PersonOnDisk(1).Spouses[0].SpouseFamily, 1);
  // Neither the note of the first import nor the one read for the dropped F1 may be left under the
  // number that F2 now has.
  EXPECT_FALSE(std::filesystem::exists(Path("NOTES/F0/F1.NOT")));
  // Taking the slot over uses up the one deleted family that the settings counted.
  EXPECT_EQ(SettingsOnDisk().DeletedFamilies, 0);
}

TEST_F(ImportTest, TwentySixChildrenKeepTheFirstTwentyFour) {
  std::string text = "0 HEAD\r\n" + Persons(26) + "0 @F1@ FAM\r\n";
  for (int k = 1; k <= 26; ++k) text += "1 CHIL @I" + std::to_string(k) + "@\r\n";
  ImportText(text + "0 TRLR\r\n");
  const store::FamilyRecord f = FamilyOnDisk(1);
  EXPECT_EQ(f.ChildCount, 24);
  for (int k = 0; k < 24; ++k) EXPECT_EQ(f.Children[static_cast<size_t>(k)], k + 1);
  EXPECT_EQ(PersonOnDisk(24).ParentFamily, 1);
  // Child 25 found no free slot, so it must not point to a family that does not list it.
  EXPECT_EQ(PersonOnDisk(25).ParentFamily, 0);
}

// The eighth family finds no free spouse entry: it is stored without naming
// him, so that no family names a husband who does not name it.
TEST_F(ImportTest, AHusbandOfEightFamiliesKeepsSevenMarriages) {
  // Person 1 is the husband throughout and persons 2 to 9 are the wives: family k has wife k + 1.
  std::string text = "0 HEAD\r\n" + Persons(9);
  for (int k = 1; k <= 8; ++k)
    text += "0 @F" + std::to_string(k) + "@ FAM\r\n1 HUSB @I1@\r\n1 WIFE @I" +
            std::to_string(k + 1) + "@\r\n";
  ImportText(text + "0 TRLR\r\n");
  const store::PersonRecord husband = PersonOnDisk(1);
  EXPECT_EQ(husband.SpouseCount, 7);
  for (int k = 0; k < 7; ++k) {
    EXPECT_EQ(husband.Spouses[static_cast<size_t>(k)].SpouseFamily, k + 1);
    EXPECT_EQ(husband.Spouses[static_cast<size_t>(k)].SpouseRecord, k + 2);
  }
  EXPECT_EQ(FamilyOnDisk(8).HusbandRecord, 0) << "the eighth family is stored without him";
  EXPECT_EQ(FamilyOnDisk(8).WifeRecord, 9);
  // The wife's entry names family 8 but no spouse, in step with the family record.
  EXPECT_EQ(PersonOnDisk(9).Spouses[0], (store::SpouseEntry{0, 8, "", ""}));
}

TEST_F(ImportTest, IdentifiersBeyondTheFirstWindowAreFoundWithoutRereadingForNeighbours) {
  std::string text = "0 HEAD\r\n" + Persons(1600) +
                     Ged({"0 @F1@ FAM", "1 HUSB @I1500@", "1 WIFE @I1499@", "1 CHIL @I1501@",
                          "0 @F2@ FAM", "1 HUSB @I1502@", "1 WIFE @I1503@"});
  ImportText(text + "0 TRLR\r\n");
  const ksged::XrefIndex& index = ksged::Import().xrefIndex;
  // Window 0 at the start of pass 3, windows 0 and 1 for the first miss,
  // nothing more for the neighbours.
  EXPECT_EQ(index.windowsRead, 3u);
  // Persons 1499 to 1503 are all in window 1, so it stays loaded from the first miss to the end.
  EXPECT_EQ(index.window, 1u);
  EXPECT_EQ(FamilyOnDisk(1).HusbandRecord, 1500);
  EXPECT_EQ(FamilyOnDisk(1).WifeRecord, 1499);
  EXPECT_EQ(FamilyOnDisk(1).Children[0], 1501);
  EXPECT_EQ(FamilyOnDisk(2).HusbandRecord, 1502);
}

TEST_F(ImportTest, FamiliesInFileOrderReadEachWindowOnce) {
  std::string text = "0 HEAD\r\n" + Persons(5000);
  // Family number (k + 1) / 2 joins persons k and k + 1, so the lookups run through the
  // identifiers in file order.
  for (int k = 1; k < 5000; k += 2)
    text += "0 @F" + std::to_string(k) + "@ FAM\r\n1 HUSB @I" + std::to_string(k) +
            "@\r\n1 WIFE @I" + std::to_string(k + 1) + "@\r\n";
  ImportText(text + "0 TRLR\r\n");
  EXPECT_EQ(ksged::Import().FamiliesImported, 2500);
  // Each move to the next window searches from window 0: 1 + 2 + 3 + 4 + 5
  // windows, plus the first load, all from memory.
  EXPECT_EQ(ksged::Import().xrefIndex.windowsRead, 1u + 2 + 3 + 4 + 5);
  EXPECT_EQ(FamilyOnDisk(2500).WifeRecord, 5000);
}

TEST_F(ImportTest, RepeatedIdentifiersFollowTheWindowRule) {
  // Two persons @D@ (1 and 1200): the loaded window decides which one is meant.
  std::string text =
      "0 HEAD\r\n0 @D@ INDI\r\n" + Persons(1198) + "0 @D@ INDI\r\n" +
      Ged({"0 @F1@ FAM", "1 HUSB @D@", "0 @F2@ FAM", "1 HUSB @I1198@", "1 WIFE @D@", "0 TRLR"});
  ImportText(text);
  // Window 0 is loaded when F1 is read, so the first @D@ is met.
  EXPECT_EQ(FamilyOnDisk(1).HusbandRecord, 1);
  // The @D@ at the head of the file shifts the others by one, so @I1198@ is record 1199. Finding
  // it loads window 1, which also holds the second @D@.
  EXPECT_EQ(FamilyOnDisk(2).HusbandRecord, 1199);
  EXPECT_EQ(FamilyOnDisk(2).WifeRecord, 1200) << "window 1 was loaded by the lookup before";
}

}  // namespace
}  // namespace import_test
