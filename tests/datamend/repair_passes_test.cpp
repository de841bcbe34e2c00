/*
 * Builds small damaged databases in memory, writes them to disk, runs the repair on them and
 * compares data files, settings and log with fixed expectations. The Database object keeps the
 * damaged state, so results are read back from disk, and WriteDatabase has to come before Mend.
 * The link tests rest on one idea: a link between a person and a family counts when both sides
 * agree on it, and a one-sided claim is dropped or filled in from the family. Later tests cover
 * cutting deleted records off the end and refusing to start. Two of them inject open or read
 * errors through a FileFaultScope, which acts while the object lives.
 */
#include "datamend/repair_passes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>

#include "datamend_fixture.h"
#include "platform/file_faults.h"
#include "store/record_scan.h"

namespace datamend_test {
namespace {

using ::testing::ElementsAre;

class RepairPassesTest : public DatamendTest {};

TEST_F(RepairPassesTest, DatabaseOfOnlyTheRecordsZeroGetsThemBlankedAndNothingElse) {
  // The counts leave out the reserved record 0, so even this database writes one record to each
  // file: 696 bytes for a person, 209 for a family.
  Database db(0, 0);
  db.Person(0).Surname = "junk";
  db.Person(0).FatherRecord = 3;
  db.Family(0).HusbandRecord = 9;
  WriteDatabase(db);

  ASSERT_EQ(Mend(), datamend::RepairOutcome::Done);

  EXPECT_EQ(ReadBytes(DataFile("PERSON.DAT")), Bytes(696, 0));
  EXPECT_EQ(ReadBytes(DataFile("FAMILY.DAT")), Bytes(209, 0));
  // ElementsAre matches the whole log in order, so a Checking line for a record that does not
  // exist would fail here.
  EXPECT_THAT(
      LogLines(),
      ElementsAre("Opening person database file: PERSON.DAT", "Cleaning PERSON.DAT record #0",
                  "Opening family database file: FAMILY.DAT", "Cleaning FAMILY.DAT record #0"));
  // The counts have to be stored even when they are zero, and the data path shows that the other
  // settings survive the rewrite.
  const config::DatabaseSettings s = SettingsOnDisk("TEST");
  EXPECT_EQ(s.DeletedPersons, 0);
  EXPECT_EQ(s.DeletedFamilies, 0);
  EXPECT_EQ(s.DataPath, "DATA\\");
}

TEST_F(RepairPassesTest, EveryRecordGetsItsOwnNumberAndEachStepIsLogged) {
  Database db(2, 1);
  // Three kinds of wrong number: beyond the file, the reserved 0, and a family number where only
  // family 1 exists. The position in the file decides what is right.
  db.Person(1).RecordNumber = 77;
  db.Person(2).RecordNumber = 0;
  db.Family(1).RecordNumber = 5;
  WriteDatabase(db);

  Mend();

  const auto persons = PersonsOnDisk();
  ASSERT_EQ(persons.size(), 3u);
  EXPECT_EQ(persons[1].RecordNumber, 1);
  EXPECT_EQ(persons[2].RecordNumber, 2);
  EXPECT_EQ(persons[1].Surname, "Person1");
  EXPECT_EQ(FamiliesOnDisk().at(1).RecordNumber, 1);
  // This fixes the order of the passes: both files are opened and their records 0 blanked before
  // any other record is checked, then come the persons, the families, and the persons once more.
  EXPECT_THAT(
      LogLines(),
      ElementsAre("Opening person database file: PERSON.DAT", "Cleaning PERSON.DAT record #0",
                  "Opening family database file: FAMILY.DAT", "Cleaning FAMILY.DAT record #0",
                  "Checking PERSON.DAT record #1", "Checking PERSON.DAT record #2",
                  "Checking FAMILY.DAT record #1", "Re-checking PERSON.DAT record #1",
                  "Re-checking PERSON.DAT record #2"));
}

// Parent links: {description, setup, expected father, mother, parent family of the person}.
struct ParentCase {
  const char* name;
  // A plain function pointer is enough because the setups capture nothing. Each runs on a fresh
  // database of 500 persons and 10 families.
  void (*setup)(Database&);
  int person;
  uint16_t father, mother, parentFamily;
};

TEST_F(RepairPassesTest, ParentLinks) {
  const ParentCase cases[] = {
      {"family 4 does not list person 12",
       [](Database& db) {
         // Father 1 and mother 2 match the spouses of family 4, yet all three links go: the family
         // lists 11 and not 12, so nothing on its side confirms the claim.
         db.Marry(4, 1, 2, {11});
         db.Person(12).ParentFamily = 4;
         db.Person(12).FatherRecord = 1;
         db.Person(12).MotherRecord = 2;
       },
       12, 0, 0, 0},
      {"father 900 among 500 persons: the family's husband again",
       [](Database& db) {
         // Marry takes family, husband, wife and children and links both sides, so the line after
         // it is the damage. Family 4 still lists person 7 and can supply the father again.
         db.Marry(4, 1, 2, {7});
         db.Person(7).FatherRecord = 900;
       },
       7, 1, 2, 4},
      {"mother beyond the persons: the family's wife again",
       [](Database& db) {
         db.Marry(4, 1, 2, {7});
         // 501 is the first number beyond the 500 persons, the edge of the range check.
         db.Person(7).MotherRecord = 501;
       },
       7, 1, 2, 4},
      {"parents other than the family's spouses",
       [](Database& db) {
         db.Marry(4, 1, 2, {7});
         // Person 3 exists, so a range check alone would let him pass; he has to be compared with
         // husband 1. The missing mother is filled in from the family as well.
         db.Person(7).FatherRecord = 3;
         db.Person(7).MotherRecord = 0;
       },
       7, 1, 2, 4},
      {"his own father",
       [](Database& db) {
         // Person 7 is husband and child of family 4 at once. The role of child gives way
         // completely, so mother 2 and the parent family are cleared along with the father.
         db.Marry(4, 7, 2, {7});
         db.Person(7).FatherRecord = 7;
       },
       7, 0, 0, 0},
      {"listed by a family he is no child of",
       [](Database& db) {
         db.Marry(4, 1, 2, {7});
         // Both families now list person 7, but his own parent family is 5 after the second Marry.
         // The entry in family 4 must not pull him back to parents 1 and 2.
         db.Marry(5, 3, 6, {7});
       },
       7, 3, 6, 5},
      {"parent family beyond the families",
       [](Database& db) {
         // With 10 families, number 50 leads nowhere. Parents without a usable parent family have
         // nothing to confirm them and are cleared too.
         db.Person(7).ParentFamily = 50;
         db.Person(7).FatherRecord = 1;
         db.Person(7).MotherRecord = 2;
       },
       7, 0, 0, 0},
      {"parent family deleted",
       [](Database& db) {
         db.Marry(4, 1, 2, {7});
         // The family still lists person 7; its deletion outweighs that.
         db.Family(4).Deleted = 1;
       },
       7, 0, 0, 0},
      {"parent family 0 with parents",
       [](Database& db) {
         db.Person(7).FatherRecord = 1;
         db.Person(7).MotherRecord = 2;
       },
       7, 0, 0, 0},
      {"sound links stay",
       [](Database& db) {
         // Person 7 sits in the second child slot, so a search that looked at the first slot alone
         // would fail this case.
         db.Marry(4, 1, 2, {5, 7});
       },
       7, 1, 2, 4},
  };
  for (const ParentCase& c : cases) {
    SCOPED_TRACE(c.name);
    Database db(500, 10);
    c.setup(db);
    WriteDatabase(db);
    Mend();
    const store::PersonRecord p = PersonsOnDisk().at(static_cast<size_t>(c.person));
    EXPECT_EQ(p.FatherRecord, c.father);
    EXPECT_EQ(p.MotherRecord, c.mother);
    EXPECT_EQ(p.ParentFamily, c.parentFamily);
  }
}

TEST_F(RepairPassesTest, SpouseEntriesAreCheckedAndTheValidOnesMovedTogether) {
  Database db(60, 50);
  db.Marry(10, 1, 2);
  db.Marry(30, 1, 3);
  db.Marry(40, 4, 5);  // family 40 is another couple's
  store::PersonRecord& p = db.Person(1);
  p.Spouses[0].SpouseMarriageDate = "01Jan1900";
  p.Spouses[2] = p.Spouses[1];                                // entry 3: family 30 with person 3
  p.Spouses[1] = store::SpouseEntry{6, 40, "02Feb1902", ""};  // entry 2: wrong couple
  p.Spouses[3] = store::SpouseEntry{0, 45, "", ""};           // no partner recorded: kept
  p.Spouses[4] = store::SpouseEntry{61, 46, "", ""};          // partner beyond the persons
  // Both families name person 1 as husband, so his entries for 45 and 46 are valid. In the one for
  // 46 just partner 61 is wrong: it becomes 0 and the entry stays.
  db.Family(45).HusbandRecord = db.Family(46).HusbandRecord = 1;
  p.Spouses[5] = store::SpouseEntry{3, 51, "", ""};  // family beyond the families
  p.SpouseCount = 6;
  WriteDatabase(db);

  Mend();

  const store::PersonRecord after = PersonsOnDisk().at(1);
  // Six entries less those for families 40 and 51 leave four. Indexes 0, 2, 3 and 4 move to 0, 1,
  // 2 and 3 in their old order, and the marriage date travels with its entry.
  EXPECT_EQ(after.SpouseCount, 4);
  EXPECT_EQ(after.Spouses[0], (store::SpouseEntry{2, 10, "01Jan1900", ""}));
  EXPECT_EQ(after.Spouses[1], (store::SpouseEntry{3, 30, "", ""}));
  EXPECT_EQ(after.Spouses[2], (store::SpouseEntry{0, 45, "", ""}));
  EXPECT_EQ(after.Spouses[3], (store::SpouseEntry{0, 46, "", ""}));
  // Moving entries up must blank the slots they leave, or families 45 and 46 would appear twice.
  for (size_t k = 4; k < 7; ++k) EXPECT_EQ(after.Spouses[k], store::SpouseEntry{});
}

TEST_F(RepairPassesTest, SpouseEntriesOneAndThreeAroundABadSecondBecomeOneAndTwo) {
  Database db(60, 50);
  db.Marry(10, 1, 2);
  db.Marry(40, 4, 5);
  db.Marry(30, 1, 3);
  db.Person(1).Spouses[2] = db.Person(1).Spouses[1];
  // Person 3 really is married to person 1, but through family 30. The family number decides, so a
  // plausible partner does not save the entry.
  db.Person(1).Spouses[1] = store::SpouseEntry{3, 40, "", ""};  // 40 is the couple 4 and 5
  db.Person(1).SpouseCount = 3;
  WriteDatabase(db);

  Mend();

  const store::PersonRecord after = PersonsOnDisk().at(1);
  EXPECT_EQ(after.SpouseCount, 2);
  EXPECT_EQ(after.Spouses[0].SpouseFamily, 10);
  EXPECT_EQ(after.Spouses[1].SpouseFamily, 30);
  for (size_t k = 2; k < 7; ++k) EXPECT_EQ(after.Spouses[k], store::SpouseEntry{});
}

TEST_F(RepairPassesTest, DeletedWifeLeavesHerFamilyAndTheHusbandKeepsItWithoutAPartner) {
  Database db(10, 3);
  db.Marry(2, 1, 2, {3});
  // Setting the flag is the whole damage: family 2, husband 1 and child 3 still point to her, and
  // the repair has to find all three links.
  db.Person(2).Deleted = 1;
  WriteDatabase(db);
  const store::PersonRecord wifeBefore = db.Person(2);

  Mend();

  const store::FamilyRecord f = FamiliesOnDisk().at(2);
  EXPECT_EQ(f.WifeRecord, 0);
  EXPECT_EQ(f.HusbandRecord, 1);
  const auto persons = PersonsOnDisk();
  // The husband's entry stands for the marriage and not for the partner, so it stays with partner
  // 0 and still counts.
  EXPECT_EQ(persons[1].Spouses[0], (store::SpouseEntry{0, 2, "", ""}));
  EXPECT_EQ(persons[1].SpouseCount, 1);
  EXPECT_EQ(persons[3].MotherRecord, 0);
  EXPECT_EQ(persons[3].FatherRecord, 1);
  // The deleted wife's own links stay as they were.
  EXPECT_EQ(persons[2].Spouses[0], wifeBefore.Spouses[0]);
  EXPECT_EQ(persons[2].SpouseCount, 1);
}

TEST_F(RepairPassesTest, DeletedHusbandAndWifeBothLeaveTheFamily) {
  Database db(10, 3);
  db.Marry(2, 1, 2, {3});
  db.Person(1).Deleted = db.Person(2).Deleted = 1;
  WriteDatabase(db);

  Mend();

  const store::FamilyRecord f = FamiliesOnDisk().at(2);
  EXPECT_EQ(f.HusbandRecord, 0);
  EXPECT_EQ(f.WifeRecord, 0);
  // Losing both spouses does not dissolve the family: child 3 keeps his slot although no parent is
  // left.
  EXPECT_EQ(f.Children[0], 3);
  EXPECT_EQ(PersonsOnDisk().at(3).FatherRecord, 0);
}

TEST_F(RepairPassesTest, ASpouseWithoutAnEntryForTheFamilyLeavesIt) {
  Database db(10, 3);
  db.Marry(2, 1, 2);
  // The family still names person 2 as wife. The repair resolves the disagreement by removing her
  // from the family and not by making up an entry for her.
  db.Person(2).Spouses[0] = {};
  db.Person(2).SpouseCount = 0;
  WriteDatabase(db);

  Mend();

  EXPECT_EQ(FamiliesOnDisk().at(2).WifeRecord, 0);
  // Partner 2 was right until the family dropped her, so this entry has to follow the family's
  // final state.
  EXPECT_EQ(PersonsOnDisk().at(1).Spouses[0], (store::SpouseEntry{0, 2, "", ""}));
}

TEST_F(RepairPassesTest, SpouseEntriesOfFamiliesThatDoNotNameThePersonOrAreDeletedGo) {
  Database db(10, 5);
  db.Marry(1, 1, 2);
  db.Marry(3, 1, 4);
  db.Family(3).Deleted = 1;
  // AddSpouse takes person, partner and family. Person 1 ends up with entries for families 1, 3, 4
  // and 1 again, of which the first alone is live, names him and is no repeat.
  db.AddSpouse(1, 0, 4);  // family 4 names nobody
  db.AddSpouse(1, 2, 1);  // family 1 a second time
  WriteDatabase(db);

  Mend();

  const store::PersonRecord p = PersonsOnDisk().at(1);
  EXPECT_EQ(p.SpouseCount, 1);
  EXPECT_EQ(p.Spouses[0].SpouseFamily, 1);
  EXPECT_EQ(p.Spouses[1], store::SpouseEntry{});
}

TEST_F(RepairPassesTest, ASpouseNamingHimselfAsPartnerGetsTheOtherSpouse) {
  // Nobody is his own spouse: the entry keeps its family and names the
  // family's other spouse.
  Database db(10, 3);
  db.Marry(2, 1, 2);
  db.Marry(3, 3, 4);
  db.Person(2).Spouses[0].SpouseRecord = 2;  // the wife names herself
  db.Person(3).Spouses[0].SpouseRecord = 3;  // the husband names himself
  WriteDatabase(db);

  Mend();

  const auto persons = PersonsOnDisk();
  for (int n : {2, 3}) {
    SCOPED_TRACE(n);
    // Person 2 is the wife in family 2 and person 3 the husband in family 3, so the replacement is
    // tested in both directions: she gets husband 1, he gets wife 4.
    EXPECT_EQ(persons[static_cast<size_t>(n)].Spouses[0].SpouseFamily, n == 2 ? 2 : 3);
    EXPECT_EQ(persons[static_cast<size_t>(n)].Spouses[0].SpouseRecord, n == 2 ? 1 : 4);
    EXPECT_EQ(persons[static_cast<size_t>(n)].SpouseCount, 1);
  }
  // The partners' entries were right from the start and must not be disturbed by the correction on
  // the other side.
  EXPECT_EQ(persons[1].Spouses[0].SpouseRecord, 2);
  EXPECT_EQ(persons[4].Spouses[0].SpouseRecord, 3);
}

TEST_F(RepairPassesTest, ChildrenTwentyZeroThirtyOneBecomeTwentyZeroZero) {
  Database db(40, 6);
  db.Marry(3, 1, 2, {20});
  db.Marry(5, 3, 4, {31});
  // Person 31 names family 5 as his parent family, so this slot is a claim he does not return.
  // Slot 1 stays 0, which puts the bad entry behind a gap.
  db.Family(3).Children[2] = 31;
  db.Family(3).Children[5] = 41;  // beyond the persons
  // The count fits the filled slots 20, 31 and 41. Once two of them are cleared it has to be
  // worked out again, giving 1.
  db.Family(3).ChildCount = 3;
  WriteDatabase(db);

  Mend();

  const store::FamilyRecord f = FamiliesOnDisk().at(3);
  EXPECT_EQ(f.Children[0], 20);
  EXPECT_EQ(f.Children[1], 0);
  EXPECT_EQ(f.Children[2], 0);
  EXPECT_EQ(f.Children[5], 0);
  EXPECT_EQ(f.ChildCount, 1);
  // Removing 31 from the wrong family must not cost him his place in the right one.
  EXPECT_EQ(FamiliesOnDisk().at(5).Children[0], 31);
}

TEST_F(RepairPassesTest, DeletedChildAndSpouseBeyondThePersonsLeaveTheFamily) {
  Database db(10, 2);
  db.Marry(1, 1, 2, {3, 4});
  db.Person(4).Deleted = 1;
  db.Family(2).HusbandRecord = 11;
  db.Family(2).WifeRecord = 5;
  // Without a matching entry wife 5 would leave the family as well. With it, husband 11, the first
  // number beyond the 10 persons, is the one thing wrong.
  db.AddSpouse(5, 11, 2);
  WriteDatabase(db);

  Mend();

  const auto families = FamiliesOnDisk();
  EXPECT_EQ(families[1].Children[0], 3);
  EXPECT_EQ(families[1].Children[1], 0);
  EXPECT_EQ(families[1].ChildCount, 1);
  EXPECT_EQ(families[2].HusbandRecord, 0);
  EXPECT_EQ(families[2].WifeRecord, 5);
  EXPECT_EQ(PersonsOnDisk().at(5).Spouses[0], (store::SpouseEntry{0, 2, "", ""}));
}

TEST_F(RepairPassesTest, ChildListedTwiceOrAsASpouseOfTheFamilyKeepsOneSlot) {
  Database db(10, 2);
  // The slots hold 3, 3 and husband 1. The second 3 is a repeat and 1 is a parent, so one child of
  // three remains.
  db.Marry(1, 1, 2, {3, 3, 1});
  db.Person(1).ParentFamily = 1;  // the husband as his own child
  WriteDatabase(db);

  Mend();

  const store::FamilyRecord f = FamiliesOnDisk().at(1);
  EXPECT_EQ(f.Children[0], 3);
  EXPECT_EQ(f.Children[1], 0);
  EXPECT_EQ(f.Children[2], 0);
  EXPECT_EQ(f.ChildCount, 1);
  const store::PersonRecord husband = PersonsOnDisk().at(1);
  // Clearing the slot is half of the repair: the husband's own links to family 1 as a child have
  // to go too, or the two sides would disagree.
  EXPECT_EQ(husband.ParentFamily, 0);
  EXPECT_EQ(husband.FatherRecord, 0);
}

TEST_F(RepairPassesTest, DeletedRecordsAtTheEndAreCutAndTheRestCounted) {
  Database db(100, 6);
  for (int n : {40, 98, 99, 100}) db.Person(n).Deleted = 1;
  for (int n : {2, 6}) db.Family(n).Deleted = 1;
  WriteDatabase(db);

  Mend();

  // Persons 98 to 100 are deleted right up to the end, so records 0 to 97 remain, 98 in all.
  // Person 40 has live records after him and stays in place, since moving those would change the
  // numbers that links use. Likewise family 6 is cut and family 2 stays.
  EXPECT_EQ(ReadBytes(DataFile("PERSON.DAT")).size(), 98u * 696);
  EXPECT_EQ(ReadBytes(DataFile("FAMILY.DAT")).size(), 6u * 209);
  // Record 100 still gets its line, so the file must not be cut before the person pass has gone
  // through it.
  EXPECT_TRUE(Logged("Checking PERSON.DAT record #100"));
  const config::DatabaseSettings s = SettingsOnDisk("TEST");
  // What is counted is the deleted records left in the files, person 40 and family 2, and not
  // those cut off.
  EXPECT_EQ(s.DeletedPersons, 1);
  EXPECT_EQ(s.DeletedFamilies, 1);
  EXPECT_EQ(s.Event1Name, "Baptism");  // the rest of the settings stays
}

TEST_F(RepairPassesTest, AllPersonsDeletedLeavesOnlyRecordZero) {
  Database db(3, 0);
  for (int n : {1, 2, 3}) db.Person(n).Deleted = 1;
  WriteDatabase(db);

  Mend();

  // The cut stops at the reserved record 0, so the file never becomes empty, and no deleted record
  // is left to count.
  EXPECT_EQ(ReadBytes(DataFile("PERSON.DAT")), Bytes(696, 0));
  EXPECT_EQ(SettingsOnDisk("TEST").DeletedPersons, 0);
}

// PERSON.DAT and FAMILY.DAT are never created; one missing while the other
// holds records is a damaged database, refused before anything is written.
TEST_F(RepairPassesTest, MissingDataFilesAreReportedAndNotCreated) {
  struct Case {
    const char* name;
    int persons, families;
    std::vector<const char*> removed;
    datamend::RepairOutcome outcome;
    std::vector<std::string> lines;  // the log, after the first line
  };
  const std::vector<std::string> unable = {
      "Unable to open files!", "This program must be run from the same directory that the",
      "Kinstead v1.1x program files reside in!"};
  // The refusal depends on whether the remaining file holds records besides record 0. One person
  // without FAMILY.DAT is damage; no person without FAMILY.DAT merely counts as files that cannot
  // be opened.
  const Case cases[] = {
      {"both missing",
       1,
       1,
       {"PERSON.DAT", "FAMILY.DAT"},
       datamend::RepairOutcome::UnableToOpen,
       unable},
      {"persons missing, families there",
       1,
       1,
       {"PERSON.DAT"},
       datamend::RepairOutcome::DamagedDatabase,
       {"PERSON.DAT is missing while FAMILY.DAT holds records.",
        "Nothing was changed.  Restore the missing file from a backup."}},
      {"families missing, persons there",
       1,
       0,
       {"FAMILY.DAT"},
       datamend::RepairOutcome::DamagedDatabase,
       {"FAMILY.DAT is missing while PERSON.DAT holds records.",
        "Nothing was changed.  Restore the missing file from a backup."}},
      {"families missing, no person",
       0,
       1,
       {"FAMILY.DAT"},
       datamend::RepairOutcome::UnableToOpen,
       {"Cleaning PERSON.DAT record #0", "Opening family database file: FAMILY.DAT",
        "Unable to open files!", "This program must be run from the same directory that the",
        "Kinstead v1.1x program files reside in!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Path("DATA"));
    WriteDatabase(Database(c.persons, c.families));
    for (const char* name : c.removed) fs::remove(Path(DataFile(name)));
    // Written anew in each round, so the deleted count compared at the end tells whether this
    // round's repair touched the settings.
    WriteSettingsFile("TEST");
    const auto before = RepairedFiles();

    EXPECT_EQ(Mend(), c.outcome);

    for (const char* name : c.removed) EXPECT_FALSE(Exists(DataFile(name)));
    // Guards the begin() + 1 below, which is invalid on an empty log. The two iterators there come
    // from separate calls, so LogLines has to return a reference to one stored vector.
    ASSERT_FALSE(LogLines().empty());
    EXPECT_EQ(std::vector<std::string>(LogLines().begin() + 1, LogLines().end()), c.lines);
    // The files are compared for this refusal alone: in the last case record 0 of PERSON.DAT has
    // already been cleaned when FAMILY.DAT turns out to be missing.
    if (c.outcome == datamend::RepairOutcome::DamagedDatabase) {
      EXPECT_EQ(LogLines()[0], "The database is damaged!");
      EXPECT_EQ(RepairedFiles(), before);
    }
    EXPECT_EQ(SettingsOnDisk("TEST").DeletedPersons, 7);  // not rewritten
  }
}

// PERSON.DAT on write-protected media (or without write permission): the
// refusal names the cause, not the program directory.
TEST_F(RepairPassesTest, DataFileThatCannotBeWrittenIsReportedWithItsCause) {
  for (const char* name : {"PERSON.DAT", "FAMILY.DAT"}) {
    SCOPED_TRACE(name);
    WriteDatabase(Database(2, 1));
    WriteSettingsFile("TEST");
    const auto before = RepairedFiles();
    // canonical needs an existing file, so this has to follow WriteDatabase.
    const std::string host = fs::canonical(Path(DataFile(name))).string();
    // A nonzero result makes the call fail with that errno, and 0 lets it through. Opens for
    // reading pass, as they would on write-protected media.
    const platform::FileFaultScope readOnly([&host](const platform::FileCall& call) {
      return call.kind == platform::FileCallKind::Open && call.hostPath == host &&
                     call.mode != platform::OpenMode::Read
                 ? EROFS
                 : 0;
    });

    EXPECT_EQ(Mend(), datamend::RepairOutcome::UnableToOpen);

    const auto& log = LogLines();
    ASSERT_GE(log.size(), 3u);
    // Counted from the end, because the round for FAMILY.DAT logs the work on PERSON.DAT first.
    EXPECT_EQ(log[log.size() - 3], "Unable to open files!");
    EXPECT_EQ(log[log.size() - 2],
              std::string(name) + " cannot be opened for reading and writing:");
    EXPECT_EQ(log.back(), "CRITICAL ERROR: Disk is write-protected (DOS error 150).");
    // PERSON.DAT is opened first, so its refusal comes before any write. When FAMILY.DAT is
    // refused, record 0 of PERSON.DAT may have been rewritten already.
    if (std::string(name) == "PERSON.DAT") {
      EXPECT_EQ(RepairedFiles(), before);  // nothing was written
    }
  }
}

// A person that cannot be read ends the person pass there, in the fast form
// as in the reference: his line is logged, as every person's is before his
// record is read, and the persons before him are repaired.
TEST_F(RepairPassesTest, APersonThatCannotBeReadEndsThePersonPass) {
  // The first record of the scan's second read, and persons after it.
  constexpr uint64_t kFirstUnreadable = store::kScanBytesPerRead / store::kPersonRecordSize + 1;
  // The 600 persons behind the unreadable one show whether the pass really ended there.
  constexpr int kPersons = static_cast<int>(kFirstUnreadable) + 600;
  for (const datamend::RepairForm& form : {datamend::kFastForm, datamend::kReferenceForm}) {
    SCOPED_TRACE(form.personScan ? "fast" : "reference");
    Database db(kPersons, 1);
    // A stored 0 is wrong for each of them, so the numbers on disk show afterwards exactly who was
    // reached.
    for (int i = 1; i <= kPersons; ++i) db.Person(i).RecordNumber = 0;  // each to be repaired
    WriteDatabase(db);
    CheckConvergence(false);
    const std::string host = fs::canonical(Path(DataFile("PERSON.DAT"))).string();
    const platform::FileFaultScope failingReads([&host](const platform::FileCall& call) {
      const uint64_t end = call.offset + call.size;
      // Fails any read that overlaps the record's bytes, taking both ranges as half-open. A read
      // that ends exactly where the record starts passes, while a large one that touches a single
      // byte of it fails as a whole.
      return call.kind == platform::FileCallKind::Read && call.hostPath == host &&
                     end > kFirstUnreadable * store::kPersonRecordSize &&
                     call.offset < (kFirstUnreadable + 1) * store::kPersonRecordSize
                 ? EIO
                 : 0;
    });

    EXPECT_EQ(Mend(form), datamend::RepairOutcome::Done);

    std::vector<std::string> checked;
    // Lines of the second person pass start with "Re-checking" and so stay out of the list.
    for (const std::string& line : LogLines())
      if (line.starts_with("Checking PERSON.DAT record #")) checked.push_back(line);
    ASSERT_FALSE(checked.empty());
    const std::string last = checked.back();
    const int lastNumber = std::stoi(last.substr(last.find('#') + 1));
    // The fast form has to get exactly as far as the unreadable record. The reference form may
    // stop earlier, because a read that begins before the record and runs into it fails too.
    if (form.personScan) {
      EXPECT_EQ(lastNumber, static_cast<int>(kFirstUnreadable));
    } else {
      EXPECT_LE(lastNumber, static_cast<int>(kFirstUnreadable));
    }
    EXPECT_EQ(checked.size(), static_cast<size_t>(lastNumber)) << "one line per person tried";
    const auto persons = PersonsOnDisk();
    // The last person logged is left out: his line is written before the read that fails, so he is
    // not repaired.
    for (int i = 1; i < lastNumber; ++i) ASSERT_EQ(persons[static_cast<size_t>(i)].RecordNumber, i);
    EXPECT_EQ(persons[kPersons].RecordNumber, 0);
  }
}

}  // namespace
}  // namespace datamend_test
