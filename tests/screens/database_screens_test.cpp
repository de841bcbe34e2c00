/*
 * Runs the database list, the edit form, deletion, the character picker and the scroll list
 * against scripted keys, then checks the screens shown and the files left behind. The database
 * tests lay out a configuration and settings files, load them into memory, queue the keys and then
 * call the screen, since the call runs until its keys have closed it. Memory in
 * config::Configuration() is shared with the screens, so some tests check it as well as
 * CONFIG.DAT.
 */
#include "screens/database_screens.h"

#include <gtest/gtest.h>

#include "config/config_state.h"
#include "program_dir.h"
#include "screens/scroll_list.h"

namespace {

using screens_test::ProgramDirTest;
namespace fs = std::filesystem;

class ScreensTest : public ProgramDirTest {
 protected:
  // Databases ZED, ALPHA and MID, each in its own directory; ALPHA is current.
  void MakeThreeDatabases() {
    // The names are neither sorted nor reversed, so an ordered list cannot come from the order in
    // which the files were made.
    for (std::string name : {"ZED", "ALPHA", "MID"}) {
      WriteSettingsFile(name, "\\" + name + "\\", "about " + name);
      fs::create_directory(Path(name));
    }
    WriteConfigFile("ALPHA");
    // ReadConfig brings CONFIG.DAT into memory; the settings of ALPHA are assigned by hand because
    // these tests do not go through LoadConfiguration, which would fill them.
    config::ReadConfig();
    config::Configuration().Settings = config::ReadSettings("ALPHA");
  }
};

TEST_F(ScreensTest, ListShowsTheCreateLineThenDatabasesInOrder) {
  MakeThreeDatabases();
  auto lines = screens::BuildDatabaseList();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "           Create a new database.");
  EXPECT_EQ(lines[1], "ALPHA    - about ALPHA");
  EXPECT_EQ(lines[2], "MID      - about MID");
  EXPECT_EQ(lines[3], "ZED      - about ZED");
  EXPECT_EQ(screens::DatabaseNameOfLine(lines[2]), "MID");
}

TEST_F(ScreensTest, ChosenDatabaseBecomesCurrentAndEscChangesNothing) {
  MakeThreeDatabases();
  struct Case {
    std::vector<std::string> keys;
    bool chosen;
    std::string current;
  };
  // The cases run in order on one configuration, so a choice carries over: Esc in the last case
  // finds ZED because the case before chose it. The bar starts on the create line, not on the
  // current database: two Downs pass ALPHA and reach MID.
  for (const Case& c : std::vector<Case>{{{"Down", "Down", "Enter"}, true, "MID"},
                                         {{"Z", "Enter"}, true, "ZED"},
                                         {{"Up", "Enter"}, true, "ZED"},  // short list wraps
                                         {{"Down", "Esc"}, false, "ZED"}}) {
    ScriptKeys(c.keys);
    EXPECT_EQ(screens::SelectDatabase(), c.chosen);
    EXPECT_EQ(ConfigOnDisk().CurrentDatabase, c.current);
  }
  EXPECT_TRUE(ShownAtSomeKey("Select a Database"));
  EXPECT_TRUE(ShownAtSomeKey("Current database : ALPHA (0 persons, 0 families)"));
  EXPECT_TRUE(ShownAtSomeKey("Alt-E=Edit   ESC=Abort"));
}

TEST_F(ScreensTest, CreatingNewWithEmptyPathsUsesItsOwnDirectory) {
  WriteConfigFile("");
  config::ReadConfig();
  // A chain of screens takes these keys in order, so one box more or less would shift the later
  // keys to the wrong screen. The last Down goes from the create line to NEW.
  Term().Script({"x",                    // no databases were found
                 "x",                    // directions
                 "New family", "Enter",  // description
                 "new", "Enter",         // name, upper-cased; paths filled in
                 "F10", "x", "Esc",      // saved
                 "Down", "Enter"});      // choose it from the list
  EXPECT_TRUE(screens::SelectDatabase());
  EXPECT_TRUE(ShownAtSomeKey("No databases were found."));
  EXPECT_TRUE(ShownAtSomeKey("To create a new database, type in a description"));
  EXPECT_TRUE(ShownAtSomeKey("Information saved.  Press any key."));
  config::DatabaseSettings s = config::ReadSettings("NEW");
  EXPECT_EQ(s.Description, "New family");
  EXPECT_EQ(s.DataPath, "\\NEW\\");
  EXPECT_EQ(s.PersonNotesPath, "\\NEW\\");
  EXPECT_EQ(s.FamilyNotesPath, "\\NEW\\");
  EXPECT_EQ(s.SettingsVersion, 115);
  EXPECT_EQ(s.Event1Name, "Baptism");
  EXPECT_EQ(s.Event2Name, "Christening");
  EXPECT_TRUE(fs::is_directory(Path("NEW")));
  EXPECT_EQ(fs::file_size(Path("NEW.SET")), 280u);
  EXPECT_EQ(ConfigOnDisk().CurrentDatabase, "NEW");
}

