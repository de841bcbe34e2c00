/*
 * Plays scripted keys through the person and family selection screens and checks which record is
 * shown at the end. Each test builds a small Database, sets its links or deleted flags, opens it
 * and then calls RunPerson or RunFamily, which read the current record back from the store. Every
 * run starts on record 0, but the jump histories and exported_ carry over from one run to the next
 * within a test. The order of the runs therefore matters: a later run may go back through jumps an
 * earlier one made.
 */
#include "browse/selection_screens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browse/selection_history.h"
#include "store/file_set.h"
#include "tests/browse/browse_fixture.h"
#include "tui/keyboard.h"

namespace browse_test {
namespace {

browse::SelectionTexts Texts() {
  browse::SelectionTexts texts;
  texts.title = "Export Individual";
  texts.footer = "F1=Help  F5-F9=Search Windows  F10=Export Person  ESC=Exit";
  // The text starts with the equals sign because the help window puts the key's name before it:
  // "F10 = Begin gedcom export."
  texts.exportKeyText = "= Begin gedcom export.";
  texts.whatIsIt = {"    From this screen you can select a person.", "Row three", "Row four",
                    "Row five"};
  return texts;
}

class SelectionTest : public BrowseTest {
 protected:
  // Runs the person screen with the keys (ESC is added to leave it) and
  // returns the person shown at the end.
  uint16_t RunPerson(std::vector<std::string> keys) {
    // The added ESC must be the last key read. A key left over, which KeysLeft() reports, means
    // the screen closed too early.
    keys.push_back("Esc");
    Keys(keys);
    browse::SelectPerson(Texts(), [this](uint16_t n) { exported_.push_back(n); });
    EXPECT_EQ(KeysLeft(), 0u);
    return store::Store().CurrentPerson.RecordNumber;
  }
  // With skipDeleted false the screen also stops on deleted families; the person screen has no
  // such choice here.
  uint16_t RunFamily(std::vector<std::string> keys, bool skipDeleted = true) {
    keys.push_back("Esc");
    Keys(keys);
    browse::SelectFamily(
        Texts(), [this](uint16_t n) { exported_.push_back(n); }, skipDeleted);
    EXPECT_EQ(KeysLeft(), 0u);
    return store::Store().CurrentFamily.RecordNumber;
  }
  // Records handed to the export callback, in order, by person and family runs alike.
  std::vector<uint16_t> exported_;
};

// Persons 1-10; 3, 4 and 10 deleted.
Database WithDeleted() {
  // Of the six families 2, 3 and 6 are deleted, which leaves 1, 4 and 5.
  Database db = Database::Of(10, 6);
  for (int n : {3, 4, 10}) db.Person(n).Deleted = 1;
  for (int f : {2, 3, 6}) db.Family(f).Deleted = 1;
  return db;
}

TEST_F(SelectionTest, RecordNumberFieldAndBrowsing) {
  struct Case {
    std::vector<std::string> keys;
    uint16_t shown;
  };
  // Typing a number looks downwards for a record that is not deleted, while PgDn and PgUp look in
  // their own direction and stay put when they find none. From 2, PgDn passes the deleted 3 and 4
  // and shows 5; from 5, PgDn, PgDn, PgUp goes 6, 7, 6.
  const Case cases[] = {
      {{"99999", "Enter"}, 9},  // beyond the last, which is deleted
      {{"7", "Enter"}, 7},
      {{"4", "Enter"}, 2},  // a deleted record shows the nearest lower one
      {{"1", "Enter", "PgUp"}, 1},
      {{"9", "Enter", "PgDn"}, 9},  // only the deleted 10 lies above
      {{"2", "Enter", "PgDn"}, 5},
      {{"5", "Enter", "PgUp"}, 2},
      {{"5", "Enter", "PgDn", "PgDn", "PgUp"}, 6},
      {{"5", "Enter", "Alt-D", "Enter"}, 0},  // the field erased: record 0
      {{"1x-", "Enter"}, 1},                  // only digits are taken
  };
  Open(WithDeleted());
  for (const Case& c : cases) {
    std::string keys;
    for (const auto& k : c.keys) keys += k + " ";
    EXPECT_EQ(RunPerson(c.keys), c.shown) << keys;
  }
  // These look at what the last case left on the screen, hence record 1.
  EXPECT_EQ(At(4, 2, 17), "Export Individual");
  EXPECT_EQ(At(4, 24, 58), "F1=Help  F5-F9=Search Windows  F10=Export Person  ESC=Exit");
  EXPECT_EQ(At(3, 4, 18), "Person record #: 1");
}

TEST_F(SelectionTest, JumpsAndGoingBack) {
  Database db = Database::Of(6, 2);
  // Marry takes the family, husband, wife and children. Person 1 has parents 2 and 3, and person 2
  // has parents 4 and 5, so F then M from 1 leads to 2 and then 5, with 1 and 2 kept in the
  // history.
  db.Marry(1, 2, 3, {1});
  db.Marry(2, 4, 5, {2});
  Open(db);
  EXPECT_EQ(RunPerson({"1", "Enter", "F", "m"}), 5);
  EXPECT_EQ(RunPerson({}), 0) << "the screen starts on record 0";
  EXPECT_EQ(RunPerson({"b"}), 2) << "the history survives leaving the screen";
  EXPECT_EQ(RunPerson({"Alt-B", "B"}), 1) << "the history holds one more";
  // The second F finds no father for person 5 and pushes nothing. The first two Bs return to 2 and
  // 1, and the third finds the history empty.
  EXPECT_EQ(RunPerson({"1", "Enter", "Alt-F", "Alt-M", "F", "B", "B", "B"}), 1);
  EXPECT_EQ(RunPerson({"6", "Enter", "F", "M", "B"}), 6) << "no parents: nothing pushed";
  EXPECT_TRUE(browse::Selection().personHistory.Empty());
}

TEST_F(SelectionTest, LinksToMissingPersonsLeadNowhere) {
  Database db = Database::Of(4, 1);
  db.Person(2).FatherRecord = 900;
  db.Person(2).MotherRecord = 2;  // his own mother
  db.Person(2).SpouseCount = 1;
  db.Person(2).Spouses[0] = {901, 1, "", ""};
  Open(db);
  // F and the spouse picker's Enter point at records beyond the four persons, and M leads back to
  // person 2. The two Bs empty the history whether or not a jump to the same person is kept.
  EXPECT_EQ(RunPerson({"2", "Enter", "F", "S", "Enter", "M", "M", "B", "B"}), 2);
  EXPECT_TRUE(browse::Selection().personHistory.Empty());
  EXPECT_EQ(Difference(db), "") << "browsing writes nothing";
}

TEST_F(SelectionTest, TheHistoryHolds25Jumps) {
  // Person n's father is n + 1, up to person 27.
  Database db = Database::Of(27, 26);
  for (int n = 1; n <= 26; ++n) db.Marry(n, n + 1, 0, {n});
  Open(db);
  std::vector<std::string> keys = {"1", "Enter"};
  // The 26 jumps leave persons 1 to 26 in turn, one more than the history holds, so person 1 drops
  // out.
  for (int i = 0; i < 26; ++i) keys.push_back("F");
  EXPECT_EQ(RunPerson(keys), 27);
  std::vector<std::string> back(25, "B");
  // 25 steps back go from 26 down to 2; this extra one finds nothing and must leave 2 on the
  // screen.
  back.push_back("B");
  EXPECT_EQ(RunPerson(back), 2) << "the first jump is lost";
}

TEST_F(SelectionTest, HistoriesAreEmptiedWhenADatabaseIsLoaded) {
  Database db = Database::Of(3, 1);
  db.Marry(1, 2, 3, {1});
  Open(db);
  RunPerson({"1", "Enter", "F"});
  // Pushed directly, so that both histories hold something before the cache is cleared.
  browse::Selection().familyHistory.Push(4);
  store::ClearPersonCache();
  EXPECT_TRUE(browse::Selection().personHistory.Empty());
  EXPECT_TRUE(browse::Selection().familyHistory.Empty());
}

TEST_F(SelectionTest, HelpWindowsAndAKeyThatClosesThem) {
  Database db = Database::Of(3, 1);
  db.Marry(1, 2, 3, {1});
  Open(db);
  std::vector<std::string> screens;
  tui::Keyboard().keyHook = [&screens](uint8_t&) { screens.push_back(Screen()); };
  EXPECT_EQ(RunPerson({"1", "Enter", "F1", "M"}), 3) << "M on the help goes to the mother";
  ASSERT_GE(screens.size(), 4u);
  // The hook runs as each key is read, so entry 3 is the screen when the fourth key, M, arrives:
  // after 1, Enter and F1, with the help open.
  const std::string& help = screens[3];
  for (const char* text :
       {" What is it? ", "    From this screen you can select a person.", "Row five",
        " Key Definitions ", "F10 = Begin gedcom export.", "ALT-S,S = Show/goto person's spouses.",
        " Enter command or press ESC to return "})
    EXPECT_NE(help.find(text), std::string::npos) << text << "\n" << help;
  EXPECT_EQ(RunPerson({"1", "Enter", "F1", "Esc"}), 1) << "ESC only closes the help";
  EXPECT_EQ(RunPerson({"1", "Enter", "F5", "F7", "F8", "F9"}), 1) << "no search keys of theirs";
}

TEST_F(SelectionTest, PickersJumpAndTheirEditsShowAtOnce) {
  Database db = Database::Of(4, 1);
  db.Marry(1, 1, 2, {3, 4});
  Open(db);
  EXPECT_EQ(RunPerson({"1", "Enter", "S", "Enter", "I"}), 2) << "the wife has no parents";
  // B returns from the wife to person 1 through the history of the run before. The ESC given here
  // closes the picker, and the one RunPerson adds leaves the screen.
  EXPECT_EQ(RunPerson({"B", "Alt-S", "F5", "Y", "2", "Esc"}), 1);
  EXPECT_EQ(store::Store().CurrentPerson.Spouses[0].SpouseRecord, 0);
  EXPECT_EQ(At(3, 22, 20), std::string(20, ' ')) << "the panel shows no spouse any more";
  EXPECT_EQ(RunPerson({"3", "Enter", "i", "Down", "Enter"}), 4);
}

TEST_F(SelectionTest, ExportGetsTheRecordAndTheScreenComesBack) {
  Open(Database::Of(3, 2));
  RunPerson({"2", "Enter"});
  const std::string before = Screen();
  // The same keys as the run before plus F10, so any difference between the two screens comes from
  // the export.
  RunPerson({"2", "Enter", "F10"});
  EXPECT_EQ(exported_, std::vector<uint16_t>{2});
  EXPECT_EQ(Screen(), before);
  // The first F10 is pressed while record 0 is shown and must not reach the callback. Only the
  // second adds family 1, after the person 2 exported above.
  RunFamily({"F10", "1", "Enter", "F10"});
  EXPECT_EQ(exported_, (std::vector<uint16_t>{2, 1})) << "no export of family 0";
}

TEST_F(SelectionTest, FamilyScreen) {
  struct Case {
    std::vector<std::string> keys;
    bool skipDeleted;
    uint16_t shown;
  };
  // The pairs with the same keys differ only in skipDeleted: 3 shows family 1 when deleted ones
  // are skipped and 3 itself when not. From 1, PgDn passes 2 and 3 to reach 4.
  const Case cases[] = {
      {{"99999", "Enter"}, true, 5},  // 6 is deleted
      {{"99999", "Enter"}, false, 6},
      {{"3", "Enter"}, true, 1},
      {{"3", "Enter"}, false, 3},
      {{"1", "Enter", "PgDn"}, true, 4},
      {{"5", "Enter", "PgDn"}, true, 5},
      {{"4", "Enter", "PgUp"}, true, 1},
      {{"1", "Enter", "PgUp"}, true, 1},
      {{"4", "Enter", "B", "Alt-B"}, true, 4},  // nothing to go back to
  };
  Open(WithDeleted());
  for (const Case& c : cases) {
    std::string keys;
    for (const auto& k : c.keys) keys += k + " ";
    EXPECT_EQ(RunFamily(c.keys, c.skipDeleted), c.shown) << keys;
  }
  EXPECT_EQ(At(3, 4, 22), "Family record number :");
}

TEST_F(SelectionTest, FamilySearchKeysDoNothingWithoutFamilies) {
  Open(Database::Of(2, 0));
  // With two persons and no family the screen stays on record 0, and RunFamily's check shows that
  // all four keys were read.
  EXPECT_EQ(RunFamily({"F6", "F7", "F8", "F9"}), 0);
}

}  // namespace
}  // namespace browse_test
