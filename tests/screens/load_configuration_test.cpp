/*
 * Takes LoadConfiguration through whole program starts, from CONFIG.DAT and the settings file to
 * open store files, then tests the parts around it: saving the configuration and counters, the
 * printer record, the disk space check and the path helpers. Files are prepared and answers queued
 * before the load is called, because it asks its questions while it runs. Trouble shows either as
 * a box that leads to a new choice or as an exception, a DOS error or ProgramExit.
 */
#include "screens/load_configuration.h"

#include <gtest/gtest.h>

#include "config/aux_files.h"
#include "config/config_state.h"
#include "platform/dos_error.h"
#include "program_dir.h"
#include "tests/support/thrown_dos_error.h"

namespace {

using test_support::ThrownDosError;

using screens_test::ProgramDirTest;
namespace fs = std::filesystem;

class LoadTest : public ProgramDirTest {
 protected:
  // CONFIG.DAT naming KSDATA and its settings with the three paths.
  void MakeDatabase(const std::string& data = "\\DATA\\", const std::string& personNotes = "",
                    const std::string& familyNotes = "") {
    // WriteSettingsFile turns an empty notes path into the data path. The data directory is not
    // made here, so a test that leaves it out meets the question whether to create it.
    WriteConfigFile("KSDATA");
    WriteSettingsFile("KSDATA", data, "Test data", personNotes, familyNotes);
  }
};

TEST_F(LoadTest, OpensTheDatabaseAndMakesTheAuxiliaryFiles) {
  MakeDatabase();
  fs::create_directory(Path("DATA"));
  WriteBytes("HOTKEY.DAT", {1, 2, 3});
  WriteBytes("DATA/UPDATE.HST", {'o', 'l', 'd'});
  screens::LoadConfiguration();

  const config::ConfigState& state = config::Configuration();
  EXPECT_EQ(state.Settings.Description, "Test data");
  EXPECT_EQ(fs::file_size(Path("DATA/PERSON.DAT")), 696u);
  EXPECT_EQ(fs::file_size(Path("DATA/FAMILY.DAT")), 209u);
  EXPECT_TRUE(store::IsStoreFileOpen(store::StoreFile::FirstName));
  EXPECT_EQ(ReadBytes("DATA/MACRO.DAT"), std::vector<uint8_t>(280, 0));
  EXPECT_EQ(ReadBytes("MARGINS.DAT"), std::vector<uint8_t>(100, 0));
  EXPECT_EQ(ReadBytes("HOTKEY.DAT"), (std::vector<uint8_t>{1, 2, 3}));  // an existing file stays
  EXPECT_EQ(fs::file_size(Path("DATA/UPDATE.HST")), 0u);
  EXPECT_EQ(state.KidsIndexFile, "\\DATA\\KIDS.NDX");
  // No PRINTER.DAT: no printer in memory, CONFIG.DAT as it was.
  EXPECT_EQ(state.Config.PrinterPort, 0);
  EXPECT_EQ(state.Config.PrinterDriver, 0);
  EXPECT_EQ(ConfigOnDisk().PrinterPort, 1);
  EXPECT_TRUE(ScreensAtKeys().empty());  // nothing was asked
}

TEST_F(LoadTest, MissingHotkeyFileGetsTwoZeroRecordsAndShortMacroFileIsRecreated) {
  MakeDatabase();
  fs::create_directory(Path("DATA"));
  // Ten bytes are fewer than the 280 of a full MACRO.DAT, so the file is made again and the nines
  // are lost. MARGINS.DAT has its full 100 bytes and is read; the 42 shows that its contents
  // reached the store.
  WriteBytes("DATA/MACRO.DAT", std::vector<uint8_t>(10, 9));
  std::vector<uint8_t> margins(100, 0);
  margins[0] = 42;
  WriteBytes("MARGINS.DAT", margins);
  screens::LoadConfiguration();
  EXPECT_EQ(ReadBytes("HOTKEY.DAT"), std::vector<uint8_t>(1530, 0));
  EXPECT_EQ(ReadBytes("DATA/MACRO.DAT"), std::vector<uint8_t>(280, 0));
  EXPECT_EQ(store::Store().marginsRecord[0], 42);
  EXPECT_TRUE(store::Store().marginsLoaded);
}

TEST_F(LoadTest, MissingSettingsFileLeadsThroughTheBoxToSelectADatabase) {
  WriteConfigFile("GONE");
  WriteSettingsFile("KSDATA", "\\DATA\\", "Test data");
  fs::create_directory(Path("DATA"));
  Term().Script({"x", "Down", "Enter"});
  screens::LoadConfiguration();
  EXPECT_TRUE(ShownAtSomeKey("database that was used was not found."));
  EXPECT_TRUE(ShownAtSomeKey("You must select a new database."));
  EXPECT_TRUE(ShownAtSomeKey("Select a Database"));
  EXPECT_EQ(ConfigOnDisk().CurrentDatabase, "KSDATA");
  EXPECT_EQ(config::Configuration().Settings.Description, "Test data");
  EXPECT_TRUE(fs::exists(Path("DATA/PERSON.DAT")));
}

TEST_F(LoadTest, MissingPathIsCreatedWhenTheUserAgrees) {
  MakeDatabase("\\DATA\\", "\\NOTES\\P\\");
  // Two answers are enough for three paths: the family notes path was left empty and so equals the
  // data path, which raises no second question.
  Term().Script({"Y", "Y"});
  screens::LoadConfiguration();
  EXPECT_TRUE(ShownAtSomeKey("The data files path, \"\\DATA\\\", does not exist."));
  EXPECT_TRUE(ShownAtSomeKey("Do you wish to create it?"));
  EXPECT_TRUE(ShownAtSomeKey("The person notes path, \"\\NOTES\\P\\\", does not exist."));
  EXPECT_TRUE(fs::is_directory(Path("DATA")));
  EXPECT_TRUE(fs::is_directory(Path("NOTES/P")));
}

TEST_F(LoadTest, DecliningOnePathLeadsToTheInvalidPathsBoxAndSelection) {
  MakeDatabase("\\DATA\\", "\\PN\\", "\\FN\\");
  fs::create_directory(Path("FN"));
  // Decline the data path, create the person notes path; the invalid-paths
  // box follows; any key but Y selects a database; the check runs again.
  Term().Script({"N", "Y", "x", "Down", "Enter", "Y"});
  screens::LoadConfiguration();
  EXPECT_TRUE(ShownAtSomeKey("database that was used contains in-"));
  EXPECT_TRUE(ShownAtSomeKey("database.  Correct settings? (Y/N)"));
  EXPECT_TRUE(fs::is_directory(Path("PN")));
  EXPECT_TRUE(fs::exists(Path("DATA/PERSON.DAT")));
  // No key is left over, so the second check asked about DATA alone: PN was created in the first
  // pass although DATA had been declined.
  EXPECT_EQ(Term().Pending(), 0u);
}

TEST_F(LoadTest, InvalidPathsCanBeCorrectedInTheEditScreen) {
  MakeDatabase("\\DATA\\", "\\NOTES\\", "\\NOTES\\");
  fs::create_directory(Path("NOTES"));
  // NOTES exists, so N answers the one question about DATA and Y opens the edit form, where two
  // Downs pass the description and the name. The path is typed without its closing backslash,
  // which saving adds.
  Term().Script({"N", "Y",                                // decline; correct the settings
                 "Down", "Down", "Alt-D", "\\D2", "F10",  // new data path, saved
                 "x", "Esc"});
  screens::LoadConfiguration();
  EXPECT_EQ(config::Configuration().Settings.DataPath, "\\D2\\");
  EXPECT_EQ(config::ReadSettings("KSDATA").DataPath, "\\D2\\");
  EXPECT_EQ(ConfigOnDisk().CurrentDatabase, "KSDATA");
  EXPECT_TRUE(fs::exists(Path("D2/PERSON.DAT")));
}

TEST_F(LoadTest, DriveRootAndFiftyCharacterPathsAreAccepted) {
  std::string longPath = "\\" + std::string(48, 'L') + "\\";  // fills the 50-character slot
  MakeDatabase("C:\\", longPath, longPath);
  Term().Script({"Y"});  // the drive root is not tested; the long path is created once
  screens::LoadConfiguration();
  EXPECT_TRUE(fs::is_directory(Path(std::string(48, 'L'))));
  EXPECT_TRUE(fs::exists(Path("PERSON.DAT")));
  EXPECT_FALSE(ShownAtSomeKey("The data files path"));
  EXPECT_EQ(Term().Pending(), 0u);
}

// One of PERSON.DAT and FAMILY.DAT missing: created when the other holds no
// record (the database is new), else the box and the end of the program,
// with nothing created or changed.
TEST_F(LoadTest, AHalfMissingDatabaseIsRefusedUnlessItIsNew) {
  struct Case {
    const char* present;
    size_t records;  // of the present file, record 0 included
    const char* missing;
    bool refused;
  };
  // The counts include record 0: 3 and 2 mean real records and a refusal, while 1 is record 0
  // alone and 0 is an empty file, and both pass as a new database.
  const Case cases[] = {
      {"PERSON.DAT", 3, "FAMILY.DAT", true},
      {"FAMILY.DAT", 2, "PERSON.DAT", true},
      {"FAMILY.DAT", 1, "PERSON.DAT", false},
      {"PERSON.DAT", 0, "FAMILY.DAT", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.missing) + " missing, " + c.present + " of " +
                 std::to_string(c.records) + " records");
    // A load that went on leaves store files open, so the store is reset before DATA is removed
    // for the next round.
    store::ResetStore();
    fs::remove_all(Path("DATA"));
    MakeDatabase();
    fs::create_directory(Path("DATA"));
    const size_t size = std::string_view(c.present) == "PERSON.DAT" ? 696 : 209;
    const std::vector<uint8_t> present(c.records * size, 7);
    WriteBytes(std::string("DATA/") + c.present, present);
    Term().Script({"x"});
    // The x is queued in accepted rounds too, where it must stay unused. The count is taken here
    // because a key left by an earlier round could make a fixed number wrong.
    const size_t keys = Term().Pending();

    if (c.refused) {
      // The end of the program arrives as a ProgramExit exception, caught by hand so that its exit
      // code can be compared.
      try {
        screens::LoadConfiguration();
        ADD_FAILURE() << "the load went on";
      } catch (const platform::ProgramExit& exit) {
        EXPECT_EQ(exit.Code(), screens::kExitDamagedDatabase);
      }
      EXPECT_TRUE(ShownAtSomeKey("The database is damaged:"));
      EXPECT_TRUE(ShownAtSomeKey(std::string(c.missing) + " is missing while " + c.present +
                                 " holds records."));
      EXPECT_FALSE(fs::exists(Path(std::string("DATA/") + c.missing)));
      // The refusal must come before the store is opened, so no index file may have been made
      // either.
      EXPECT_FALSE(fs::exists(Path("DATA/PNUM.NDX")));
      EXPECT_FALSE(store::IsStoreFileOpen(store::StoreFile::Person));
    } else {
      screens::LoadConfiguration();
      EXPECT_TRUE(fs::exists(Path(std::string("DATA/") + c.missing)));
      EXPECT_EQ(Term().Pending(), keys);  // nothing was asked
    }
    EXPECT_EQ(ReadBytes(std::string("DATA/") + c.present), present);
  }
}

