// The export run: the file-name rules and prompt, the whole-database export
// through the screens, the command-line export and its failures.
#include "ksged/export_run.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "export_test_fixture.h"
#include "gmock/gmock.h"
#include "ksged/ksged_program.h"
#include "platform/dos_error.h"
#include "platform/file_faults.h"
#include "screens/screen_frame.h"
#include "tests/support/thrown_dos_error.h"
#include "tools/database_generator.h"

namespace gedcom_test {
namespace {

using ksged::FileNameCheck;

class ExportRunTest : public GedcomDirTest {
 protected:
  // Two persons, one deleted between them, and a couple; a deleted family.
  void BuildSmallDatabase() {
    store::PersonRecord john = NewPerson(1);
    john.FirstName = "John";
    john.Surname = "Smith";
    john.Sex = "M";
    john.BirthDate = "05JAN1900";
    john.Spouses[0].SpouseFamily = 1;
    john.Spouses[0].SpouseRecord = 3;
    john.SpouseCount = 1;
    Put(john);
    store::PersonRecord gone = NewPerson(2);
    gone.FirstName = "Gone";
    gone.Deleted = 1;
    Put(gone);
    store::PersonRecord mary = NewPerson(3);
    mary.FirstName = "Mary";
    mary.Sex = "F";
    mary.Spouses[0].SpouseFamily = 1;
    mary.Spouses[0].SpouseRecord = 1;
    mary.SpouseCount = 1;
    Put(mary);
    store::FamilyRecord f;
    f.RecordNumber = 1;
    f.HusbandRecord = 1;
    f.WifeRecord = 3;
    f.MarriageDate = "Y";
    Put(f);
    store::FamilyRecord deleted;
    deleted.RecordNumber = 2;
    deleted.Deleted = 1;
    Put(deleted);
  }

  const Lines kSmallDatabaseRecords = {"0 @I1@ INDI",
                                       "1 NAME John  /Smith/",
                                       "1 SEX M",
                                       "1 BIRT",
                                       "2 DATE  5 JAN 1900",
                                       "2 DATA KINSTEAD DATE CODE: ",
                                       "2 DATA KINSTEAD PLACE CODES:     ",
                                       "1 FAMS @F1@",
                                       "0 @I3@ INDI",
                                       "1 NAME Mary  //",
                                       "1 SEX F",
                                       "1 FAMS @F1@",
                                       "0 @F1@ FAM",
                                       "1 HUSB @I1@",
                                       "1 WIFE @I3@",
                                       "1 MARR",
                                       "1 DIV N",
                                       "0 TRLR"};

