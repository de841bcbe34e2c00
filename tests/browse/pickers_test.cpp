/*
 * Runs the spouse, sibling and child lists with scripted keys and checks what they return and what
 * they write. A test opens a Database, runs a picker for one person, makes the expected change in
 * its own Database by hand and compares the files with it byte for byte. The files carry over from
 * one run to the next within a test, so the expected Database must be changed in step with them.
 */
#include "browse/pickers.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "store/file_set.h"
#include "tests/browse/browse_fixture.h"

namespace browse_test {
namespace {

using Picker = bool (*)(browse::PickerContext&);

// Entries in use come first in a spouse list, as the repair passes leave
// them; the link check does not look at their order.
std::string SpouseOrderProblems(const Database& db) {
  // The flag is set at the first entry without a family, and a used entry after it is a gap.
  // Families 1, 0, 2 give one problem; 1, 2, 0 give none.
  std::string problems;
  for (const auto& p : db.persons) {
    bool free = false;
    for (const auto& entry : p.Spouses) {
      if (entry.SpouseFamily == 0)
        free = true;
      else if (free)
        problems += "person " + std::to_string(p.RecordNumber) + " has a gap\n";
    }
  }
  return problems;
}

class PickerTest : public BrowseTest {
 protected:
  // Runs `picker` for person n with the keys; returns its result.
  bool RunPicker(Picker picker, int n, const std::vector<std::string>& keys) {
    // Reads the person from the files again, so each run starts from what the run before it wrote.
    // The tests look into CurrentPerson afterwards to see whether an edit reached it too.
    store::ReadPerson(static_cast<uint16_t>(n), store::Store().CurrentPerson);
    browse::PickerContext context(store::Store().CurrentPerson);
    Keys(keys);
    const bool picked = picker(context);
    // Stored whatever the result; the tests read it only after a run that returned true.
    picked_ = context.pickedRecord;
    EXPECT_EQ(KeysLeft(), 0u) << "the picker closed before its keys were read";
    return picked;
  }
  // The files hold exactly `expected`, and every link is whole.
  void ExpectFiles(const Database& expected, const std::string& what) {
    EXPECT_EQ(Difference(expected), "") << what;
    EXPECT_EQ(test_support::JoinProblems(LinkProblems()), "") << what;
    // This looks at the expected records, not at the files, so it speaks for the files only when
    // Difference found them equal.
    EXPECT_EQ(SpouseOrderProblems(expected), "") << what;
  }
  uint16_t picked_ = 0;
};

// Person 1 married three times: families 1-3 with persons 2, 3, 4.
Database ThreeMarriages() {
  // Marry fills the next free slot, so slot n of person 1 holds family n and person n + 1.
  Database db = Database::Of(4, 3);
  db.Marry(1, 1, 2, {}, "01Jan1900");
  db.Marry(2, 1, 3, {}, "02Feb1910");
  db.Marry(3, 1, 4, {}, "03Mar1920");
  return db;
}

TEST_F(PickerTest, SpouseListShowsEachSlot) {
  Database db = Database::Of(5, 3);
  db.Marry(1, 1, 2, {}, "01Jan1900");
  db.Person(1).Spouses[0].SpouseDivorceDate = "05May1905";
  // Without a known partner the row shows the number of children in place of a name. The codes U
  // and S of family 3 appear as words in the date columns, as it has no dates.
  db.Marry(2, 1, 0, {3, 4});
  db.Marry(3, 1, 0, {5});
  db.Family(3).MarriageDateCode = "U";
  db.Family(3).DivorceDateCode = "S";
  Open(db);
  std::vector<std::string> rows;
  // The rows are copied when a key is read, while the list is still on the screen: title, headings
  // and three slots. Five rows in all mean that the hook ran once, for Esc.
  tui::Keyboard().keyHook = [&rows](uint8_t&) {
    for (int row = 8; row <= 12; ++row) rows.push_back(At(3, row, 77));
  };
  EXPECT_FALSE(RunPicker(browse::PickSpouse, 1, {"Esc"}));
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].substr(0, 9), " Spouses ");
  EXPECT_EQ(rows[1].substr(0, 75),
            "  #     Name                                Married       Divorced      Fam");
  EXPECT_EQ(rows[2],
            "1 2     P2 Fam                              01-Jan-1900   05-May-1905       1");
  EXPECT_EQ(rows[3],
            "2       Person unknown (2 children)                                         2");
  EXPECT_EQ(rows[4],
            "3       Person unknown (1 child)            Unmarried     Separated         3");
}

