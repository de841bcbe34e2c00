// ksged --preview FILE: its lines and figures, where it runs and what it
// leaves, its failures, and that it lists what the screen lists.
#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "config/palette.h"
#include "ksged/command_line.h"
#include "platform/file_faults.h"
#include "tests/ksged/preview_test_fixture.h"
#include "tests/support/full_disk.h"
#include "tests/support/saved_environment.h"
#include "text/cp437.h"
#include "text/text_utils.h"
#include "tui/screen.h"

namespace preview_test {
namespace {

namespace fs = std::filesystem;

// The screen comparison at the end gives this file's person count, 56, by hand, so a person added
// to the file means a new number there.
const std::string kDemoFile = std::string(KS_SOURCE_DIR) + "/tools/demo/FAMILY.GED";
// A file of another program: UTF-8 without a byte-order mark, accented
// names, alternate names, citations with dates inside events.
const std::string kOtherProgramFile = std::string(KS_SOURCE_DIR) + "/tests/ksged/data/OTHERPRG.GED";

// The streams are kept apart because the list goes to out, while the figures and the failure
// messages go to err.
struct CommandRun {
  int code = 0;
  std::string out;
  std::string err;
};

// Runs the command line inside the test process, so relative file names are resolved against the
// directory that SetUp made current.
CommandRun RunCommand(const std::vector<std::string>& words) {
  std::ostringstream out, err;
  CommandRun run;
  run.code = ksged::RunCommandLine(words, out, err, {});
  run.out = out.str();
  run.err = err.str();
  return run;
}

// A closing newline gives no extra empty entry, and empty text gives an empty vector, so tests
// that index the result check its size first where it matters.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A directory of its own for the command's temporary directories, so that
// the test sees what is left there.
class PreviewCommandTest : public ::testing::Test {
 protected:
  // TMPDIR has to point into dir_ before a command runs. The current directory is a separate empty
  // one, so a stray file in either place shows up.
  void SetUp() override {
    fs::create_directory(dir_.Path("tmp"));
    environment_.Set("TMPDIR", dir_.Path("tmp").string());
    fs::create_directory(dir_.Path("here"));
    fs::current_path(dir_.Path("here"));
  }
  // Leaves here/ while dir_ still exists, since the members are destroyed only after TearDown.
  void TearDown() override { fs::current_path(dir_.Root()); }