TEST_F(ScreensTest, NewDatabaseMayNotTakeAnExistingName) {
  MakeThreeDatabases();
  auto before = ReadBytes("MID.SET");
  // Leaving the name field with a name in use empties it; saving with one
  // (without leaving the field) is refused the same way.
  Term().Script({"x", "Enter", "MID", "Enter", "x", "MID", "F10", "x", "BETA", "F10", "x", "Esc"});
  // MID is refused twice, once after Enter and once after F10, and the x that follows closes the
  // box. BETA is saved by F10 straight from the name field, and the data path must still be filled
  // in.
  screens::EditedDatabase edited = screens::EditDatabaseInfo(true);
  EXPECT_TRUE(ShownAtSomeKey("The database name that you have chosen is already in use"));
  EXPECT_EQ(ReadBytes("MID.SET"), before);
  EXPECT_EQ(edited.Name, "BETA");
  EXPECT_EQ(edited.SavedName, "BETA");
  EXPECT_TRUE(fs::exists(Path("BETA.SET")));
  EXPECT_EQ(config::ReadSettings("BETA").DataPath, "\\BETA\\");
}

TEST_F(ScreensTest, RenamingTheCurrentDatabaseRenamesItsFileAndUpdatesConfig) {
  MakeThreeDatabases();
  Term().Script({"Down", "Alt-D", "OMEGA", "F10", "x", "Esc"});
  screens::EditedDatabase edited = screens::EditDatabaseInfo(false);
  EXPECT_EQ(edited.SavedName, "OMEGA");
  // A rename moves the settings instead of copying them, and the current name must follow on disk
  // and in memory, or it would point at a file that is gone.
  EXPECT_FALSE(fs::exists(Path("ALPHA.SET")));
  EXPECT_EQ(config::ReadSettings("OMEGA").Description, "about ALPHA");
  EXPECT_EQ(ConfigOnDisk().CurrentDatabase, "OMEGA");
  EXPECT_EQ(config::Configuration().Config.CurrentDatabase, "OMEGA");
}

TEST_F(ScreensTest, RenamingToANameInUseIsRefused) {
  MakeThreeDatabases();
  Term().Script({"Down", "Alt-D", "MID", "F10", "x", "Esc"});
  screens::EditedDatabase edited = screens::EditDatabaseInfo(false);
  EXPECT_TRUE(ShownAtSomeKey("You may not rename this database to"));
  EXPECT_TRUE(ShownAtSomeKey("MID because that name is being"));
  EXPECT_EQ(edited.Name, "ALPHA");
  EXPECT_EQ(config::ReadSettings("MID").Description, "about MID");
  EXPECT_TRUE(fs::exists(Path("ALPHA.SET")));
  EXPECT_EQ(ConfigOnDisk().CurrentDatabase, "ALPHA");
}

TEST_F(ScreensTest, EditingAnotherDatabaseFromTheListLeavesTheCurrentOne) {
  MakeThreeDatabases();
  // Alt-E on MID, rename it to MIDDLE and save; ESC leaves the list.
  Term().Script({"Down", "Down", "Alt-E", "Down", "Alt-D", "MIDDLE", "F10", "x", "Esc", "Esc"});
  // Leaving the list by Esc returns false even though a database was renamed on the way, because
  // none was chosen.
  EXPECT_FALSE(screens::SelectDatabase());
  EXPECT_TRUE(fs::exists(Path("MIDDLE.SET")));
  EXPECT_FALSE(fs::exists(Path("MID.SET")));
  EXPECT_EQ(ConfigOnDisk().CurrentDatabase, "ALPHA");
  EXPECT_EQ(config::Configuration().Settings.Description, "about ALPHA");
}