TEST_F(PickerTest, NoSpouseShowsTheErrorAndPicksNobody) {
  Open(Database::Of(1, 0));
  // The single Enter answers the error; no list follows that would need an Esc.
  EXPECT_FALSE(RunPicker(browse::PickSpouse, 1, {"Enter"}));
}

TEST_F(PickerTest, PicksASpouseWithTheBar) {
  Open(ThreeMarriages());
  // The bar starts on slot 1 in each run, so one Down reaches slot 2, which holds person 3.
  EXPECT_TRUE(RunPicker(browse::PickSpouse, 1, {"Down", "Enter"}));
  EXPECT_EQ(picked_, 3);
  EXPECT_TRUE(RunPicker(browse::PickSpouse, 1, {"Down", "Down", "Down", "Enter"}));
  EXPECT_EQ(picked_, 2) << "Down from slot 3 wraps to slot 1";
  EXPECT_TRUE(RunPicker(browse::PickSpouse, 1, {"Up", "Enter"})) << "Up from slot 1 wraps";
  EXPECT_EQ(picked_, 4);
}

TEST_F(PickerTest, MovingSlotOneUpSwapsItWithTheLastAndEscKeepsTheRecord) {
  Database db = ThreeMarriages();
  Open(db);
  // The first Esc gives up the move, the second closes the list. With Enter, as in the next run,
  // the new order is written.
  RunPicker(browse::PickSpouse, 1, {"Alt-C", "Up", "Esc", "Esc"});
  ExpectFiles(db, "after ESC");
  RunPicker(browse::PickSpouse, 1, {"Alt-C", "Up", "Enter", "Esc"});
  std::swap(db.Person(1).Spouses[0], db.Person(1).Spouses[2]);
  ExpectFiles(db, "after moving slot 1 up");
  EXPECT_EQ(store::Store().CurrentPerson.Spouses[0].SpouseFamily, 3);
  // The slots now hold families 3, 2, 1. The first Down takes slot 3 over the end and swaps it
  // with slot 1, giving 1, 2, 3; the second swaps slots 1 and 2, giving 2, 1, 3. The two swaps
  // below repeat these steps.
  RunPicker(browse::PickSpouse, 1, {"Down", "Down", "Alt-C", "Down", "Down", "Enter", "Esc"});
  std::swap(db.Person(1).Spouses[2], db.Person(1).Spouses[0]);
  std::swap(db.Person(1).Spouses[0], db.Person(1).Spouses[1]);
  ExpectFiles(db, "after moving slot 3 down twice");
}

TEST_F(PickerTest, AltCWithOneSpouseChangesNothing) {
  Database db = Database::Of(2, 1);
  db.Marry(1, 1, 2);
  Open(db);
  // One Esc is enough here, so Alt-C has not started a move that would need its own.
  RunPicker(browse::PickSpouse, 1, {"Alt-C", "Esc"});
  ExpectFiles(db, "Alt-C with one spouse");
}

