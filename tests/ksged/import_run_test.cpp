/*
 * Drives the import as a whole, through the menu entry with scripted keys, through the command
 * line and by calling the passes directly, and checks the screens, the counters and the files left
 * behind. The menu tests queue their answers before the run; hooks on the keyboard then keep the
 * screens and press ENTER whenever the queue is empty. Other tests use the progress hook or a
 * simulated full disk to break into a pass at a chosen point. They check that damaged input, an
 * abort or a failure still leaves a usable database and no temporary files.
 */
#include "ksged/import_run.h"

#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ksged/import_state.h"
#include "platform/dos_error.h"
#include "platform/key_codes.h"
#include "store/flag_set.h"
#include "tests/ksged/import_test_fixture.h"
#include "tests/support/full_disk.h"

namespace import_test {
namespace {

// The text has 24 lines, three persons and one family, and the menu test expects these numbers in
// its status row. Changing the text means changing that row as well.
const std::string kSmallFile =
    Ged({"0 HEAD",           "1 SOUR GenProgram", "2 VERS 5.5",       "1 GEDC",
         "2 VERS 5.5",       "1 CHAR IBMPC",      "0 @U1@ SUBM",      "1 NAME Ann Archivist",
         "1 ADDR 1 Main St", "2 CONT Leeds",      "1 PHON 555",       "0 @I1@ INDI",
         "1 NAME Tom /Ash/", "1 SEX M",           "0 @I2@ INDI",      "1 NAME Ada /Ash/",
         "1 SEX F",          "0 @I3@ INDI",       "1 NAME Kit /Ash/", "0 @F1@ FAM",
         "1 HUSB @I1@",      "1 WIFE @I2@",       "1 CHIL @I3@",      "0 TRLR"});

// Adds a record of the screens to the import fixture. Messages that are overwritten later in the
// run can still be found in it afterwards.
class ImportRunTest : public ImportTest {
 protected:
  // Keys the run asks for after the questions: every screen that waits is
  // kept, and `answer` gives the key (ENTER by default).
  void AnswerLaterKeys() {
    // ENTER is pressed only when no key is pending, so the scripted answers are used up first and
    // in their order. Without this the run would wait for ever at its later prompts.
    tui::Keyboard().idleHook = [this] {
      if (Term().Pending() != 0) return;
      Term().Press(platform::KeyEvent{13, false});
    };
    tui::Keyboard().keyHook = [this](uint8_t&) { shown_.push_back(Screen()); };
  }
  // Searches the screens kept at each key, not the present one. A text that appears and vanishes
  // between two keys is not found.
  bool Shown(std::string_view text) const {
    for (const std::string& screen : shown_)
      if (screen.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> shown_;
};

TEST_F(ImportRunTest, MenuEntryRunsTheQuestionsThePassesAndTheEndStep) {
  WriteFile("TEST.GED", kSmallFile);
  ksged::ExportState().Options.ImportNotesMode = 2;
  // The first name is refused, and eight Backspaces remove the eight characters of "NOPE.GED" from
  // the field before TEST is typed. N declines the suffix search. The last Backspace deletes the
  // preset mode 2, which 3 then replaces.
  Term().Script({"Enter", "NOPE", "Enter", "Backspace", "Backspace", "Backspace", "Backspace",
                 "Backspace", "Backspace", "Backspace", "Backspace", "TEST", "Enter", "N",
                 "Backspace", "3", "Enter"});
  AnswerLaterKeys();
  ksged::RunImportMenuEntry();
  EXPECT_TRUE(Shown("NOPE.GED not found"));
  EXPECT_TRUE(Shown("Done!  You should now reindex.  Press any key."));
  EXPECT_TRUE(Shown("Created by:"));
  EXPECT_TRUE(Shown("Submitter: Ann Archivist"));
  EXPECT_TRUE(Shown("Utilizes: : Gedcom version 5.5"));
  EXPECT_NE(Row(22).find("Pass: 3   Line: 24      Persons imported: 3      Families imported: 1 "),
            std::string::npos)
      << Row(22);
  EXPECT_EQ(Row(25).back(), U'R');
  // The answers are kept for the next run and for KSGED.DAT.
  EXPECT_EQ(ksged::ExportState().Options.GedcomFileName, "TEST.GED");
  EXPECT_FALSE(ksged::ExportState().Options.ImportSearchSuffixes);
  EXPECT_EQ(ksged::ExportState().Options.ImportNotesMode, 3);
  EXPECT_EQ(SettingsOnDisk().NeedsReindex, 1);
  EXPECT_FALSE(std::filesystem::exists(Path("KS.TMP")));
  EXPECT_FALSE(std::filesystem::exists(Path("KS2.TMP")));
  EXPECT_EQ(PersonOnDisk(3).FatherRecord, 1);
  EXPECT_TRUE(store::IsStoreFileOpen(store::StoreFile::Pnum)) << "the indexes are open again";
}

TEST_F(ImportRunTest, EscapeBeforeThePassesTouchesNoFile) {
  // The three lists leave at the first prompt, at the file name and at the question after it.
  WriteFile("TEST.GED", kSmallFile);
  for (const std::vector<std::string>& keys :
       {std::vector<std::string>{"Esc"}, {"Enter", "Esc"}, {"Enter", "TEST", "Enter", "Esc"}}) {
    for (const std::string& key : keys) {
      // A word that names a key is pressed as that key; other words are typed as text.
      if (auto k = platform::KeyByName(key))
        Term().Press(*k);
      else
        Term().Type(key);
    }
    ksged::RunImportMenuEntry();
    // With no key left over, the run got as far as the last Esc of the list instead of ending at
    // an earlier prompt.
    EXPECT_EQ(Term().Pending(), 0u);
    EXPECT_FALSE(std::filesystem::exists(Path("KS.TMP"))) << keys.size();
    EXPECT_FALSE(std::filesystem::exists(Path("KS2.TMP"))) << keys.size();
    EXPECT_EQ(store::PersonCount(), 0);
  }
}

TEST_F(ImportRunTest, TemporaryFilesFallBackToTheCurrentDirectory) {
  WriteFile("TEST.GED", kSmallFile);
  // This directory does not exist, so the temporary files cannot be created in it. The run empties
  // the setting, which stands for the current directory, and goes on to import the file.
  config::Configuration().Config.WorkPath = "NOSUCH\\";
  ImportFile("TEST.GED");
  EXPECT_EQ(config::Configuration().Config.WorkPath, "");
  EXPECT_EQ(ksged::Import().PersonsImported, 3);
}

TEST_F(ImportRunTest, ALongHeaderPausesBeforeItsFifteenthRow) {
  std::string text = "0 HEAD\r\n1 SOUR X\r\n1 NOTE first\r\n";
  for (int k = 1; k <= 20; ++k) text += "2 CONT line " + std::to_string(k) + "\r\n";
  WriteFile("TEST.GED", text + "0 TRLR\r\n");
  Term().Script({"Enter", "TEST", "Enter", "Enter", "Enter"});
  AnswerLaterKeys();
  ksged::RunImportMenuEntry();
  std::string paused;
  // Takes the first screen that shows the prompt, because the text may still be there in screens
  // kept later.
  for (const std::string& screen : shown_)
    if (paused.empty() && screen.find("There is more header/submitter information.  Press a key "
                                      "to continue.") != std::string::npos)
      paused = screen;
  ASSERT_FALSE(paused.empty());
  // 14 rows (6 to 19) are on the page: "Created by", "Notes:", the first
  // line and line 1 to line 11.
  EXPECT_NE(paused.find("line 11"), std::string::npos);
  EXPECT_EQ(paused.find("line 12"), std::string::npos);
  EXPECT_TRUE(Shown("line 20"));
}

TEST_F(ImportRunTest, AConfirmedAbortKeepsWhatWasStoredAndEndsTheRun) {
  WriteFile(
      "TEST.GED", "0 HEAD\r\n" + [] {
        std::string persons;
        for (int k = 1; k <= 50; ++k)
          persons += "0 @I" + std::to_string(k) + "@ INDI\r\n1 SEX M\r\n";
        return persons + "0 @F1@ FAM\r\n1 HUSB @I1@\r\n0 TRLR\r\n";
      }());
  ksged::Import().onProgress = [this](const ksged::ImportProgress& p) {
    if (p.pass == 2 && p.lines == 20) Term().Script({"x", "Esc", "N"});
    if (p.pass == 2 && p.lines == 30) Term().Script({"Esc", "y"});
  };
  Term().Script({"Enter", "TEST", "Enter", "Enter", "Enter"});
  AnswerLaterKeys();
  ksged::RunImportMenuEntry();
  EXPECT_EQ(ksged::Import().PersonsImported, 15) << "the person being read is finished";
  EXPECT_EQ(ksged::Import().FamiliesImported, 0);
  EXPECT_TRUE(Shown("Done!"));
  EXPECT_EQ(SettingsOnDisk().NeedsReindex, 1);
  EXPECT_EQ(PersonOnDisk(15).Sex, "M");
}

TEST_F(ImportTest, AUtf8FileOfAnotherProgramImportsAsCodePage437) {
  ImportText(
      Ged({"\xEF\xBB\xBF"
           "0 HEAD",
           "1 SOUR OtherTree", "1 CHAR UTF-8", "0 @I1@ INDI",
           "1 NAME Ren\xC3\xA9"
           "e Zo\xC3\xAB /M\xC3\xBCller-\xC5\x81\xC3\xB3\x64\xC5\xBA/",
           "1 BIRT", "2 DATE 1 JAN 1900", "2 PLAC Z\xC3\xBCrich, Kanton Z\xC3\xBCrich, Schweiz",
           "1 NOTE Stra\xC3\x9F"
           "e \xE2\x80\x9Equote\xE2\x80\x9C",
           "0 TRLR"}));
  const store::PersonRecord p = PersonOnDisk(1);
  EXPECT_EQ(p.FirstName,
            "Ren\x82"
            "e");
  EXPECT_EQ(p.Middle1, "Zo\x89");
  // The letters ü and ó have a place in code page 437, as 0x81 and 0xA2. Ł and ź have none and are
  // reduced to L and z. The literal is split so that the d does not become part of the hex escape.
  EXPECT_EQ(p.Surname,
            "M\x81ller-L\xA2"
            "dz");
  EXPECT_EQ(p.BirthPlace[0], "Z\x81rich");
  EXPECT_EQ(p.BirthPlace[1], "Kanton Z\x81rich");
  EXPECT_EQ(p.BirthPlace[2], "Schweiz");
  // The two quotation marks take three bytes each in UTF-8 but have no counterpart in the code
  // page. Each becomes a single question mark, not one for each byte.
  EXPECT_EQ(ReadText("NOTES/P0/P1.NOT"),
            "Stra\xE1"
            "e ?quote?\r\n");
}

TEST_F(ImportTest, BadInputImportsWithoutHarmAndEndsThroughTheEndStep) {
  // The fixed seed gives the same 30000 bytes on each run, so a failure can be repeated.
  std::mt19937 random(7);
  std::string binary;
  for (int k = 0; k < 30000; ++k) binary += static_cast<char>(random() % 256);
  const std::string million(1000000, 'x');
  struct Case {
    std::string name;
    std::string text;
    int persons;
    int families;
  };
  // A count of -1 means that the number is not checked. Repeated identifiers still make two
  // persons, a file that ends inside a record keeps that record, and a family whose pointers lead
  // to nobody is not stored, hence 0 families there.
  const std::vector<Case> cases = {
      {"empty", "", 0, 0},
      {"binary", binary, -1, -1},
      {"NULs", std::string(5000, '\0') + "\n0 @I1@ INDI\n1 NAME A\0B /C/\n", 1, 0},
      {"million-character lines",
       "0 HEAD\n1 NOTE " + million + "\n0 @I1@ INDI\n1 NAME " + million + "\n0 @F1@ FAM\n1 CHIL @" +
           million + "@\n",
       1, 0},
      {"no HEAD, no TRLR", "0 @I1@ INDI\n1 NAME A /B/\n0 @F1@ FAM\n1 HUSB @I1@", 1, 1},
      {"record cut off", "0 HEAD\n0 @I1@ INDI\n1 BIRT\n2 DATE 1 JAN 19", 1, 0},
      {"two-digit levels", "0 HEAD\n0 @I1@ INDI\n10 NAME A /B/\n11 BIRT\n12 DATE 1900\n", 1, 0},
      {"long and repeated identifiers",
       "0 @ABCDEFGHIJKLMN@ INDI\n0 @ABCDEFGHIJKLMN@ INDI\n0 @F@ FAM\n1 HUSB @ABCDEFGHIJXX@\n"
       "1 WIFE @ABCDEFGHIJ@\n",
       2, 1},
      {"pointers to no person", "0 @F1@ FAM\n1 HUSB @I9@\n1 CHIL @I8@\n1 CHIL\n1 CHIL @\n", 0, 0},
      {"only record lines", "0 @\n0 @@\n0 @ INDI\n0 @@ FAM\n0 @ SOUR\n0 @ SUBM\n0 HEAD\n", -1, -1},
  };
  for (const Case& c : cases) {
    tools::GeneratorOptions options;
    options.persons = 0;
    Generate(options);
    ImportText(c.text);
    const ksged::ImportState& s = ksged::Import();
    if (c.persons >= 0) {
      EXPECT_EQ(s.PersonsImported, c.persons) << c.name;
    }
    if (c.families >= 0) {
      EXPECT_EQ(s.FamiliesImported, c.families) << c.name;
    }
    // The database was empty before the import, so the store's own count must agree with the
    // import's, also in the cases whose number is not fixed.
    EXPECT_EQ(store::PersonCount(), s.PersonsImported) << c.name;
    EXPECT_EQ(SettingsOnDisk().NeedsReindex, 1) << c.name;
    EXPECT_FALSE(std::filesystem::exists(Path("KS.TMP"))) << c.name;
  }
}

TEST_F(ImportTest, LongIdentifiersAreCutToTen) {
  // Both long identifiers share their first ten characters, ABCDEFGHIJ, so the husband is found
  // although the rest differs. The file has no TRLR line; its end completes the family.
  ImportText(Ged({"0 @ABCDEFGHIJKLMN@ INDI", "0 @I2@ INDI", "0 @F@ FAM", "1 HUSB @ABCDEFGHIJXX@",
                  "1 WIFE @I2@"}));
  EXPECT_EQ(FamilyOnDisk(1).HusbandRecord, 1);
  EXPECT_EQ(FamilyOnDisk(1).WifeRecord, 2);
}

TEST_F(ImportTest, CommandLineImportsWithTheGivenAnswers) {
  WriteFile("TEST.GED", Ged({"0 HEAD", "0 @I1@ INDI", "1 NAME Al /Ash Jr/", "1 NOTE a",
                             "0 @I2@ INDI", "0 @F1@ FAM", "1 HUSB @I1@", "1 WIFE @I2@", "0 TRLR"}));
  store::ResetStore();
  std::ostringstream out, err;
  // With suffixes set to n the surname "Ash Jr" stays in one piece, and mode 2 puts the note
  // inside the database. The result line goes to out and the progress to err.
  EXPECT_EQ(
      ksged::ImportCommand(
          std::vector<std::string>{"TEST.GED", "--notes-mode", "2", "--suffixes", "n"}, out, err),
      0)
      << err.str();
  EXPECT_EQ(out.str(), "Imported 2 persons and 1 families from TEST.GED\n");
  EXPECT_NE(err.str().find("Pass 2"), std::string::npos) << err.str();
  EXPECT_EQ(PersonOnDisk(1).Surname, "Ash Jr");
  EXPECT_TRUE(store::TestFlag(PersonOnDisk(1).PersonFlags, store::kFlagNotes));
  EXPECT_EQ(SettingsOnDisk().NeedsReindex, 1);

  std::ostringstream out2, err2;
  // A file that is missing returns 2, while wrong arguments return 1 and print the usage. The bad
  // lists below have no file, a mode beyond the highest, a suffix answer that is neither y nor n,
  // and two files.
  EXPECT_EQ(ksged::ImportCommand(std::vector<std::string>{"MISSING.GED"}, out2, err2), 2);
  EXPECT_EQ(out2.str(), "");
  EXPECT_NE(err2.str().find("MISSING.GED"), std::string::npos);
  for (const std::vector<std::string>& bad : {std::vector<std::string>{},
                                              {"A.GED", "--notes-mode", "5"},
                                              {"A.GED", "--suffixes", "x"},
                                              {"A.GED", "B.GED"}}) {
    std::ostringstream o, e;
    EXPECT_EQ(ksged::ImportCommand(bad, o, e), 1);
    EXPECT_NE(e.str().find("usage: ksged --import FILE"), std::string::npos);
  }
}

}  // namespace
}  // namespace import_test

namespace import_test {
namespace {

TEST_F(ImportTest, TheDemoFileImportsWhole) {
  const std::string demo = std::string(KS_SOURCE_DIR) + "/tools/demo/FAMILY.GED";
  std::ifstream in(demo, std::ios::binary);
  ImportText(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  EXPECT_EQ(ksged::Import().PersonsImported, 56);
  EXPECT_EQ(ksged::Import().FamiliesImported, 14);
  // Every child of the file has its parents, every spouse its marriage.
  int children = 0;
  for (size_t n = 1; n <= 56; ++n) {
    const store::PersonRecord p = PersonOnDisk(n);
    if (p.ParentFamily == 0) continue;
    ++children;
    EXPECT_EQ(FamilyOnDisk(p.ParentFamily).HusbandRecord, p.FatherRecord) << n;
  }
  // The loop skips persons without a parent family, so it would pass without comparing anything if
  // no links had been stored. This lower bound rules that out.
  EXPECT_GT(children, 30);
  EXPECT_GT(RecordsIn("NOTES.DAT", store::NotesRecord::kSize), 10u);
  EXPECT_GT(RecordsIn("LIST.DAT", store::PassengerListRecord::kSize), 1u);
}

}  // namespace
}  // namespace import_test

namespace import_test {
namespace {

// A failure in the middle of pass 2 or 3 ends the run through its DOS error;
// the persons and families stored before it are in the files all the same,
// and writes after the run go to the files at once.
TEST_F(ImportTest, AFailureInAPassLeavesWhatWasStoredBeforeItInTheFiles) {
  struct Case {
    int pass;
    int32_t line;
    size_t persons;   // person records on disk after the failure
    size_t families;  // family records on disk
  };
  std::string text = "0 HEAD\r\n";
  for (int k = 1; k <= 40; ++k) text += "0 @I" + std::to_string(k) + "@ INDI\r\n1 SEX M\r\n";
  for (int k = 1; k <= 20; ++k)
    text += "0 @F" + std::to_string(k) + "@ FAM\r\n1 HUSB @I" + std::to_string(2 * k - 1) +
            "@\r\n1 WIFE @I" + std::to_string(2 * k) + "@\r\n";
  text += "0 TRLR\r\n";
  // Person k starts at line 2k of a pass, family k at line 79 + 3k; the
  // failure comes with the line that would end the record before.
  for (const Case& c : {Case{2, 21, 9, 0}, Case{3, 112, 40, 9}}) {
    SCOPED_TRACE(c.pass);
    tools::GeneratorOptions empty;
    empty.persons = 0;
    Generate(empty);
    WriteFile("TEST.GED", text);
    ksged::ImportState& s = ksged::Import();
    s.interactive = false;
    ksged::ResetImportRun();
    // The hook throws out of the middle of the pass, at the line the case names. It is set only
    // after the run's state has been reset.
    s.onProgress = [&c](const ksged::ImportProgress& p) {
      if (p.pass == c.pass && p.lines == c.line) platform::FailDos(101, "TEST.GED");
    };
    int number = 0;
    try {
      ksged::RunImportPasses("TEST.GED");
    } catch (const platform::DosError& error) {
      number = error.Number();
    }
    EXPECT_EQ(number, 101);
    // One more than the persons stored, because the count includes record zero.
    EXPECT_EQ(RecordsIn("PERSON.DAT", store::kPersonRecordSize), c.persons + 1);
    EXPECT_EQ(PersonOnDisk(c.persons).Sex, "M");
    EXPECT_EQ(RecordsIn("FAMILY.DAT", store::kFamilyRecordSize), c.families + 1);
    if (c.families > 0) {
      // Family n joins persons 2n - 1 and 2n. For the ninth family the wife is person 18, and her
      // own record must point back to family 9: both sides of the link are on disk.
      EXPECT_EQ(FamilyOnDisk(c.families).WifeRecord, 2 * c.families);
      EXPECT_EQ(PersonOnDisk(2 * c.families).Spouses[0].SpouseFamily, c.families);
    }
    store::PersonRecord p = store::ReadPerson(1);
    p.Sex = "F";
    store::WritePerson(p);
    EXPECT_EQ(PersonOnDisk(1).Sex, "F") << "a write after the run reaches the file at once";
    // The hook holds a reference to this round's case, so it must be removed before the round
    // ends.
    s.onProgress = {};
    store::ResetStore();
  }
}

}  // namespace
}  // namespace import_test

namespace import_test {
namespace {

// The disk fills up in pass 2 or in pass 3, in the middle of a record: the
// command ends with the write error, the data files hold whole records only
// with every link on both sides or neither, what was stored before stays,
// and neither temporary file is left behind.
TEST_F(ImportTest, AFullDiskLeavesWholeRecordsAndNoTemporaryFiles) {
  struct Case {
    uint8_t pass;
    uint64_t freeBytes;  // from the start of that pass
  };
  std::string text = "0 HEAD\r\n";
  for (int k = 1; k <= 60; ++k)
    text += "0 @I" + std::to_string(k) + "@ INDI\r\n1 NAME P" + std::to_string(k) + " /X/\r\n";
  for (int k = 1; k <= 30; ++k)
    text += "0 @F" + std::to_string(k) + "@ FAM\r\n1 HUSB @I" + std::to_string(2 * k - 1) +
            "@\r\n1 WIFE @I" + std::to_string(2 * k) + "@\r\n1 NOTE couple " + std::to_string(k) +
            "\r\n";
  // The odd remainders of 300 and 50 bytes let the space run out inside a record instead of
  // between two. The limits are 14220 bytes for pass 2 and 2558 for pass 3.
  for (const Case& c : {Case{2, 20 * 696 + 300}, Case{3, 12 * 209 + 50}}) {
    SCOPED_TRACE("pass " + std::to_string(c.pass));
    tools::GeneratorOptions empty;
    empty.persons = 0;
    Generate(empty);
    WriteFile("TEST.GED", text + "0 TRLR\r\n");
    store::ResetStore();
    std::ostringstream out, err;
    int code = 0;
    {
      // Space is counted only once the run has reached the case's pass, so the earlier passes
      // write freely. The block ends the simulated disk before the files are examined below.
      test_support::FullDisk disk(c.freeBytes,
                                  [&c] { return ksged::Import().PassNumber >= c.pass; });
      code = ksged::ImportCommand(std::vector<std::string>{"TEST.GED"}, out, err);
      EXPECT_TRUE(disk.Filled());
    }
    EXPECT_EQ(code, 101) << err.str();
    EXPECT_FALSE(std::filesystem::exists(Path("KS.TMP")));
    EXPECT_FALSE(std::filesystem::exists(Path("KS2.TMP")));
    const size_t persons = RecordsIn("PERSON.DAT", store::kPersonRecordSize);
    const size_t families = RecordsIn("FAMILY.DAT", store::kFamilyRecordSize);
    // A cut-off record at the end would make the file longer than its number of records accounts
    // for.
    EXPECT_EQ(std::filesystem::file_size(Path("DATA/PERSON.DAT")),
              persons * store::kPersonRecordSize);
    EXPECT_EQ(std::filesystem::file_size(Path("DATA/FAMILY.DAT")),
              families * store::kFamilyRecordSize);
    EXPECT_GT(persons, 1u);
    for (size_t n = 1; n < persons; ++n)
      EXPECT_EQ(PersonOnDisk(n).FirstName, "P" + std::to_string(n)) << n;
    if (c.pass == 3) {
      // Sixty persons and record zero make 61. The bounds on the families mean that at least one
      // of the thirty was stored and at least one was not, so the disk did fill up between them.
      EXPECT_EQ(persons, 61u) << "every person was stored before pass 3";
      EXPECT_GT(families, 1u);
      EXPECT_LT(families, 31u);
    }
    ExpectLinksWhole("after the full disk");
  }
}

}  // namespace
}  // namespace import_test