TEST_F(LoadTest, BadConfigurationFilesEndWithTheirDosErrorNumber) {
  // The loads get one step further each time: no CONFIG.DAT, then one that is too short, then a
  // good one whose settings file is too short. 2 is the DOS number for a file not found.
  EXPECT_EQ(ThrownDosError(screens::LoadConfiguration), 2);  // no CONFIG.DAT
  WriteBytes("CONFIG.DAT", std::vector<uint8_t>(100, 0));
  EXPECT_EQ(ThrownDosError(screens::LoadConfiguration), 100);  // shorter than one record
  WriteConfigFile("KSDATA");
  WriteBytes("KSDATA.SET", std::vector<uint8_t>(50, 0));
  EXPECT_EQ(ThrownDosError(screens::LoadConfiguration), 100);
}

TEST_F(LoadTest, CountersOfTheOpenDatabaseAreSavedIntoItsSettingsFile) {
  MakeDatabase();
  fs::create_directory(Path("DATA"));
  std::vector<uint8_t> longer = ReadBytes("KSDATA.SET");
  longer.resize(300, 0xAB);  // bytes after record 0 stay
  WriteBytes("KSDATA.SET", longer);
  screens::LoadConfiguration();
  // The counters are changed in the store's copy, not in config::Configuration().Settings, so
  // WriteCurrentSettings has to carry them over into the record it writes, while the description
  // keeps its value.
  store::Store().settings.NeedsReindex = true;
  store::Store().settings.DeletedPersons = 4;
  config::WriteCurrentSettings();
  config::DatabaseSettings s = config::ReadSettings("KSDATA");
  EXPECT_EQ(s.NeedsReindex, 1);
  EXPECT_EQ(s.DeletedPersons, 4);
  EXPECT_EQ(s.Description, "Test data");
  auto bytes = ReadBytes("KSDATA.SET");
  ASSERT_EQ(bytes.size(), 300u);
  EXPECT_EQ(bytes[299], 0xAB);
}