TEST_F(PickerTest, UnlinkingEdits) {
  struct Case {
    const char* what;
    int current;
    std::vector<std::string> keys;
    std::function<void(Database&)> expect;
  };
  // Family 1: husband 1, wife 2, children 3 and 4; family 2: husband 1 and
  // an unknown partner, child 5; person 2 also married 6 in family 3.
  auto start = [] {
    Database db = Database::Of(6, 3);
    db.Marry(1, 1, 2, {3, 4}, "01Jan1900");
    db.Marry(2, 1, 0, {5});
    db.Marry(3, 6, 2, {}, "09Sep1909");
    return db;
  };
  // After F5 or Del and the confirmation, 1 unlinks the husband and 2 the wife, whichever of them
  // is the current person. The one who leaves loses the spouse entry, and later entries move up
  // whole, dates included. The partner who stays keeps the entry with SpouseRecord 0, and the
  // children lose that parent but keep their ParentFamily. With an unknown partner there is nobody
  // to choose, so the question is not asked.
  const Case cases[] = {
      {"the wife of a family with children (from the husband)",
       1,
       {"F5", "y", "2", "Esc"},
       [](Database& db) {
         db.Family(1).WifeRecord = 0;
         db.Person(3).MotherRecord = 0;
         db.Person(4).MotherRecord = 0;
         db.Person(1).Spouses[0].SpouseRecord = 0;
         db.Person(2).Spouses[0] = db.Person(2).Spouses[1];
         db.Person(2).Spouses[1] = {};
         db.Person(2).SpouseCount = 1;
       }},
      {"the husband (from the wife)",
       2,
       {"Del", "Y", "1", "Esc"},
       [](Database& db) {
         db.Family(1).HusbandRecord = 0;
         db.Person(3).FatherRecord = 0;
         db.Person(4).FatherRecord = 0;
         db.Person(2).Spouses[0].SpouseRecord = 0;
         db.Person(1).Spouses[0] = db.Person(1).Spouses[1];
         db.Person(1).Spouses[1] = {};
         db.Person(1).SpouseCount = 1;
       }},
      {"an unknown partner's family: the person leaves",
       1,
       {"Down", "F5", "Y", "Esc"},
       [](Database& db) {
         db.Family(2).HusbandRecord = 0;
         db.Person(5).FatherRecord = 0;
         db.Person(1).Spouses[1] = {};
         db.Person(1).SpouseCount = 1;
       }},
      {"answered N", 1, {"F5", "n", "Esc"}, [](Database&) {}},
      {"ESC in Which person?", 1, {"F5", "Y", "Esc", "Esc"}, [](Database&) {}},
  };
  for (const Case& c : cases) {
    // Each case starts from a new database, since the one before may have changed the files.
    Database db = start();
    Open(db);
    RunPicker(browse::PickSpouse, c.current, c.keys);
    c.expect(db);
    ExpectFiles(db, c.what);
  }
}

TEST_F(PickerTest, UnlinkingTheLastSpouseClosesTheList) {
  Database db = Database::Of(3, 1);
  db.Marry(1, 1, 2, {3});
  Open(db);
  // No ESC: the list closes by itself once the wife has no spouse left.
  EXPECT_FALSE(RunPicker(browse::PickSpouse, 2, {"F5", "Y", "2"}));
  db.Family(1).WifeRecord = 0;
  db.Person(3).MotherRecord = 0;
  db.Person(1).Spouses[0].SpouseRecord = 0;
  db.Person(2).Spouses[0] = {};
  db.Person(2).SpouseCount = 0;
  ExpectFiles(db, "after unlinking the last spouse");
  EXPECT_EQ(store::Store().CurrentPerson.SpouseCount, 0);
}

TEST_F(PickerTest, SiblingsListPicksAndRemovesChildren) {
  Database db = Database::Of(6, 1);
  db.Marry(1, 1, 2, {3, 4, 5, 6});
  db.Person(4).BirthDate = "01Jan1901";
  Open(db);
  EXPECT_TRUE(RunPicker(browse::PickSibling, 3, {"Down", "Enter"}));
  EXPECT_EQ(picked_, 4);
  EXPECT_FALSE(RunPicker(browse::PickSibling, 3, {"Enter"})) << "the person himself";
  // Remove child 4 (position 2): the children after it move up.
  RunPicker(browse::PickSibling, 3, {"Down", "F5", "Y", "Esc"});
  // The slots not named in the braces become 0, which the byte comparison needs for the freed slot
  // 4. The removed child loses both parents and ParentFamily but keeps the birth date set above.
  db.Family(1).Children = {3, 5, 6};
  db.Family(1).ChildCount = 3;
  db.Person(4).FatherRecord = db.Person(4).MotherRecord = db.Person(4).ParentFamily = 0;
  ExpectFiles(db, "after removing child 4");
}

TEST_F(PickerTest, RemovingAChildInTwoSlotsClearsBoth) {
  Database db = Database::Of(4, 1);
  db.Marry(1, 1, 2, {3, 4});
  db.Family(1).Children[2] = 3;  // child 3 also in slot 3
  db.Family(1).ChildCount = 3;
  Open(db);
  // One removal empties slots 1 and 3, so ChildCount drops from 3 to 1 and child 4 moves up to
  // slot 1.
  RunPicker(browse::PickSibling, 3, {"Del", "Y", "Esc"});
  db.Family(1).Children = {4};
  db.Family(1).ChildCount = 1;
  db.Person(3).FatherRecord = db.Person(3).MotherRecord = db.Person(3).ParentFamily = 0;
  ExpectFiles(db, "after removing the child of two slots");
  EXPECT_EQ(store::Store().CurrentPerson.ParentFamily, 0) << "the current person changed too";
}