  Lines HeaderLines(const std::string& file) {
    return {"0 HEAD",       "1 SOUR Kinstead", "2 VERS 1.15",      "1 DEST PAF",
            "1 CHAR IBMPC", "1 FILE " + file,  "1 DATE 5 Mar 1996"};
  }
};

TEST_F(ExportRunTest, FileNameRules) {
  WriteHostFile("OLD.GED", "x");
  WriteHostFile("NOTE", "x");
  fs::create_directory(Path("SUB.DIR"));
  fs::create_directory(Path("X.GED"));
  fs::create_directories(Path("NOTES/P0"));
  WriteHostFile("KSGED.DAT", "options");
  WriteHostFile("RO.GED", "keep");
  fs::permissions(Path("RO.GED"), fs::perms::owner_read);
  struct Case {
    std::string typed;
    FileNameCheck check;
    std::string name;
  };
  const std::vector<Case> cases = {
      {"SMITH", FileNameCheck::Accept, "SMITH.GED"},
      {"SMITH.TXT", FileNameCheck::Accept, "SMITH.TXT"},
      {".GED", FileNameCheck::Empty, ""},
      {"", FileNameCheck::Empty, ""},
      {"OLD.GED", FileNameCheck::ExistingFile, "OLD.GED"},
      {"old", FileNameCheck::ExistingFile, "old.GED"},
      {"NOTE", FileNameCheck::Accept, "NOTE.GED"},
      {"SUB.DIR", FileNameCheck::Directory, "SUB.DIR"},
      {"DATA", FileNameCheck::Accept, "DATA.GED"},
      {"X", FileNameCheck::Directory, "X.GED"},
      {std::string(48, 'A'), FileNameCheck::Accept, std::string(48, 'A') + ".G"},
      // Only a "." in the last part of the name keeps the extension away.
      {".\\FAM", FileNameCheck::Accept, ".\\FAM.GED"},
      {"SUB.DIR\\FAM", FileNameCheck::Accept, "SUB.DIR\\FAM.GED"},
      {"SUB.DIR\\..\\FAM", FileNameCheck::Accept, "SUB.DIR\\..\\FAM.GED"},
      {"SUB.DIR\\", FileNameCheck::Directory, "SUB.DIR\\"},
      // A path that does not exist, ".." above the drive root, a wildcard.
      {"NOSUCH\\X", FileNameCheck::MissingPath, "NOSUCH\\X.GED"},
      {"..\\..\\ESC", FileNameCheck::MissingPath, "..\\..\\ESC.GED"},
      {"Q:X", FileNameCheck::MissingPath, "Q:X.GED"},
      {"*.GED", FileNameCheck::MissingPath, "*.GED"},
      {"RO", FileNameCheck::ReadOnly, "RO.GED"},
      // The database's files and the program files, however they are named.
      {"DATA\\PERSON.DAT", FileNameCheck::Protected, "DATA\\PERSON.DAT"},
      {"data\\person.dat", FileNameCheck::Protected, "data\\person.dat"},
      {"SUB.DIR\\..\\DATA\\FAMILY.DAT", FileNameCheck::Protected, "SUB.DIR\\..\\DATA\\FAMILY.DAT"},
      {"DATA\\EVENT1.DAT", FileNameCheck::Protected, "DATA\\EVENT1.DAT"},  // not made yet
      {"DATA\\KIDS.NDX", FileNameCheck::Protected, "DATA\\KIDS.NDX"},
      {"DATA\\UPDATE.HST", FileNameCheck::Protected, "DATA\\UPDATE.HST"},
      {"ksged.dat", FileNameCheck::Protected, "ksged.dat"},
      {"C:\\CONFIG.DAT", FileNameCheck::Protected, "C:\\CONFIG.DAT"},
      {"OTHER.SET", FileNameCheck::Protected, "OTHER.SET"},
      {"NOTES\\P0\\P5.NOT", FileNameCheck::Protected, "NOTES\\P0\\P5.NOT"},
      {"NOTES\\P0\\F5.NOT", FileNameCheck::Accept, "NOTES\\P0\\F5.NOT"},
      {"DATA\\PERSON", FileNameCheck::Accept, "DATA\\PERSON.GED"},
      {"SUB.DIR\\OTHER.SET", FileNameCheck::Accept, "SUB.DIR\\OTHER.SET"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::string name = c.typed;
    EXPECT_EQ(ksged::CheckExportFileName(name), c.check);
    EXPECT_EQ(name, c.name);
  }
}

TEST_F(ExportRunTest, FileNamePromptAsksAgainUntilTheNameIsUsable) {
  WriteHostFile("OLD.GED", "keep");
  fs::create_directory(Path("SUB.DIR"));
  Options().GedcomFileName = "OLD";
  // The name offered is the one used last; "N" keeps it in the field, an
  // empty field and ".GED" ask again, a directory is refused.
  ScriptKeys({"Enter", "N", "Alt-D", "Enter", ".GED", "Enter", "Alt-D", "SUB.DIR", "Enter", "x",
              "Alt-D", "SMITH", "Enter"});
  EXPECT_TRUE(ksged::AskExportFileName());
  EXPECT_EQ(Term().Pending(), 0u);
  EXPECT_EQ(Options().GedcomFileName, "SMITH.GED");
  EXPECT_TRUE(ShownAtSomeKey("OLD.GED already exists."));
  EXPECT_TRUE(ShownAtSomeKey("Overwrite it? (Y/N)"));
  EXPECT_TRUE(ShownAtSomeKey("SUB.DIR is the name of a subdirectory."));
  EXPECT_TRUE(ShownAtSomeKey("You must chose a different name.  Press any key."));
  EXPECT_TRUE(ShownAtSomeKey("Type the name of the gedcom file to create and press ENTER"));
  EXPECT_TRUE(ShownAtSomeKey("(GED extension assumed)"));
  EXPECT_TRUE(ShownAtSomeKey("F1=File Directory"));
  // After "N" the field still held the name (the screen at the next key).
  const Lines afterNo = SplitRows(ScreensAtKeys()[2]);
  EXPECT_EQ(afterNo[5].substr(2, 7), "OLD.GED");
  EXPECT_EQ(afterNo[6].find("already exists"), std::string::npos);
  EXPECT_EQ(ReadHostFile("OLD.GED"), "keep");
}

TEST_F(ExportRunTest, FileNamePromptOverwriteAndEsc) {
  WriteHostFile("OLD.GED", "keep");
  Options().GedcomFileName = "OLD.GED";
  ScriptKeys({"Enter", "y"});
  EXPECT_TRUE(ksged::AskExportFileName());
  EXPECT_EQ(Options().GedcomFileName, "OLD.GED");

  ScriptKeys({"Alt-D", "NEW", "Esc"});
  EXPECT_FALSE(ksged::AskExportFileName());
  EXPECT_FALSE(HostFileExists("NEW.GED"));
}

TEST_F(ExportRunTest, F1OpensTheFileBrowser) {
  WriteHostFile("PICKED.GED", "old");
  ksged::GedcomExport().ExportLineCount = 99;
  // F1, then a name typed in the browser's prompt; the chosen full name
  // replaces the field; ENTER and "Y" to overwrite it.
  ScriptKeys({"F1", "PICKED.GED", "Enter", "Enter", "Y"});
  EXPECT_TRUE(ksged::AskExportFileName());
  EXPECT_EQ(Options().GedcomFileName, "C:\\PICKED.GED");
  EXPECT_TRUE(ShownAtSomeKey("File Directory"));
  EXPECT_EQ(ksged::GedcomExport().ExportLineCount, 0u);
}

TEST_F(ExportRunTest, EntireDatabaseThroughTheScreens) {
  BuildSmallDatabase();
  config::Configuration().Config.UserName = "Ann";
  ScriptKeys({"SMALL", "Enter", "Enter", "F10", "F10", "Enter"});
  ksged::ExportEntireDatabase();
  EXPECT_EQ(Term().Pending(), 0u);
  Lines expected = HeaderLines("SMALL.GED");
  expected.insert(expected.end(), {"0 @S1@ SUBM", "1 NAME Ann"});
  expected.insert(expected.end(), kSmallDatabaseRecords.begin(), kSmallDatabaseRecords.end());
  EXPECT_EQ(SplitCrLf(ReadHostFile("SMALL.GED")), expected);

  EXPECT_TRUE(ShownAtSomeKey("Export Entire Database"));
  // The screen left at the end: the counters and the blinking closing message.
  EXPECT_EQ(tui::ReadText(3, 38, 21), "Action: Exporting family records... ");
  // Every line is counted, the header and submitter lines too.
  const std::string lineCount = std::to_string(expected.size());
  EXPECT_EQ(tui::ReadText(3, 9 + static_cast<int>(lineCount.size()), 22),
            "Line: " + lineCount + " ");
  EXPECT_EQ(tui::ReadText(22, 41, 22), "Persons exported: 2 ");
  EXPECT_EQ(tui::ReadText(51, 71, 22), "Families exported: 1 ");
  EXPECT_EQ(tui::ReadText(4, 25, 24), "Done!  Press any key. ");
  EXPECT_EQ(ksged::GedcomExport().ExportLineCount, expected.size());
  const platform::Cell done = tui::ReadCell(4, 24);
  EXPECT_NE(done.attr & 0x80, 0);
}

TEST_F(ExportRunTest, EscAtTheFileNameEndsTheRunBeforeAnyFile) {
  BuildSmallDatabase();
  Options().GedcomFileName = "SMALL";
  ScriptKeys({"Esc"});
  EXPECT_FALSE(ksged::RunGedcomExport(ksged::WriteEntireDatabase));
  EXPECT_FALSE(HostFileExists("SMALL.GED"));
}

TEST_F(ExportRunTest, AncestralFileRunWritesTheSubmissionFile) {
  BuildSmallDatabase();
  config::Configuration().Config.UserName = "Ann";
  config::Configuration().Config.UserAddress = {"1 Elm", "Salem", ""};
  ScriptKeys({"AF", "Enter", "Y", "Enter", "F10", "Enter", "Enter"});
  EXPECT_TRUE(ksged::RunGedcomExport(ksged::WriteEntireDatabase));
  EXPECT_EQ(Term().Pending(), 0u);
  const Lines lines = SplitCrLf(ReadHostFile("AF.GED"));
  ASSERT_GT(lines.size(), 12u);
  EXPECT_EQ(lines[3], "1 DEST ANSTFILE");
  EXPECT_EQ(Lines(lines.begin() + 7, lines.begin() + 11),
            (Lines{"0 @S1@ SUBM", "1 NAME Ann", "1 ADDR 1 Elm", "2 CONT Salem"}));
  // No unique data in a submission: no SEX line without M or F, no codes.
  EXPECT_EQ(Lines(lines.begin() + 11, lines.begin() + 17),
            (Lines{"0 @I1@ INDI", "1 NAME John  /Smith/", "1 SEX M", "1 BIRT", "2 DATE  5 JAN 1900",
                   "1 FAMS @F1@"}));
  EXPECT_TRUE(ShownAtSomeKey("Include notes in the submission? "));
}

TEST_F(ExportRunTest, EmptyDatabaseStillFinishesTheFile) {
  ScriptKeys({"EMPTY", "Enter", "Enter", "Esc", "F10", "Enter"});
  ksged::ExportEntireDatabase();
  Lines expected = HeaderLines("EMPTY.GED");
  expected.push_back("0 TRLR");
  EXPECT_EQ(SplitCrLf(ReadHostFile("EMPTY.GED")), expected);
}

// A folder typed wrong or a file of the database is told at the prompt, and
// the name is asked again; the database stays as it was.
TEST_F(ExportRunTest, ThePromptTellsOfAMissingPathOrADatabaseFileAndAsksAgain) {
  BuildSmallDatabase();
  const std::string person = ReadHostFile("DATA/PERSON.DAT");
  ScriptKeys({"NOSUCH\\X", "Enter", "x", "Alt-D", "DATA\\PERSON.DAT", "Enter", "x", "Alt-D",
              "SMALL", "Enter", "Enter", "F10", "F10", "Enter"});
  ksged::ExportEntireDatabase();
  EXPECT_EQ(Term().Pending(), 0u);
  EXPECT_TRUE(ShownAtSomeKey("NOSUCH\\X.GED: the path does not exist."));
  EXPECT_TRUE(ShownAtSomeKey("Type another name.  Press any key."));
  EXPECT_TRUE(ShownAtSomeKey("DATA\\PERSON.DAT is a database or program file."));
  // After the key (the tenth) the field still holds the name typed, to be
  // mended.
  const std::string field = SplitRows(ScreensAtKeys()[10])[5];
  EXPECT_NE(field.find("NOSUCH\\X.GED"), std::string::npos) << field;
  EXPECT_EQ(ReadHostFile("DATA/PERSON.DAT"), person);
  EXPECT_EQ(SplitCrLf(ReadHostFile("SMALL.GED")).back(), "0 TRLR");
}

// An export that fails on the way (a full disk) leaves the file it was to
// replace whole, and no part of the new one.
TEST_F(ExportRunTest, AFailedExportLeavesTheOldFileWhole) {
  BuildSmallDatabase();
  WriteHostFile("OLD.GED", "the old export");
  const std::vector<std::string> before = test_support::HostNames(Path(""));
  // The disk is full for the new GEDCOM file (the database's files are
  // written as usual).
  platform::FileFaultScope full([](const platform::FileCall& call) {
    const bool gedcom = call.hostPath.find("/.OLD.GED.") != std::string::npos;
    return call.kind == platform::FileCallKind::Write && gedcom ? ENOSPC : 0;
  });
  ScriptKeys({"Alt-D", "OLD", "Enter", "Y", "Enter", "F10", "F10", "Enter"});
  EXPECT_EQ(test_support::ThrownDosError([] { ksged::ExportEntireDatabase(); }), 101);
  EXPECT_EQ(ReadHostFile("OLD.GED"), "the old export");
  EXPECT_EQ(test_support::HostNames(Path("")), before);
}

// ---- The command line ----

class ExportCommandTest : public GedcomDirTest {
 public:
  ExportCommandTest() { openDatabase_ = false; }

 protected:
  // A generated program directory in the test directory, with a user name.
  tools::GeneratedDatabase Generate(bool damage) {
    tools::GeneratorOptions options;
    options.persons = 150;
    options.seed = 7;
    options.supplementaryShare = 0.6;
    options.noteShare = 0.4;
    options.damage = damage;
    return tools::GenerateDatabase(options, Path("").string());
  }

  int Command(const std::vector<std::string>& parameters) {
    out_.str("");
    err_.str("");
    ksged::ResetProgramState();
    const auto code = ksged::RunExportCommandLine(parameters, out_, err_);
    EXPECT_TRUE(code.has_value());
    return code.value_or(-1);
  }

  // Full-screen run on the same program directory, every question at its
  // preset answer.
  void FullScreenExport(const std::string& name) {
    ksged::ResetProgramState();
    screens::LoadConfiguration();
    ksged::LoadExportOptions();
    ScriptKeys({"Alt-D", name, "Enter", "Enter", "F10", "F10", "Enter"});
    ksged::ExportEntireDatabase();
    EXPECT_EQ(Term().Pending(), 0u);
    ksged::SaveExportOptions();
    store::CloseDatabase();
  }

  // The name of a note file the generator wrote ("NOTES/P0/P12.NOT").
  std::string FirstNoteFile(char letter) const {
    for (const auto& entry : fs::recursive_directory_iterator(Path("NOTES")))
      if (entry.is_regular_file() && entry.path().filename().string().front() == letter)
        return fs::relative(entry.path(), Path("")).string();
    return {};
  }

  // Every file below the program directory with its bytes (links as links).
  using DirectorySnapshot = std::map<std::string, std::string>;
  DirectorySnapshot Snapshot() const {
    DirectorySnapshot files;
    for (const auto& entry : fs::recursive_directory_iterator(Path(""))) {
      const std::string name = fs::relative(entry.path(), Path("")).string();
      if (entry.is_symlink())
        files[name] = "link to " + fs::read_symlink(entry.path()).string();
      else if (entry.is_regular_file())
        files[name] = ReadHostFile(name);
      else
        files[name] = "directory";
    }
    return files;
  }

  static Lines WithoutDate(Lines lines) {
    std::erase_if(lines, [](const std::string& l) { return l.rfind("1 DATE ", 0) == 0; });
    return lines;
  }

  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(ExportCommandTest, WritesTheFileOfTheFullScreenRun) {
  const tools::GeneratedDatabase generated = Generate(true);
  fs::create_directory(Path("A"));
  fs::create_directory(Path("B"));
  // The damaged database has note flags without note files: the first run
  // leaves those notes out and clears the flags, so the second agrees.
  FullScreenExport("A\\OUT.GED");
  EXPECT_EQ(Command({"--export-all", "B/OUT.GED"}), 0) << err_.str();
  const Lines screen = SplitCrLf(ReadHostFile("A/OUT.GED"));
  const Lines command = SplitCrLf(ReadHostFile("B/OUT.GED"));
  EXPECT_EQ(WithoutDate(command), WithoutDate(screen));
  EXPECT_EQ(command[5], "1 FILE OUT.GED");
  EXPECT_EQ(command[7], "0 @S1@ SUBM");
  EXPECT_EQ(command.back(), "0 TRLR");
  size_t persons = 0;
  for (const std::string& line : command) persons += line.ends_with("@ INDI");
  // The damage marks a few persons deleted, which no export writes.
  const auto deleted =
      std::count_if(generated.damages.begin(), generated.damages.end(), [](const tools::Damage& d) {
        return d.kind == tools::DamageKind::DeletedSpouse ||
               d.kind == tools::DamageKind::DeletedChild;
      });
  EXPECT_EQ(persons, generated.persons - static_cast<size_t>(deleted));
  EXPECT_NE(out_.str().find(std::to_string(command.size()) + " lines"), std::string::npos);
  EXPECT_EQ(err_.str(), "");
}

TEST_F(ExportCommandTest, StoredOptionsShapeTheCommandsFile) {
  Generate(false);
  ksged::ExportOptions stored = ksged::DefaultExportOptions();
  stored.ExportUniqueData = false;
  const auto bytes = ksged::PackExportOptions(stored);
  WriteHostFile("KSGED.DAT", std::string(bytes.begin(), bytes.end()));
  EXPECT_EQ(Command({"--export-all", "OUT.GED"}), 0) << err_.str();
  const std::string text = ReadHostFile("OUT.GED");
  EXPECT_EQ(text.find("KINSTEAD"), std::string::npos);
  EXPECT_EQ(ReadHostFile("KSGED.DAT"), std::string(bytes.begin(), bytes.end()));
}

TEST_F(ExportCommandTest, RefusesToReplaceAFileWithoutForce) {
  Generate(false);
  WriteHostFile("OUT.GED", "precious");
  EXPECT_EQ(Command({"--export-all", "OUT.GED"}), 80);
  EXPECT_NE(err_.str().find("already exists"), std::string::npos);
  EXPECT_EQ(ReadHostFile("OUT.GED"), "precious");
  EXPECT_EQ(Command({"--force", "--export-all", "OUT.GED"}), 0) << err_.str();
  EXPECT_EQ(SplitCrLf(ReadHostFile("OUT.GED")).front(), "0 HEAD");
  // KSGED.DAT was neither created nor changed.
  EXPECT_FALSE(HostFileExists("KSGED.DAT"));
}

TEST_F(ExportCommandTest, Failures) {
  // Without CONFIG.DAT.
  EXPECT_EQ(Command({"--export-all", "OUT.GED"}), 2);
  EXPECT_NE(err_.str().find("CONFIG.DAT"), std::string::npos);
  Generate(false);
  const std::string person = ReadHostFile("DATA/PERSON.DAT");
  // A directory that does not exist.
  EXPECT_EQ(Command({"--export-all", "NODIR/OUT.GED"}), 3);
  EXPECT_NE(err_.str().find("Path not found"), std::string::npos);
  // The name of a directory.
  EXPECT_EQ(Command({"--export-all", "DATA"}), 5);
  // Bad command lines.
  EXPECT_EQ(Command({"--export-all"}), 2);
  EXPECT_EQ(Command({"--export-all", "A.GED", "B.GED"}), 2);
  EXPECT_NE(err_.str().find("usage"), std::string::npos);
  EXPECT_EQ(ksged::RunExportCommandLine({"MONO"}, out_, err_), std::nullopt);
  EXPECT_EQ(ReadHostFile("DATA/PERSON.DAT"), person);
}

// A disk that fills up after the first block of the new file: DOS error
// 101, the old file whole (even with --force), no part of the new one, the
// database unchanged.
TEST_F(ExportCommandTest, FullDiskIsDosError101AndDamagesNothing) {
  Generate(false);
  WriteHostFile("OUT.GED", "the old export");
  const DirectorySnapshot before = Snapshot();
  platform::FileFaultScope full([](const platform::FileCall& call) {
    const bool gedcom = call.hostPath.find("/.OUT.GED.") != std::string::npos;
    return call.kind == platform::FileCallKind::Write && gedcom && call.offset > 0 ? ENOSPC : 0;
  });
  EXPECT_EQ(Command({"--force", "--export-all", "OUT.GED"}), 101);
  EXPECT_NE(err_.str().find("Disk write error"), std::string::npos);
  EXPECT_EQ(Snapshot(), before);
}

// No name on the command line writes over a file of the database or a
// program file, --force or not, however it reaches the file; the whole
// program directory stays byte for byte as it was.
TEST_F(ExportCommandTest, NoNameWritesOverTheDatabaseOrAProgramFile) {
  Generate(false);
  const std::string personNote = FirstNoteFile('P');
  const std::string familyNote = FirstNoteFile('F');
  ASSERT_FALSE(personNote.empty() || familyNote.empty());
  WriteHostFile("KSGED.DAT", std::string(71, '\1'));
  fs::create_directory(Path("OUT"));
  fs::create_symlink(Path("DATA/PERSON.DAT"), Path("OUT/LINK.GED"));
  fs::create_hard_link(Path(personNote), Path("OUT/HARD.GED"));
  fs::create_directory_symlink(Path("DATA"), Path("OUT/DATALINK"));
  const DirectorySnapshot before = Snapshot();
  struct Case {
    std::string name;
    int code;
  };
  const std::vector<Case> cases = {
      {"DATA/PERSON.DAT", 5},
      {"data/person.dat", 5},
      {"DATA/../DATA/FAMILY.DAT", 5},
      {"OUT/DATALINK/person.dat", 5},
      {"OUT/LINK.GED", 5},
      {"OUT/HARD.GED", 5},
      {"DATA/PNUM.NDX", 5},
      {"DATA/EVENT1.DAT", 5},
      {"DATA/MACRO.DAT", 5},
      {personNote, 5},
      {familyNote, 5},
      {"CONFIG.DAT", 5},
      {"demo.set", 5},
      {"NEW.SET", 5},
      {"KSGED.DAT", 5},
      {"EVENTS.DAT", 5},
      {"HOTKEY.DAT", 5},
      {Path("DATA/PERSON.DAT").string(), 5},
      {"../DATA/PERSON.DAT", 3},  // above the drive root
      {"../CONFIG.DAT", 3},
  };
  for (const Case& c : cases) {
    for (bool force : {false, true}) {
      SCOPED_TRACE(c.name + (force ? " --force" : ""));
      std::vector<std::string> parameters = {"--export-all", c.name};
      if (force) parameters.push_back("--force");
      EXPECT_EQ(Command(parameters), c.code);
      EXPECT_NE(err_.str().find(c.code == 5 ? "never writes over it" : "Path not found"),
                std::string::npos)
          << err_.str();
      EXPECT_EQ(Snapshot(), before);
    }
  }
}

// Files that change or fail while the export runs, each set off at the
// export's fifth note file (the supplementary files are open and mapped by
// then, their records scattered) or at the first read of the file: the
// command reports the DOS error, no signal ends the program, the old export
// and every file of the database but the changed one stay as they were. A
// supplementary file replaced under the run is read as it was when opened.
TEST_F(ExportCommandTest, FilesThatChangeOrFailWhileTheExportRunsEndInTheirDosError) {
  tools::GeneratorOptions options;
  options.persons = 150;
  options.seed = 7;
  options.allFlags = true;
  options.noteShare = 1.0;
  options.scatteredRecords = true;
  tools::GenerateDatabase(options, Path("").string());
  const std::string event = "DATA/EVENT1.DAT";
  const uint64_t eventSize = fs::file_size(Path(event));
  // The last person's note file, read near the end of the run.
  const std::string lastNote = "NOTES/P1/P150.NOT";
  ASSERT_TRUE(HostFileExists(lastNote));
  // Families are written after every person.
  const std::string familyNote = FirstNoteFile('F');
  ASSERT_FALSE(familyNote.empty());
  ASSERT_EQ(Command({"--export-all", "OUT.GED"}), 0) << err_.str();
  const Lines intact = WithoutDate(SplitCrLf(ReadHostFile("OUT.GED")));
  WriteHostFile("OUT.GED", "the old export");
  using platform::FileCall;
  using platform::FileCallKind;
  auto isNote = [](const FileCall& call) {
    return call.hostPath.find("/NOTES/") != std::string::npos;
  };
  bool cut = false;  // the cut of the first case is made once
  struct Case {
    const char* what;
    std::function<void(const ExportCommandTest&)> change;  // at the fifth note file
    std::function<int(const FileCall&)> fault;             // errno for a host call
    std::string changed;                                   // the file changed, if any
    int code;
  };
  const std::vector<Case> cases = {
      {"a supplementary file cut short before its records are read", nullptr,
       [&](const FileCall& call) {
         if (call.kind == FileCallKind::Read && call.hostPath.ends_with("/" + event) && !cut) {
           cut = true;
           fs::resize_file(Path(event), eventSize / 3);
         }
         return 0;
       },
       event, 100},
      {"a supplementary file replaced",
       [&](const ExportCommandTest& t) {
         fs::copy_file(t.Path(event), t.Path("DATA/NEW.TMP"));
         fs::resize_file(t.Path("DATA/NEW.TMP"), eventSize / 3);
         fs::rename(t.Path("DATA/NEW.TMP"), t.Path(event));
       },
       nullptr, event, 0},
      {"a note file that became a directory",
       [&](const ExportCommandTest& t) {
         fs::remove(t.Path(lastNote));
         fs::create_directory(t.Path(lastNote));
       },
       nullptr, lastNote, 5},
      {"a family's note file that became a directory",
       [&](const ExportCommandTest& t) {
         fs::remove(t.Path(familyNote));
         fs::create_directory(t.Path(familyNote));
       },
       nullptr, familyNote, 5},
      {"a read error of PERSON.DAT", nullptr,
       [](const FileCall& call) {
         return call.kind == FileCallKind::Read && call.hostPath.ends_with("/DATA/PERSON.DAT") &&
                        call.offset > 0
                    ? EIO
                    : 0;
       },
       "", 100},
      {"a read error of a supplementary file", nullptr,
       [](const FileCall& call) {
         return call.kind == FileCallKind::Read && call.hostPath.ends_with("/DATA/EVENT1.DAT") ? EIO
                                                                                               : 0;
       },
       "", 100},
      {"a read error of a note file", nullptr,
       [&](const FileCall& call) {
         return call.kind == FileCallKind::Read && isNote(call) ? EIO : 0;
       },
       "", 100},
  };
  const DirectorySnapshot before = Snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int notesOpened = 0;
    platform::FileFaultScope faults([&](const FileCall& call) {
      if (call.kind == FileCallKind::Open && isNote(call) && ++notesOpened == 5 && c.change)
        c.change(*this);
      return c.fault ? c.fault(call) : 0;
    });
    EXPECT_EQ(Command({"--force", "--export-all", "OUT.GED"}), c.code) << err_.str();
    DirectorySnapshot after = Snapshot();
    if (c.code == 0) {
      EXPECT_EQ(WithoutDate(SplitCrLf(after["OUT.GED"])), intact);
      after["OUT.GED"] = before.at("OUT.GED");
    } else {
      EXPECT_NE(err_.str().find("KSGED: "), std::string::npos);
    }
    std::vector<std::string> differing;
    for (const auto& [name, bytes] : before)
      if (name != c.changed && (!after.contains(name) || after.at(name) != bytes))
        differing.push_back(name);
    for (const auto& entry : after)
      if (entry.first != c.changed && !before.contains(entry.first))
        differing.push_back(entry.first);
    EXPECT_THAT(differing, ::testing::IsEmpty());
    // The directory as it was for the next case.
    for (const std::string& note : {lastNote, familyNote}) fs::remove_all(Path(note));
    for (const auto& [name, bytes] : before)
      if (bytes != "directory") WriteHostFile(name, bytes);
  }
}

TEST_F(ExportCommandTest, AbsoluteHostPathsOnAMappedDrive) {
  Generate(false);
  EXPECT_EQ(Command({"--export-all", Path("A.GED").string()}), 0) << err_.str();
  EXPECT_EQ(SplitCrLf(ReadHostFile("A.GED"))[5], "1 FILE A.GED");
  EXPECT_EQ(Command({"--export-all", "/proc/no/such.ged"}), 3);
  EXPECT_NE(err_.str().find("lies on no drive"), std::string::npos);
}

// The standard form keeps the command's refusals and failures: no file
// replaced without --force, none of the database's, a full disk reported
// with the old file whole; and it is the standard file, with the counts.
TEST_F(ExportCommandTest, StandardFormRefusesAndFailsAsTheDialect) {
  const tools::GeneratedDatabase generated = Generate(false);
  WriteHostFile("OUT.GED", "the old export");
  EXPECT_EQ(Command({"--export-all", "OUT.GED", "--standard"}), 80);
  EXPECT_EQ(Command({"--standard", "--export-all", "DATA/FAMILY.DAT", "--force"}), 5);
  const DirectorySnapshot before = Snapshot();
  {
    platform::FileFaultScope full([](const platform::FileCall& call) {
      const bool gedcom = call.hostPath.find("/.OUT.GED.") != std::string::npos;
      return call.kind == platform::FileCallKind::Write && gedcom && call.offset > 0 ? ENOSPC : 0;
    });
    EXPECT_EQ(Command({"--force", "--standard", "--export-all", "OUT.GED"}), 101);
  }
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(Command({"--export-all", "OUT.GED", "--standard", "--force"}), 0) << err_.str();
  const Lines lines = SplitCrLf(ReadHostFile("OUT.GED"));
  EXPECT_NE(std::find(lines.begin(), lines.end(), "1 CHAR UTF-8"), lines.end());
  EXPECT_NE(out_.str().find(std::to_string(lines.size()) + " lines, " +
                            std::to_string(generated.persons) + " persons, " +
                            std::to_string(generated.families) + " families"),
            std::string::npos)
      << out_.str();
}

}  // namespace
}  // namespace gedcom_test