TEST_F(ScreensTest, DeletingAnotherDatabaseRemovesItsFilesAndNoteDirectories) {
  MakeThreeDatabases();
  WriteSettingsFile("OLD", "\\OLD\\", "old one", "\\OLDPN\\", "\\OLDFN\\");
  // Notes are grouped by hundreds: person 150 lies in P1, as 150 / 100 = 1. The file size gives
  // 251 records, less record 0 makes 250 persons, so P0 to P2 are cleared and P3 is not reached.
  // Three family records make two families, for which F0 is enough.
  WriteBytes("OLD/PERSON.DAT", std::vector<uint8_t>(251 * 696, 0));  // 250 persons
  WriteBytes("OLD/FAMILY.DAT", std::vector<uint8_t>(3 * 209, 0));
  WriteBytes("OLD/NAME.NDX", {1});
  WriteBytes("OLD/UPDATE.HST", {});
  WriteBytes("OLDPN/P0/P1.NOT", {'a'});
  WriteBytes("OLDPN/P1/P150.NOT", {'b'});
  WriteBytes("OLDPN/P2/P250.BAK", {'c'});
  WriteBytes("OLDPN/P3/P300.NOT", {'d'});  // beyond the persons counted: kept
  WriteBytes("OLDFN/F0/F2.NOT", {'e'});
  Term().Script({"O", "Del", "Y", "Esc"});
  EXPECT_FALSE(screens::SelectDatabase());
  EXPECT_TRUE(ShownAtSomeKey("You are about to delete this entire database."));
  EXPECT_TRUE(ShownAtSomeKey("OLD      - old one"));
  EXPECT_FALSE(fs::exists(Path("OLD.SET")));
  EXPECT_FALSE(fs::exists(Path("OLD")));
  // P2 held just a .BAK file, so its absence shows that backups are removed as well as notes.
  for (std::string sub : {"OLDPN/P0", "OLDPN/P1", "OLDPN/P2", "OLDFN/F0"})
    EXPECT_FALSE(fs::exists(Path(sub))) << sub;
  EXPECT_TRUE(fs::exists(Path("OLDPN/P3/P300.NOT")));
  EXPECT_TRUE(fs::exists(Path("ZED.SET")));
  EXPECT_EQ(ConfigOnDisk().CurrentDatabase, "ALPHA");
}

TEST_F(ScreensTest, TheCurrentDatabaseCannotBeDeleted) {
  MakeThreeDatabases();
  // The name changes in memory while the file is still ALPHA.SET, so the test for the active
  // database must ignore case.
  config::Configuration().Config.CurrentDatabase = "alpha";   // any spelling
  Term().Script({"Down", "Del", "x", "Home", "Del", "Esc"});  // Del on the create line: nothing
  EXPECT_FALSE(screens::SelectDatabase());
  EXPECT_TRUE(ShownAtSomeKey("Deletion Not Allowed"));
  EXPECT_TRUE(ShownAtSomeKey("You may not delete the active database."));
  EXPECT_TRUE(fs::exists(Path("ALPHA.SET")));
  EXPECT_TRUE(fs::is_directory(Path("ALPHA")));
}

TEST_F(ScreensTest, NotesInOneDirectoryAreRemovedWithTheirDirectory) {
  MakeThreeDatabases();
  // With this option the notes lie directly in PN and FN, without a P0 or F0 level. PERSON.DAT
  // holds record 0 alone, so the removal of P12 cannot depend on the number of persons.
  config::Configuration().Config.NotesInOneDirectory = 1;
  WriteSettingsFile("OLD", "\\OLD\\", "", "\\PN\\", "\\FN\\");
  WriteBytes("OLD/PERSON.DAT", std::vector<uint8_t>(696, 0));
  WriteBytes("PN/P12.NOT", {'a'});
  WriteBytes("PN/P12.BAK", {'a'});
  WriteBytes("FN/F3.NOT", {'b'});
  WriteBytes("FN/KEEP.TXT", {'c'});
  screens::DeleteDatabase("OLD");
  EXPECT_FALSE(fs::exists(Path("PN")));
  EXPECT_FALSE(fs::exists(Path("FN/F3.NOT")));
  EXPECT_TRUE(fs::exists(Path("FN/KEEP.TXT")));  // not a note file: directory stays
  EXPECT_FALSE(fs::exists(Path("OLD")));
}