TEST_F(LoadTest, WriteConfigKeepsBytesItDoesNotOwn) {
  std::vector<uint8_t> original(540);
  // The pattern (1, 8, 15 and so on) differs from one byte to the next, so a shifted or cleared
  // byte is noticed. Length bytes are then set by hand, since the pattern would give false
  // lengths: offset 3 would hold 22.
  for (size_t i = 0; i < original.size(); ++i) original[i] = static_cast<uint8_t>(i * 7 + 1);
  // Texts of one character; CurrentDatabase of three.
  for (size_t offset : {3, 52, 98, 131, 164, 197, 230, 249}) original[offset] = 1;
  for (size_t offset = 295; offset < 327; offset += 2) original[offset] = 1;
  original[331] = 3;
  original[329] = 114, original[330] = 0;
  WriteBytes("CONFIG.DAT", original);
  config::ReadConfig();
  config::Configuration().Config.CurrentDatabase = "NEWDB";
  config::WriteConfig();
  auto written = ReadBytes("CONFIG.DAT");
  ASSERT_EQ(written.size(), 540u);
  EXPECT_EQ(written[329], 115);
  EXPECT_EQ(written[331], 5);
  EXPECT_EQ(std::string(written.begin() + 332, written.begin() + 337), "NEWDB");
  // Bytes 329 to 336 hold what the write may touch: the number at 329, the length at 331 and five
  // letters from 332. From 337 on the old bytes must remain, not be cleared behind the new name.
  for (size_t i = 0; i < 540; ++i) {
    if (i < 329 || i > 336) {
      EXPECT_EQ(written[i], original[i]) << "byte " << i;
    }
  }
}