TEST_F(PickerTest, RemovingTheLastChildClosesTheList) {
  Database db = Database::Of(3, 1);
  db.Marry(1, 1, 2, {3});
  Open(db);
  // There is no Esc in the script, because the list closes when its last child is gone.
  RunPicker(browse::PickSibling, 3, {"F5", "Y"});
  db.Family(1).Children = {};
  db.Family(1).ChildCount = 0;
  db.Person(3).FatherRecord = db.Person(3).MotherRecord = db.Person(3).ParentFamily = 0;
  ExpectFiles(db, "after removing the only child");
}

TEST_F(PickerTest, ChildrenListIsBuiltInKidsIndex) {
  Database db = Database::Of(6, 2);
  db.Marry(1, 1, 2, {3, 4});
  db.Marry(2, 1, 5, {6});
  Open(db);
  RunPicker(browse::PickChild, 1, {"Enter"});  // the notice of the search window
  const Bytes kids = FileBytes("KIDS.NDX");
  // Four records of two 16-bit numbers, low byte first: an empty record 0, then the running number
  // and the person. Children 3 and 4 of family 1 come first as numbers 1 and 2, then child 6 of
  // family 2 as number 3.
  const Bytes expected = {0, 0, 0, 0, 1, 0, 3, 0, 2, 0, 4, 0, 3, 0, 6, 0};
  EXPECT_EQ(kids, expected);
  EXPECT_FALSE(store::IsStoreFileOpen(store::StoreFile::Kids));
}

TEST_F(PickerTest, NoChildrenOpensNoWindow) {
  Database db = Database::Of(2, 1);
  db.Marry(1, 1, 2);
  Open(db);
  // With no keys scripted, the picker has to return without waiting for one, for the husband as
  // for the wife.
  EXPECT_FALSE(RunPicker(browse::PickChild, 1, {}));
  EXPECT_FALSE(RunPicker(browse::PickChild, 2, {}));
}

// Links that name records that are not there or do not name them back, a
// SpouseCount above 7, a ChildCount above 24, parents in a loop: the lists
// open, the edits write only the records they concern.
TEST_F(PickerTest, BadLinksNeitherCrashNorWriteElsewhere) {
  Database db = Database::Of(8, 3);
  db.Marry(1, 1, 2, {3, 4});
  db.Person(1).SpouseCount = 9;
  db.Person(1).Spouses[1] = {900, 2, "", ""};  // family 2 does not name him
  db.Person(1).Spouses[2] = {7, 800, "", ""};  // no family 800
  db.Family(1).Children[2] = 999;              // no person 999
  db.Family(1).Children[3] = 8;                // 8's ParentFamily is 3
  db.Family(1).ChildCount = 30;
  db.Family(3).Children[0] = 8;
  db.Family(3).ChildCount = 1;
  db.Person(8).ParentFamily = 3;
  db.Person(5).FatherRecord = 6;  // a loop of fathers
  db.Person(6).FatherRecord = 5;
  Open(db);
  RunPicker(browse::PickSpouse, 1, {"Down", "Down", "Down", "Up", "Alt-C", "Down", "Esc", "Esc"});
  // Only the bytes are compared in this test; ExpectFiles would also report the links broken on
  // purpose above.
  EXPECT_EQ(Difference(db), "");
  // Family 2 does not name him and has no husband to unlink: nothing changes.
  RunPicker(browse::PickSpouse, 1, {"Down", "F5", "Y", "1", "Esc"});
  RunPicker(browse::PickSpouse, 1, {"Down", "F5", "Y", "Esc", "Esc"});
  EXPECT_EQ(Difference(db), "");
  // The sibling list reaches the four listed children, not 30 slots; child
  // 8, listed in family 1 but a child of family 3, leaves family 1 only.
  RunPicker(browse::PickSibling, 3, {"Up", "F5", "Y", "Esc"});
  db.Family(1).Children = {3, 4, 999};
  db.Family(1).ChildCount = 3;
  EXPECT_EQ(Difference(db), "");
  // Person 5 has no ParentFamily, only a father in a loop, so no list opens and no key is read.
  EXPECT_FALSE(RunPicker(browse::PickSibling, 5, {}));
}

}  // namespace
}  // namespace browse_test