TEST_F(ScreensTest, SelectCharacterShowsCharactersBesideTheField) {
  struct Case {
    std::vector<std::string> keys;
    std::optional<uint8_t> result;
  };
  // The choice starts on 128 and ends at 255. Down moves by one and a page by 16, so PgDn gives
  // 128 + 16 = 144; paging past either end stops on the last character there.
  for (const Case& c : std::vector<Case>{{{"Home", "Enter"}, 128},
                                         {{"End", "Enter"}, 255},
                                         {{"Down", "Down", "Enter"}, 130},
                                         {{"Up", "Enter"}, 128},
                                         {{"PgDn", "Enter"}, 144},
                                         {{"End", "PgDn", "Enter"}, 255},
                                         {{"PgDn", "PgUp", "PgUp", "Enter"}, 128},
                                         {{"Esc"}, std::nullopt}}) {
    ScriptKeys(c.keys);
    EXPECT_EQ(screens::SelectCharacter(8), c.result);
  }
  Term().Script({"Esc"});
  // The hook reads the grid while the picker waits for a key, because the box is gone once the
  // call returns. At takes column, then row: column 13 holds 128 on row 6 down to 143 on row 21,
  // one page of 16.
  tui::Keyboard().keyHook = [](uint8_t&) {
    const auto& grid = platform::TheDisplay().grid;
    EXPECT_EQ(grid.At(12, 6).ch, ' ');
    EXPECT_EQ(grid.At(13, 6).ch, 128);
    EXPECT_EQ(grid.At(13, 21).ch, 143);
    EXPECT_EQ(grid.At(13, 6).attr, 0x0F);  // the bar: White on Black
    EXPECT_EQ(grid.At(13, 7).attr, 0x70);  // Black on LightGray
  };
  screens::SelectCharacter(8);
  EXPECT_EQ(Row(21).find("Select Character"), std::string::npos);  // closed: gone
}

TEST_F(ScreensTest, ScrollListScrollsALongList) {
  std::vector<std::string> items;
  for (int i = 1; i <= 30; ++i) items.push_back("Item " + std::to_string(i));
  items[20] = "Special";
  struct Case {
    std::vector<std::string> keys;
    int item;
  };
  for (const Case& c : std::vector<Case>{{{"Enter"}, 1},
                                         {{"Up", "Enter"}, 1},  // a long list does not wrap
                                         {{"End", "Enter"}, 30},
                                         {{"PgDn", "Enter"}, 15},
                                         {{"PgDn", "PgDn", "PgDn", "Enter"}, 30},
                                         {{"End", "PgUp", "Enter"}, 16},
                                         {{"S", "Enter"}, 21},
                                         {{"S", "S", "Enter"}, 21},
                                         {{"I", "Enter"}, 2},
                                         {{"F10"}, 1}}) {
    ScriptKeys(c.keys);
    EXPECT_EQ(screens::ScrollList(items).item, c.item);
  }
  Term().Script({"End", "Esc"});
  screens::ScrollListResult r = screens::ScrollList(items);
  EXPECT_EQ(r.key, 27);
  const auto& grid = platform::TheDisplay().grid;
  // Frame from column 4, 6 wider than the items; 14 rows from row 7.
  EXPECT_EQ(grid.At(4 + 7 + 5, 7).ch, 24);   // items above
  EXPECT_NE(grid.At(4 + 7 + 5, 20).ch, 25);  // none below
  EXPECT_NE(Row(20).find("Item 30"), std::string::npos);
}

TEST_F(ScreensTest, KeyHandlerCanAskForARebuild) {
  std::vector<std::string> items = {"One", "Two"};
  int seen = 0;
  screens::ScrollListOptions options;
  // The key comes by reference, so the handler can replace it: turning x into 1 ends the list,
  // which returns that key with the item under the bar.
  options.ListKeyHandler = [&seen](uint8_t& key, int item) {
    seen = item;
    if (key == 'x') key = 1;
  };
  Term().Script({"Down", "x"});
  screens::ScrollListResult r = screens::ScrollList(items, options);
  EXPECT_EQ(r.key, 1);
  EXPECT_EQ(r.item, 2);
  EXPECT_EQ(seen, 2);
}

}  // namespace
