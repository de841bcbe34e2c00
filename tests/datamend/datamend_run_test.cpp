/*
 * Runs the repair program from its first question to its exit code and checks what it shows and
 * what it leaves on disk. A test writes CONFIG.DAT, a settings file or data files as it needs
 * them, scripts the keys and starts RunDatamend in process on the headless terminal. The run
 * either returns or stops where the script is empty; the checks then read the screen grid and the
 * files. The batch tests start the built program through a shell instead and look at its output
 * and exit code. Files last from one run to the next within a test, so the order of runs matters.
 */
#include "datamend/datamend_run.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "datamend/command_line.h"
#include "datamend_fixture.h"
#include "platform/dos_error.h"
#include "platform/file_faults.h"
#include "tests/support/shell_command.h"

namespace datamend_test {
namespace {

using datamend::DatamendOptions;

// ScreenWhenKeysRunOut suits a run that should stop at a key wait, RunWithKeys one that should end
// by itself. Each fails the test on the other outcome, so the choice of helper already states
// where the run must be.
class DatamendRunTest : public DatamendTest {
 protected:
  // Runs the program until it has used up the keys; returns the screen at
  // the key wait that found the script empty.
  std::string ScreenWhenKeysRunOut(std::initializer_list<std::string_view> keys,
                                   const DatamendOptions& options = {}) {
    Term().Script(keys);
    try {
      datamend::RunDatamend(options);
    } catch (const platform::ScriptExhausted& e) {
      // The exception carries the screen text of that wait. The grid keeps its cells as well, so a
      // test may go on to Row, ReadText or ReadCell after this returns.
      return e.what();
    }
    // Reached only when RunDatamend returned by itself. The failure does not stop the test, and
    // the empty string makes later searches for text fail too.
    ADD_FAILURE() << "the program ended without waiting for another key";
    return {};
  }
  // With too few keys ScriptExhausted leaves this function uncaught and fails the test; with too
  // many, the Pending check reports the rest.
  int RunWithKeys(std::initializer_list<std::string_view> keys,
                  const DatamendOptions& options = {}) {
    Term().Script(keys);
    const int code = datamend::RunDatamend(options);
    EXPECT_EQ(Term().Pending(), 0u) << "keys left over";
    return code;
  }
  static bool Shows(const std::string& screen, std::string_view text) {
    return screen.find(text) != std::string::npos;
  }
  // Thirty persons and two families, of which family 1 joins persons 1 and 2 with children 3 and 4
  // and family 2 stays empty. The settings file gets the given name, but the data files go to DATA
  // whatever the name is.
  void WriteSoundDatabase(const std::string& name) {
    Database db(30, 2);
    db.Marry(1, 1, 2, {3, 4});
    // The one bad link: father 99, while the last person is 30. A repair sets it to 0, so this
    // field, or the bytes of PERSON.DAT, tells whether the passes ran.
    db.Person(12).FatherRecord = 99;
    WriteDatabase(db);
    WriteSettingsFile(name);
  }
  size_t FileSize(const std::string& relative) const { return ReadBytes(relative).size(); }
};

TEST_F(DatamendRunTest, WarningAndContinueQuestionAtTheLogPosition) {
  // An empty script stops the run at its first key wait, the Continue question.
  const std::string screen = ScreenWhenKeysRunOut({});
  EXPECT_TRUE(Shows(Row(2), "Datamend for Kinstead v1.15"));
  // Both columns count: 3 to 67 are the 65 characters of this line. The row comes last.
  EXPECT_EQ(tui::ReadText(3, 67, 7),
            "This is a data file correction utility for the Kinstead genealogy");
  EXPECT_TRUE(Shows(Row(11), "BACK UP YOUR DATA before running this!"));
  // The question sits on the log's next line, column 3, with "N" preset.
  EXPECT_EQ(tui::ReadText(3, 13, 13), "Continue? N");
  EXPECT_EQ(tui::ReadCell(3, 7).attr, tui::MakeAttr(tui::LightGray, tui::Blue));
  EXPECT_TRUE(Shows(screen, "Continue? N"));
}

TEST_F(DatamendRunTest, EnterOnContinueKeepsNoAndEnds) {
  EXPECT_EQ(RunWithKeys({"Enter"}), 0);
  // A run that goes on creates this file when it is absent, so its absence shows that the run
  // ended at the question.
  EXPECT_FALSE(Exists("CONFIG.DAT"));
  // The exit routine clears rows 24 and 25 to light grey on black.
  for (int column = 1; column <= 80; ++column) {
    EXPECT_EQ(tui::ReadCell(column, 24), (platform::Cell{' ', 7}));
    EXPECT_EQ(tui::ReadCell(column, 25), (platform::Cell{' ', 7}));
  }
  EXPECT_EQ(tui::GetCursor().column, 1);
  EXPECT_EQ(tui::GetCursor().row, 24);
}

TEST_F(DatamendRunTest, EscOnContinueEnds) {
  EXPECT_EQ(RunWithKeys({"Esc"}), 0);
  EXPECT_FALSE(Exists("CONFIG.DAT"));
}

TEST_F(DatamendRunTest, MissingConfigFileIsCreatedWithoutAQuestion) {
  // The single key answers the question without Enter; the run then stops at the database name,
  // past the check of CONFIG.DAT.
  const std::string screen = ScreenWhenKeysRunOut({"Y"});
  EXPECT_TRUE(Shows(screen, "ERROR! - The configuration file (CONFIG.DAT) is missing!"));
  EXPECT_TRUE(Shows(screen, "Configuration file (CONFIG.DAT) created."));
  EXPECT_TRUE(
      Shows(screen, "Enter the name of the database that you wish to process. (ESC=Abort)"));
  // "ERROR!" blinks in the error attribute.
  const int row = 14;  // after the question and its empty line
  ASSERT_TRUE(Shows(Row(row), "ERROR!"));
  // Adding 128 sets the blink bit. Column 3 is the "E" of "ERROR!"; column 10 is the dash after
  // it, in the same colours but steady.
  EXPECT_EQ(tui::ReadCell(3, row).attr, tui::MakeAttr(tui::LightRed, tui::Blue) | 128);
  EXPECT_EQ(tui::ReadCell(10, row).attr, tui::MakeAttr(tui::LightRed, tui::Blue));

  const Bytes config = ReadBytes("CONFIG.DAT");
  ASSERT_EQ(config.size(), 540u);
  EXPECT_EQ(config, [] {
    auto b = config::PackConfig(config::DefaultConfigRecord());
    return Bytes(b.begin(), b.end());
  }());
}

TEST_F(DatamendRunTest, WrongSizedConfigFileAnsweredYesIsRecreated) {
  // One byte below and one above the right size of 540, so that neither a short nor a long file is
  // accepted.
  for (size_t size : {539u, 541u}) {
    SCOPED_TRACE(size);
    WriteConfigFile("OLD");
    Bytes bytes = ReadBytes("CONFIG.DAT");
    bytes.resize(size, 0);
    WriteBytes("CONFIG.DAT", bytes);

    // This run stops at the question unanswered, so the file still has its wrong size when the
    // next run starts.
    const std::string atQuestion = ScreenWhenKeysRunOut({"Y"});
    EXPECT_TRUE(
        Shows(atQuestion, "ERROR! - The size of the configuration file (CONFIG.DAT) is wrong!"));
    EXPECT_TRUE(Shows(atQuestion, "Do you want to re-create the configuration file? Y"));

    const std::string atName = ScreenWhenKeysRunOut({"Y", "Y"});
    EXPECT_TRUE(Shows(atName, "Configuration file (CONFIG.DAT) created."));
    EXPECT_FALSE(Shows(atName, "file? Y"));  // the log line replaced the question's row
    EXPECT_EQ(FileSize("CONFIG.DAT"), 540u);
    // The old file named OLD, but the new one is built from the default record and takes nothing
    // over from it.
    EXPECT_EQ(config::Configuration().Config.CurrentDatabase, "");
    // The database field starts empty: eight fill characters.
    const int row = tui::GetCursor().row;
    EXPECT_EQ(tui::ReadText(3, 10, row), std::string(8, '\xFA'));
  }
}

TEST_F(DatamendRunTest, WrongSizedConfigFileAnsweredNoEndsAndStaysAsItIs) {
  WriteConfigFile("OLD");
  Bytes bytes = ReadBytes("CONFIG.DAT");
  bytes.push_back(1);
  WriteBytes("CONFIG.DAT", bytes);
  EXPECT_EQ(RunWithKeys({"Y", "N"}), 0);
  EXPECT_EQ(ReadBytes("CONFIG.DAT"), bytes);
}

TEST_F(DatamendRunTest, TypedNameIsUpperCasedAndAMissingSettingsFileAsksAgain) {
  WriteConfigFile("");
  // Only OTHER.SET exists, so FAMILY has no settings file, while DATA does hold a person that a
  // repair would change. Unchanged bytes below therefore mean that no pass ran.
  WriteSoundDatabase("OTHER");
  const Bytes personsBefore = ReadBytes(DataFile("PERSON.DAT"));

  const std::string screen = ScreenWhenKeysRunOut({"Y", "family", "Enter"});

  EXPECT_TRUE(Shows(screen, "FAMILY"));
  EXPECT_TRUE(Shows(screen, "ERROR! - Database settings file, FAMILY.SET not found!"));
  // Asked again, the field holding the name typed before; nothing repaired.
  const int row = tui::GetCursor().row;
  // The cursor waits in the name field, so its row locates the field wherever the log has got to;
  // the prompt is one row above.
  EXPECT_EQ(tui::ReadText(3, 8, row), "FAMILY");
  EXPECT_TRUE(Shows(Row(row - 1), "Enter the name of the database"));
  EXPECT_EQ(ReadBytes(DataFile("PERSON.DAT")), personsBefore);
  // A name without a settings file is not stored as the current database.
  EXPECT_EQ(config::UnpackConfig(ReadBytes("CONFIG.DAT")).CurrentDatabase, "");

  EXPECT_EQ(RunWithKeys({"Y", "family", "Enter", "Esc"}), 0);
  EXPECT_EQ(ReadBytes(DataFile("PERSON.DAT")), personsBefore);
}

TEST_F(DatamendRunTest, SettingsFileOfTheWrongSizeIsNotUsed) {
  WriteConfigFile("TEST");
  WriteSoundDatabase("TEST");
  Bytes settings = ReadBytes("TEST.SET");
  // The file is there but too short, which gives "cannot be read" instead of "not found". Enter
  // below accepts TEST, the name that CONFIG.DAT offers.
  settings.resize(100);
  WriteBytes("TEST.SET", settings);
  const Bytes personsBefore = ReadBytes(DataFile("PERSON.DAT"));

  const std::string screen = ScreenWhenKeysRunOut({"Y", "Enter"});

  EXPECT_TRUE(Shows(screen, "ERROR! - Database settings file, TEST.SET cannot be read!"));
  EXPECT_EQ(ReadBytes(DataFile("PERSON.DAT")), personsBefore);
  EXPECT_EQ(ReadBytes("TEST.SET"), settings);
}

TEST_F(DatamendRunTest, WholeRunRepairsLogsAndWaitsForAKey) {
  WriteConfigFile("TEST");
  WriteSoundDatabase("TEST");
  Bytes config = ReadBytes("CONFIG.DAT");
  // Changing a byte in place keeps the size at 540, so the run does not ask to re-create the file.
  config[329] = 99;  // an old version number, rewritten as 115
  WriteBytes("CONFIG.DAT", config);

  // No key is left for the final wait, so the run stops there with its log still on the screen and
  // its repairs already on disk.
  const std::string screen = ScreenWhenKeysRunOut({"Y", "Enter"});

  // The log scrolled: its last lines are at the bottom of the window.
  EXPECT_EQ(tui::ReadText(3, 45, 21), "Done!  You should reindex the database now.");
  EXPECT_EQ(tui::ReadText(3, 36, 20), "Re-checking PERSON.DAT record #30 ");
  // Record 15 on row 5 and record 30 on row 20 fit one line per record: 15 rows apart, 15 numbers
  // apart.
  EXPECT_EQ(tui::ReadText(3, 35, 5), "Re-checking PERSON.DAT record #15");
  EXPECT_EQ(tui::ReadText(3, 78, 22), std::string(76, ' '));
  EXPECT_EQ(tui::ReadText(4, 17, 24), "Press any key.");
  EXPECT_TRUE(Shows(screen, "Press any key."));
  EXPECT_EQ(tui::ReadCell(4, 24).attr,
            tui::MakeAttr(config::Palette().FooterBarFg, config::Palette().FooterBarBg));
  EXPECT_EQ(PersonsOnDisk().at(12).FatherRecord, 0);
  // WriteSettingsFile stored 7 here. No person of this database is marked deleted, so the run must
  // bring the count to 0.
  EXPECT_EQ(SettingsOnDisk("TEST").DeletedPersons, 0);
  EXPECT_EQ(config::UnpackConfig(ReadBytes("CONFIG.DAT")).ConfigVersion, 115);

  EXPECT_EQ(RunWithKeys({"Y", "Enter", "Enter"}), 0);
}

// The refusals name their cause on the screen and again on standard output
// once the screen is gone; nothing is written.
TEST_F(DatamendRunTest, RefusedDatabaseEndsWithItsCauseOnTheScreenAndAfterIt) {
  struct Case {
    const char* name;
    int fault;  // errno of opens of PERSON.DAT but for reading (0: FAMILY.DAT removed)
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"family file missing",
       0,
       {"The database is damaged!", "FAMILY.DAT is missing while PERSON.DAT holds records.",
        "Nothing was changed.  Restore the missing file from a backup."}},
      {"person file write-protected",
       EROFS,
       {"Unable to open files!", "PERSON.DAT cannot be opened for reading and writing:",
        "CRITICAL ERROR: Disk is write-protected (DOS error 150)."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from fresh data files, since the first one removes FAMILY.DAT.
    fs::remove_all(Path("DATA"));
    WriteConfigFile("TEST");
    WriteSoundDatabase("TEST");
    if (c.fault == 0) fs::remove(Path(DataFile("FAMILY.DAT")));
    const Bytes personsBefore = ReadBytes(DataFile("PERSON.DAT"));
    // The hook below compares whole host paths, so links in the path are resolved first. This
    // needs the file to exist, as PERSON.DAT does in both cases.
    const std::string person = fs::canonical(Path(DataFile("PERSON.DAT"))).string();
    // The faults last to the end of this pass of the loop. Returning 0 lets a call through, so the
    // first case runs without a fault and the second can still open PERSON.DAT for reading.
    const platform::FileFaultScope faults([&](const platform::FileCall& call) {
      return call.kind == platform::FileCallKind::Open && call.hostPath == person &&
                     call.mode != platform::OpenMode::Read
                 ? c.fault
                 : 0;
    });

    // A refusal ends with code 0 here and waits for no further key; only batch mode reports it by
    // a code of its own.
    EXPECT_EQ(RunWithKeys({"Y", "Enter"}), 0);

    EXPECT_EQ(datamend::Datamend().closingLines, c.lines);
    for (const std::string& line : c.lines) EXPECT_TRUE(Shows(Screen(), line)) << line;
    EXPECT_FALSE(Shows(Screen(), "Checking PERSON.DAT"));
    EXPECT_EQ(ReadBytes(DataFile("PERSON.DAT")), personsBefore);
  }
}

TEST_F(DatamendRunTest, UnreadableConfigFileEndsThroughTheRuntimeError) {
  fs::create_directory(Path("CONFIG.DAT"));  // exists as a name, cannot be read
  Term().Script({"Y"});
  EXPECT_THROW(datamend::RunDatamend({}), platform::DosError);
}

TEST_F(DatamendRunTest, MonoOnlyAsTheFirstParameter) {
  struct Case {
    std::vector<std::string> arguments;
    bool mono;
  };
  // As a second parameter MONO has no effect, but it does not turn the command line into a usage
  // error either.
  const Case cases[] = {{{"mono"}, true}, {{"MONO"}, true}, {{"x", "MONO"}, false}, {{}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? std::string("none") : c.arguments[0]);
    const datamend::CommandLine line = datamend::ParseCommandLine(c.arguments);
    ASSERT_EQ(line.action, datamend::CommandAction::Run);
    ScreenWhenKeysRunOut({}, line.options);
    EXPECT_EQ(tui::Screen().monoForced, c.mono);
    const uint8_t normal = c.mono ? tui::MakeAttr(7, 0) : tui::MakeAttr(7, 1);
    EXPECT_EQ(tui::ReadCell(3, 7).attr, normal);
  }
}

TEST_F(DatamendRunTest, CommandLineOptions) {
  EXPECT_EQ(datamend::ParseCommandLine({"--help"}).action, datamend::CommandAction::Help);
  EXPECT_EQ(datamend::ParseCommandLine({"--yes"}).action, datamend::CommandAction::Usage);
  EXPECT_EQ(datamend::ParseCommandLine({"--frobnicate"}).action, datamend::CommandAction::Usage);
  // The name stays as typed at this stage; the upper-casing comes later, in the run.
  const datamend::CommandLine yes = datamend::ParseCommandLine({"--yes", "family"});
  EXPECT_TRUE(yes.options.batch);
  EXPECT_EQ(yes.options.database, "family");
}

// ---- The built program in batch mode ----

test_support::ShellResult RunProgram(const std::string& arguments) {
  // The command changes no directory, so the test's working directory must be the temporary one
  // with CONFIG.DAT and the settings files. Error output is joined to the normal output.
  return test_support::RunShell(std::string(KS_BINARY_DIR) + "/datamend " + arguments + " 2>&1");
}

TEST_F(DatamendRunTest, BatchModeRepairsWithoutQuestions) {
  WriteConfigFile("OLD");
  Bytes config = ReadBytes("CONFIG.DAT");
  config.resize(539);  // re-created without asking
  WriteBytes("CONFIG.DAT", config);
  WriteSoundDatabase("TEST");

  const test_support::ShellResult run = RunProgram("--yes test");

  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_TRUE(Shows(run.output, "Continue? Y\n"));
  EXPECT_TRUE(
      Shows(run.output, "ERROR! - The size of the configuration file (CONFIG.DAT) is wrong!\n"));
  EXPECT_TRUE(Shows(run.output, "Configuration file (CONFIG.DAT) created.\n"));
  EXPECT_TRUE(Shows(run.output, "Checking PERSON.DAT record #30\n"));
  EXPECT_TRUE(Shows(run.output, "Done!  You should reindex the database now.\n"));
  EXPECT_EQ(PersonsOnDisk().at(12).FatherRecord, 0);
  // Neither OLD nor the empty name of the re-created file remains: the database given on the
  // command line is stored, in upper case.
  EXPECT_EQ(config::UnpackConfig(ReadBytes("CONFIG.DAT")).CurrentDatabase, "TEST");
}

TEST_F(DatamendRunTest, BatchModeFailuresHaveTheirExitCodes) {
  WriteConfigFile("");
  const test_support::ShellResult missing = RunProgram("--yes NOSUCH");
  EXPECT_EQ(missing.code, datamend::kExitSettingsNotFound);
  EXPECT_TRUE(Shows(missing.output, "ERROR! - Database settings file, NOSUCH.SET not found!"));

  WriteSettingsFile("EMPTY");  // its data directory holds no files
  // With both data files absent the run reports that it cannot open them, not that the database is
  // damaged.
  fs::create_directories(Path("DATA"));
  const test_support::ShellResult unable = RunProgram("--yes EMPTY");
  EXPECT_EQ(unable.code, datamend::kExitUnableToOpen);
  EXPECT_TRUE(Shows(unable.output, "Unable to open files!"));
  EXPECT_FALSE(Exists(DataFile("PERSON.DAT")));

  Database halfMissing(3, 1);  // its PERSON.DAT goes, FAMILY.DAT holds a family
  WriteDatabase(halfMissing);
  WriteSettingsFile("HALF");
  fs::remove(Path(DataFile("PERSON.DAT")));
  const test_support::ShellResult damaged = RunProgram("--yes HALF");
  // Damage shares its exit code with files that cannot be opened; the message tells them apart.
  EXPECT_EQ(damaged.code, datamend::kExitUnableToOpen);
  EXPECT_TRUE(Shows(damaged.output,
                    "The database is damaged!\nPERSON.DAT is missing while FAMILY.DAT holds "
                    "records.\n"));
  EXPECT_FALSE(Exists(DataFile("PERSON.DAT")));

  Database withCensus(3, 0);
  store::SetFlag(withCensus.Person(2).PersonFlags, 3, true);
  WriteDatabase(withCensus);
  // A directory under this name exists but cannot be opened as a file. Person 2 carries flag 3, so
  // the run has a reason to look at census records.
  fs::create_directory(Path(DataFile("CENS.DAT")));
  WriteSettingsFile("CENSUS");
  const test_support::ShellResult unreadable = RunProgram("--yes CENSUS");
  // The run still goes through to "Done!"; the exit code is what tells a caller that a file was
  // left out.
  EXPECT_EQ(unreadable.code, datamend::kExitFilesUnreadable);
  EXPECT_TRUE(Shows(unreadable.output, "ERROR! - CENS.DAT cannot be opened: "));
  EXPECT_TRUE(Shows(unreadable.output, "Done!  You should reindex the database now.\n"));
  // The flag stays, because a file that cannot be opened does not show that person 2 has no record
  // in it.
  EXPECT_TRUE(store::TestFlag(PersonsOnDisk().at(2).PersonFlags, 3));

  const test_support::ShellResult help = RunProgram("--help");
  EXPECT_EQ(help.code, 0);
  EXPECT_TRUE(Shows(help.output, "Usage: datamend"));
}

}  // namespace
}  // namespace datamend_test