TEST_F(LoadTest, PrinterDriverRecordIsReadOrReset) {
  std::vector<uint8_t> printer(3 * 982, 0);
  // Records are counted from 0, so driver 2 starts at 2 * 982 = 1964, where the 77 is put. Driver
  // 5 would start at 4910, past the end of the file at 2946.
  printer[982 * 2] = 77;
  WriteBytes("PRINTER.DAT", printer);
  struct Case {
    uint8_t driver;
    uint8_t expectedDriver;
    uint8_t firstByte;
  };
  for (const Case& c : std::vector<Case>{{2, 2, 77}, {5, 0, 0}}) {
    WriteConfigFile("KSDATA");
    config::ReadConfig();
    // The driver is set in memory alone, so CONFIG.DAT still says 1. It keeps the 1 when the
    // record is found and gets 0 when the driver is reset, which shows whether the load wrote to
    // disk.
    config::Configuration().Config.PrinterDriver = c.driver;
    config::LoadPrinterDriver();
    EXPECT_EQ(config::Configuration().Config.PrinterDriver, c.expectedDriver);
    EXPECT_EQ(config::Configuration().PrinterDriverRecord[0], c.firstByte);
    // A driver beyond the end of PRINTER.DAT is reset in CONFIG.DAT too.
    EXPECT_EQ(ConfigOnDisk().PrinterDriver, c.driver == 5 ? 0 : 1);
  }
}