  test_support::TempProgramDir dir_{"kspreviewcmd."};
  // Declared after dir_, so it is destroyed before the directory that TMPDIR points into.
  test_support::SavedEnvironment environment_;
};

TEST_F(PreviewCommandTest, ListsThePersonsAndTellsTheFiguresWithoutConfigurationOrWrites) {
  test_support::WriteHostFile(
      dir_.Path("in/TEST.GED"),
      Ged({"0 HEAD", "1 CHAR UTF-8", "0 @I1@ INDI", "1 NAME Zo\xC3\xAB /Berg/", "1 SEX F", "1 BIRT",
           "2 DATE 12  MAR   1850", "0 @I2@ INDI", "1 NAME Al /Ash/", "1 DEAT", "2 DATE 1901",
           "0 @F1@ FAM", "0 TRLR"}));
  const CommandRun run = RunCommand({"--preview", dir_.Path("in/TEST.GED").string()});
  EXPECT_EQ(run.code, 0) << run.err;
  // Fields are name, sex, birth and death, split by tabs. Al has neither sex nor birth, hence
  // three tabs before 1901; Berg's line ends in a tab for the absent death. Ash comes first though
  // it is second in the file, and the runs of blanks in the birth date shrink to one.
  EXPECT_EQ(run.out, "Ash, Al\t\t\t1901\nBerg, Zo\xC3\xAB\tF\t12 MAR 1850\t\n");
  const std::vector<std::string> figures = Lines(run.err);
  ASSERT_EQ(figures.size(), 4u) << run.err;
  EXPECT_EQ(figures[0], "Persons: 2");
  EXPECT_EQ(figures[1], "Families: 1");
  // A person counts 696 bytes and a family 209, here 1601. The demo family's 56 persons and 14
  // families give 38976 + 2926 = 41902 by the same rule.
  EXPECT_EQ(figures[2], "Bytes needed: " + std::to_string(2 * 696 + 209));
  EXPECT_TRUE(figures[3].starts_with("Bytes free: ")) << figures[3];
  // The label is 12 characters long, so the number starts at 12. Its value depends on the machine,
  // so it need only be positive.
  EXPECT_GT(std::stoll(figures[3].substr(12)), 0);
  EXPECT_TRUE(fs::is_empty(dir_.Path("here"))) << "nothing is written into the current directory";
  EXPECT_TRUE(fs::is_empty(dir_.Path("tmp"))) << "the temporary directory is removed";
}

TEST_F(PreviewCommandTest, AStandardOutputThatCannotBeWrittenIsToldAndNothingIsLeft) {
  test_support::WriteHostFile(dir_.Path("here/TEST.GED"), NumberedPersons(10));
  std::ostringstream out, err;
  // With badbit set every insertion fails, which stands for an output that cannot be written.
  // PreviewCommand is called directly and so takes the file name without the --preview word.
  out.setstate(std::ios::badbit);
  EXPECT_EQ(ksged::PreviewCommand({"TEST.GED"}, out, err), 1);
  EXPECT_NE(err.str().find("cannot be written to standard output"), std::string::npos) << err.str();
  EXPECT_EQ(test_support::HostNames(dir_.Path("here")), std::vector<std::string>{"TEST.GED"});
  EXPECT_TRUE(fs::is_empty(dir_.Path("tmp")));
}

TEST_F(PreviewCommandTest, AFileWithoutPersonsListsNothing) {
  test_support::WriteHostFile(dir_.Path("here/EMPTY.GED"), Ged({"0 HEAD", "0 TRLR"}));
  const CommandRun run = RunCommand({"--preview", "EMPTY.GED"});
  // No persons is still a success, and the figures are still told.
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Lines(run.err).front(), "Persons: 0");
}

TEST_F(PreviewCommandTest, FailuresEndWithTheirCodeAndLeaveNothing) {
  test_support::WriteHostFile(dir_.Path("in/TEST.GED"), NumberedPersons(3000));
  // create_directory makes only the last level, so in/ must already be there from the file written
  // above.
  fs::create_directory(dir_.Path("in/FOLDER.GED"));
  struct Case {
    std::string name;
    std::vector<std::string> words;
    int code;
    std::string message;
    // Returns the errno a file call is to fail with, or 0 to let it through.
    platform::FileFaultHook fault;
  };
  // Matches by the end of the path, so only the input file is hit. The hooks below hold it by
  // reference, so it must outlive the cases.
  const auto inTest = [](const platform::FileCall& call, platform::FileCallKind kind) {
    return call.kind == kind && call.hostPath.ends_with("TEST.GED");
  };
  const std::string file = dir_.Path("in/TEST.GED").string();
  // Code 2 stands for an input that cannot be read, 101 for the failed temporary file and 1 for
  // wrong usage.
  const std::vector<Case> cases = {
      {"missing", {"--preview", "NOSUCH.GED"}, 2, "NOSUCH.GED: file not found", {}},
      {"a directory", {"--preview", dir_.Path("in/FOLDER.GED").string()}, 2, "is a directory", {}},
      {"unreadable",
       {"--preview", file},
       2,
       "cannot be read (DOS error 5",
       [&](const platform::FileCall& call) {
         return inTest(call, platform::FileCallKind::Open) ? EACCES : 0;
       }},
      {"a read failing midway",
       {"--preview", file},
       2,
       "cannot be read (DOS error 100",
       [&](const platform::FileCall& call) {
         // Reads up to offset 50000 succeed, so the failure comes midway. The 3000 persons must
         // keep the file longer than that, or the fault would never strike.
         return inTest(call, platform::FileCallKind::Read) && call.offset > 50000 ? EIO : 0;
       }},
      {"a full disk for KS.TMP",
       {"--preview", file},
       101,
       "a temporary file failed (DOS error 101",
       [](const platform::FileCall& call) {
         // The write at offset 0 goes through, so the disk fills up when KS.TMP already exists and
         // has to be removed.
         return call.kind == platform::FileCallKind::Write && call.hostPath.ends_with("KS.TMP") &&
                        call.offset > 0
                    ? ENOSPC
                    : 0;
       }},
      {"no file", {"--preview"}, 1, "usage: ksged --preview FILE", {}},
      {"two files", {"--preview", "A.GED", "B.GED"}, 1, "usage: ksged --preview FILE", {}},
  };
  for (const Case& c : cases) {
    CommandRun run;
    {
      // The fault lasts for this block only, so the checks below and the next case use the file
      // system without it.
      platform::FileFaultScope scope(c.fault);
      run = RunCommand(c.words);
    }
    EXPECT_EQ(run.code, c.code) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
    // Even a read failing midway lists nobody, so no line may be printed before the whole file has
    // been read.
    EXPECT_EQ(run.out, "") << c.name;
    EXPECT_TRUE(fs::is_empty(dir_.Path("here"))) << c.name;
    EXPECT_TRUE(fs::is_empty(dir_.Path("tmp"))) << c.name;
  }
}

class PreviewVersusScreenTest : public PreviewTest {
 protected:
  // The screen's list, person by person: the cursor is moved down the whole
  // list and the row under it read each time.
  std::vector<std::string> ListedOnTheScreen(const std::string& hostFile, size_t persons) {
    // One test calls this for two files in the same directory, so the second copy must replace the
    // first.
    fs::copy_file(hostFile, Path("TEST.GED"), fs::copy_options::overwrite_existing);
    test_support::ScriptKeys(Term(), {"TEST", "Enter", "x"});
    for (size_t k = 1; k < persons; ++k) test_support::ScriptKeys(Term(), {"Down"});
    test_support::ScriptKeys(Term(), {"Esc"});
    std::vector<std::string> lines;
    const size_t listKeys = persons;  // the Downs and ESC
    // The hook runs once a key has been taken from the script but before the list acts on it, so
    // the row read is the one before the move. With 56 persons it records at 55 pending keys down
    // to 0: 55 Downs and the ESC, 56 rows.
    tui::Keyboard().keyHook = [&](uint8_t&) {
      if (Term().Pending() >= listKeys) return;
      const platform::ScreenGrid& g = platform::TheDisplay().grid;
      const uint8_t cursor = tui::MakeAttr(config::Palette().Black, config::Palette().Cyan);
      int row = 0;
      // The cursor row is known only by its colours, black on cyan, in the list's rows 5 to 23.
      for (int r = 5; r <= 23; ++r)
        if (g.At(2, r).attr == cursor) row = r;
      // The screen holds code page 437 bytes padded with blanks; trimmed and turned into UTF-8
      // they can be compared with the command's output.
      const auto field = [&](int column, int width) {
        return text::Cp437ToUtf8(text::Trim(TextAt(g, column, row, width), 'B'));
      };
      lines.push_back(field(3, 39) + "\t" + field(42, 1) + "\t" + field(46, 15) + "\t" +
                      field(63, 15));
    };
    ksged::PreviewGedcom();
    // The hook refers to locals of this method, so it must be gone before the return.
    tui::Keyboard().keyHook = {};
    // A key left over would mean that the preview ended before the script did.
    EXPECT_EQ(Term().Pending(), 0u);
    return lines;
  }
};

// Trailing blanks of the names do not survive the screen's reading; the
// command's lines are compared without them.
std::string WithoutTrailingBlanksOfName(const std::string& line) {
  // Each line must hold a tab: without one, substr would throw. "Ash \tM" becomes "Ash\tM", and
  // the fields after the name stay untouched.
  const size_t tab = line.find('\t');
  return text::Trim(line.substr(0, tab), 'R') + line.substr(tab);
}

TEST_F(PreviewVersusScreenTest, TheCommandListsThePersonsOfTheScreenInItsOrder) {
  for (const auto& [file, persons] :
       {std::pair{kDemoFile, size_t{56}}, std::pair{kOtherProgramFile, size_t{12}}}) {
    std::ostringstream out, err;
    ASSERT_EQ(ksged::PreviewCommand({file}, out, err), 0) << err.str();
    std::vector<std::string> command = Lines(out.str());
    for (std::string& line : command) line = WithoutTrailingBlanksOfName(line);
    // Checked before the screen run, because the count decides how many Downs are scripted.
    ASSERT_EQ(command.size(), persons) << file;
    EXPECT_EQ(ListedOnTheScreen(file, persons), command) << file;
  }
}

TEST(PreviewOtherProgramTest, AccentedNamesComeOutInUtf8AsTheirCodePage437FormsAllow) {
  std::ostringstream out, err;
  ASSERT_EQ(ksged::PreviewCommand({kOtherProgramFile}, out, err), 0) << err.str();
  const std::vector<std::string> lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 12u);
  // A person without NAME sorts first; letters code page 437 lacks lose
  // their accents; the first "/" starts the surname, a suffix after it stays.
  EXPECT_EQ(lines[0], "\tU\t1902\t");
  EXPECT_EQ(lines[1], "???, Margarete\tF\t\t");
  EXPECT_EQ(lines[2], "Kierkegaard, Soren\tM\t5 MAY 1813\t11 NOV 1855");
  // Code page 437 has these accented letters, so they survive the way there and back to UTF-8.
  EXPECT_EQ(lines[5], "M\xC3\xBCller, Ren\xC3\xA9 \xC3\x89mile\tM\t12 MAR 1850\tABT 1921");
  EXPECT_EQ(lines[7], "Orsted, \xC3\x89lise (Dr.)\tF\t9 SEP 1901\t");
  EXPECT_EQ(lines[8], "Walesa, Lukasz\tM\t1 APR 1880\t");
  // The order follows character codes, not the alphabet: the small d comes after the W of Walesa,
  // and the accented capital of the last line after both.
  EXPECT_EQ(lines[9], "de la Tour III, Fran\xC3\xA7ois\tM\t15 JUN 1899\t");
  EXPECT_EQ(lines[11], "\xC3\x85ngstr\xC3\xB6m, \xC3\x85sa\tF\t27 AUG 1878\tAFT 1950");
  EXPECT_EQ(Lines(err.str())[1], "Families: 2");
}

}  // namespace
}  // namespace preview_test