TEST_F(LoadTest, LowDiskSpaceWarnsBelowFourHundredThousandBytes) {
  struct Case {
    int64_t free;
    bool warns;
    std::string shown;
  };
  // Exactly 400000 is enough and 399999 is not. A result of -1 counts as too little and is shown
  // unchanged; 5 << 30 does not fit in 32 bits, so the count must stay 64 bits wide.
  for (const Case& c : std::vector<Case>{{400000, false, ""},
                                         {399999, true, "temp drive has 399999 bytes free."},
                                         {-1, true, "temp drive has -1 bytes free."},
                                         {int64_t{5} << 30, false, ""}}) {
    screens::SetFreeSpaceProbeForTesting([&c](std::string_view) { return c.free; });
    if (c.warns) Term().Script({"x"});
    // Recorded screens pile up over the rounds, so the new ones are counted by difference.
    size_t before = ScreensAtKeys().size();
    screens::CheckDiskSpace();
    EXPECT_EQ(ScreensAtKeys().size() - before, c.warns ? 1u : 0u) << c.free;
    if (c.warns) {
      EXPECT_NE(ScreensAtKeys().back().find(c.shown), std::string::npos);
      EXPECT_NE(ScreensAtKeys().back().find("needs at least 400000 bytes of free"),
                std::string::npos);
    }
  }
}

TEST_F(LoadTest, WorkDriveComesFromTheWorkPath) {
  struct Case {
    std::string work;
    char drive;
  };
  // A letter names a drive when a colon follows it: d: gives D, while a bare A, an empty path and
  // a path without a drive fall back to the current one.
  for (const Case& c : std::vector<Case>{{"A", platform::CurrentDrive()},
                                         {"d:\\tmp", 'D'},
                                         {"", platform::CurrentDrive()},
                                         {"\\TMP\\", platform::CurrentDrive()}}) {
    config::Configuration().Config.WorkPath = c.work;
    EXPECT_EQ(screens::WorkDrive(), c.drive) << c.work;
  }
  std::string asked;
  // The answer is above 400000, so no box appears and the test needs no key.
  screens::SetFreeSpaceProbeForTesting([&asked](std::string_view root) {
    asked = root;
    return 1000000;
  });
  config::Configuration().Config.WorkPath = "d:\\tmp";
  screens::CheckDiskSpace();
  EXPECT_EQ(asked, "D:\\");
}

TEST_F(LoadTest, DirectoriesAreCreatedLevelByLevel) {
  screens::CreateDirectoryPath("\\A\\B\\C");
  EXPECT_TRUE(fs::is_directory(Path("A/B/C")));
  screens::CreateDirectoryPath("REL\\SUB\\");
  EXPECT_TRUE(fs::is_directory(Path("REL/SUB")));

  std::string path = "\\E\\F";
  // EnsureDirectory changes its argument, adding the closing backslash while the text stays within
  // 50 characters. At 50 it is left off but the directory is still created, and a root that
  // already ends in a backslash is unchanged.
  screens::EnsureDirectory(path);
  EXPECT_EQ(path, "\\E\\F\\");
  EXPECT_TRUE(fs::is_directory(Path("E/F")));

  std::string full = "\\" + std::string(49, 'G');  // 50 characters: no room for "\"
  screens::EnsureDirectory(full);
  EXPECT_EQ(full.size(), 50u);
  EXPECT_TRUE(fs::is_directory(Path(std::string(49, 'G'))));

  std::string root = "C:\\";
  screens::EnsureDirectory(root);
  EXPECT_EQ(root, "C:\\");
  EXPECT_TRUE(screens::PathExists(""));
  EXPECT_FALSE(screens::PathExists("\\NOWHERE\\"));
}

}  // namespace
