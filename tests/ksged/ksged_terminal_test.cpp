// End-to-end runs of the real ksged program in a tmux pane of 80x25: the
// ncurses backend, its key decoding and the way the terminal is given back.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "store/person_record.h"
#include "tests/support/shell_command.h"
#include "tests/support/temp_program_dir.h"
#include "tests/support/tmux_session.h"
#include "tools/database_generator.h"

namespace {

using test_support::ShellQuote;
using test_support::TmuxSession;

const std::string kProgram = std::string(KS_BINARY_DIR) + "/ksged";

// ksged started in `dir` with `arguments`; the shell reports its exit code
// and keeps the pane open.
std::string KsgedIn(const std::filesystem::path& dir, const std::string& arguments = "") {
  return "cd " + ShellQuote(dir.string()) + " && " + ShellQuote(kProgram) + arguments +
         "; echo KSGED_EXIT=$?; sleep 60";
}

// A generated database of `persons` persons in the directory.
void Generate(const test_support::TempProgramDir& dir, uint32_t persons) {
  tools::GeneratorOptions options;
  options.persons = persons;
  tools::GenerateDatabase(options, dir.Root().string());
}

TEST(KsgedTerminal, MenuHelpAndExitInARealTerminal) {
  SKIP_WITHOUT_TMUX();
  test_support::TempProgramDir dir("ksged_e2e_");
  Generate(dir, 50);
  {
    TmuxSession tmux(KsgedIn(dir.Root()));
    ASSERT_TRUE(tmux.WaitForText("Gedcom Menu")) << tmux.Screen();
    const std::string menu = tmux.Screen();
    EXPECT_NE(menu.find("v1.15"), std::string::npos);
    EXPECT_NE(menu.find("Current database : DEMO (50 persons"), std::string::npos) << menu;
    EXPECT_NE(menu.find("F1=Help  \u2191\u2193=Scroll  ENTER=Select  ESC=Previous Menu"),
              std::string::npos)
        << menu;
    EXPECT_NE(menu.find("8  Export Entire Database"), std::string::npos) << menu;
    EXPECT_EQ(tmux.Format("#{alternate_on}"), "1");

    tmux.Keys("F1");
    ASSERT_TRUE(tmux.WaitForText("specifcation")) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find(" Gedcom "), std::string::npos);
    tmux.Keys("x");
    ASSERT_TRUE(tmux.WaitUntilGone("specifcation")) << tmux.Screen();

    tmux.Keys("Escape");
    ASSERT_TRUE(tmux.WaitForText("KSGED_EXIT=0")) << tmux.Screen();
    EXPECT_EQ(tmux.Screen().find("Gedcom Menu"), std::string::npos) << "the shell's screen is back";
    EXPECT_EQ(tmux.Format("#{alternate_on}"), "0");
    EXPECT_EQ(tmux.Format("#{cursor_flag}"), "1") << "the cursor is shown again";
  }
  EXPECT_EQ(std::filesystem::file_size(dir.Path("KSGED.DAT")), 71u);
}

// Menu entry 3 in a real terminal: a record number, PgDn, the father, the
// spouse list and back along the history, then ESC to the menu.
// The export's questions after its file name, each at its preset answer:
// no Ancestral File submission, the submitter and the options as they stand.
void AnswerExportQuestions(TmuxSession& tmux) {
  ASSERT_TRUE(tmux.WaitForText("Is this an Ancestral File submission? N")) << tmux.Screen();
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitForText("SUBMITTER INFORMATION")) << tmux.Screen();
  tmux.Keys("F10");
  ASSERT_TRUE(tmux.WaitForText("Press F10 when you are done adjusting these settings."))
      << tmux.Screen();
  tmux.Keys("F10");
}

std::string WithoutHeaderDate(const std::string& gedcom) {
  std::string kept;
  size_t start = 0;
  while (start < gedcom.size()) {
    size_t end = gedcom.find('\n', start);
    end = end == std::string::npos ? gedcom.size() : end + 1;
    std::string_view line(gedcom.data() + start, end - start);
    if (!line.starts_with("1 DATE ")) kept += line;
    start = end;
  }
  return kept;
}

TEST(KsgedTerminal, PersonSelectionScreenBrowsesAndJumps) {
  SKIP_WITHOUT_TMUX();
  test_support::TempProgramDir dir("ksged_e2e_");
  Generate(dir, 300);
  TmuxSession tmux(KsgedIn(dir.Root()));
  ASSERT_TRUE(tmux.WaitForText("Gedcom Menu")) << tmux.Screen();
  tmux.Keys("3");
  ASSERT_TRUE(tmux.WaitForText("Export Individual")) << tmux.Screen();
  tmux.Type("150");
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitForText("Person record #: 150")) << tmux.Screen();
  tmux.Keys("PgDn");
  ASSERT_TRUE(tmux.WaitForText("Person record #: 151")) << tmux.Screen();
  tmux.Keys("F");
  ASSERT_TRUE(tmux.WaitUntilGone("Person record #: 151")) << tmux.Screen();
  tmux.Keys("S");
  ASSERT_TRUE(tmux.WaitForText(" Spouses ")) << tmux.Screen();
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitUntilGone(" Spouses ")) << tmux.Screen();
  tmux.Keys("B");
  ASSERT_TRUE(tmux.WaitForText("Person record #: 151")) << tmux.Screen();
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitForText("Gedcom Menu")) << tmux.Screen();
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitForText("KSGED_EXIT=0")) << tmux.Screen();
}

// After `datamend --reindex`, menu entry 3's F6 finds persons by surname:
// the start of a surname, ENTER on a row, that person's panel, the children
// list (a search window of its own) and back to the menu.
TEST(KsgedTerminal, SurnameSearchAfterAReindexFindsThePerson) {
  SKIP_WITHOUT_TMUX();
  test_support::TempProgramDir dir("ksged_e2e_search_");
  Generate(dir, 300);
  const std::string reindex = "cd " + ShellQuote(dir.Root().string()) + " && " +
                              ShellQuote(std::string(KS_BINARY_DIR) + "/datamend") +
                              " --reindex DEMO; echo EXIT=$?";
  ASSERT_NE(test_support::RunShell(reindex + " 2>&1").output.find("EXIT=0"), std::string::npos);
  // The name of person 150 as the database holds it.
  const std::string bytes = test_support::ReadHostText(dir.Path("DATA/PERSON.DAT"));
  ASSERT_GE(bytes.size(), 151 * store::kPersonRecordSize);
  const store::PersonRecord person = store::UnpackPerson(
      std::span(reinterpret_cast<const uint8_t*>(bytes.data()) + 150 * store::kPersonRecordSize,
                store::kPersonRecordSize));
  ASSERT_GE(person.Surname.size(), 3u);
  std::string start = person.Surname.substr(0, 3);
  for (char& c : start) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  TmuxSession tmux(KsgedIn(dir.Root()));
  ASSERT_TRUE(tmux.WaitForText("Gedcom Menu")) << tmux.Screen();
  tmux.Keys("3");
  ASSERT_TRUE(tmux.WaitForText("Export Individual")) << tmux.Screen();
  tmux.Keys("F6");
  ASSERT_TRUE(tmux.WaitForText("Search Which Index?")) << tmux.Screen();
  tmux.Keys("2");
  ASSERT_TRUE(tmux.WaitForText("Start at:")) << tmux.Screen();
  tmux.Type(start);
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitForText("Find person by surname")) << tmux.Screen();
  ASSERT_TRUE(tmux.WaitForText(person.Surname + ", ")) << tmux.Screen();
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitUntilGone("Find person by surname")) << tmux.Screen();
  const std::string panel = tmux.Screen();
  EXPECT_NE(panel.find("Last : " + person.Surname), std::string::npos) << panel;
  tmux.Keys("K");
  ASSERT_TRUE(tmux.WaitForText("Find child")) << tmux.Screen();
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitUntilGone("Find child")) << tmux.Screen();
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitForText("Gedcom Menu")) << tmux.Screen();
  tmux.Keys("Escape");
  ASSERT_TRUE(tmux.WaitForText("KSGED_EXIT=0")) << tmux.Screen();
}

// Menu entry 6: F10 on a person, the questions at their answers, the
// half-relatives question and the phase lines, "Done!", the selection screen
// on the start person again; the file equals the command line's.
TEST(KsgedTerminal, RelativesExportFromTheSelectionScreenMatchesTheCommandLine) {
  SKIP_WITHOUT_TMUX();
  test_support::TempProgramDir dir("ksged_e2e_relatives_");
  Generate(dir, 300);
  {
    TmuxSession tmux(KsgedIn(dir.Root()));
    ASSERT_TRUE(tmux.WaitForText("Gedcom Menu")) << tmux.Screen();
    tmux.Keys("6");
    ASSERT_TRUE(tmux.WaitForText("Export Individual and Relatives")) << tmux.Screen();
    tmux.Type("150");
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitForText("Person record #: 150")) << tmux.Screen();
    tmux.Keys("F10");
    ASSERT_TRUE(tmux.WaitForText("Type the name of the gedcom file to create")) << tmux.Screen();
    tmux.Keys("REL Enter");
    ASSERT_NO_FATAL_FAILURE(AnswerExportQuestions(tmux));
    ASSERT_TRUE(tmux.WaitForText("Include half-relatives in gedcom file?")) << tmux.Screen();
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitForText("Done!  Press any key.")) << tmux.Screen();
    const std::string done = tmux.Screen();
    EXPECT_NE(done.find("Looking for inlaws..."), std::string::npos) << done;
    EXPECT_NE(done.find("Sorting temporary person record file..."), std::string::npos) << done;
    tmux.Keys("x");
    ASSERT_TRUE(tmux.WaitForText("Person record #: 150")) << tmux.Screen();
    tmux.Keys("Escape");
    ASSERT_TRUE(tmux.WaitForText("Gedcom Menu")) << tmux.Screen();
    tmux.Keys("Escape");
    ASSERT_TRUE(tmux.WaitForText("KSGED_EXIT=0")) << tmux.Screen();
  }
  std::filesystem::rename(dir.Path("REL.GED"), dir.Path("SCREEN.GED"));
  const std::string command = "cd " + ShellQuote(dir.Root().string()) + " && " +
                              ShellQuote(kProgram) +
                              " --export-person 150 REL.GED --relatives; echo EXIT=$?";
  EXPECT_NE(test_support::RunShell(command + " 2>&1").output.find("EXIT=0"), std::string::npos);
  const std::string screenRun = test_support::ReadHostText(dir.Path("SCREEN.GED"));
  ASSERT_GT(screenRun.size(), 1000u);
  EXPECT_EQ(WithoutHeaderDate(screenRun),
            WithoutHeaderDate(test_support::ReadHostText(dir.Path("REL.GED"))));
}

// Menu entry 8 through every question with the preset answers, in a real
// terminal; the file equals what the command line writes for the same
// database, but for the header's date.
TEST(KsgedTerminal, ExportEntireDatabaseMatchesTheCommandLine) {
  SKIP_WITHOUT_TMUX();
  test_support::TempProgramDir dir("ksged_e2e_export_");
  Generate(dir, 120);
  {
    TmuxSession tmux(KsgedIn(dir.Root()));
    ASSERT_TRUE(tmux.WaitForText("Gedcom Menu")) << tmux.Screen();
    tmux.Keys("8");
    ASSERT_TRUE(tmux.WaitForText("Type the name of the gedcom file to create")) << tmux.Screen();
    tmux.Keys("OUT Enter");
    ASSERT_NO_FATAL_FAILURE(AnswerExportQuestions(tmux));
    ASSERT_TRUE(tmux.WaitForText("Done!  Press any key.")) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find("Persons exported: 120"), std::string::npos) << tmux.Screen();
    tmux.Keys("x");
    ASSERT_TRUE(tmux.WaitForText("Gedcom Menu")) << tmux.Screen();
    tmux.Keys("Escape");
    ASSERT_TRUE(tmux.WaitForText("KSGED_EXIT=0")) << tmux.Screen();
  }
  std::filesystem::rename(dir.Path("OUT.GED"), dir.Path("SCREEN.GED"));
  const std::string command = "cd " + ShellQuote(dir.Root().string()) + " && " +
                              ShellQuote(kProgram) + " --export-all OUT.GED; echo EXIT=$?";
  EXPECT_NE(test_support::RunShell(command + " 2>&1").output.find("EXIT=0"), std::string::npos);
  const std::string screenRun = test_support::ReadHostText(dir.Path("SCREEN.GED"));
  ASSERT_GT(screenRun.size(), 1000u);
  EXPECT_EQ(WithoutHeaderDate(screenRun),
            WithoutHeaderDate(test_support::ReadHostText(dir.Path("OUT.GED"))));
}

// A folder typed wrong at the export's file prompt is a user's slip, not a
// failure: the program says so and asks again, and goes on to export.
TEST(KsgedTerminal, ExportPromptTellsOfAMissingFolderAndAsksAgain) {
  SKIP_WITHOUT_TMUX();
  test_support::TempProgramDir dir("ksged_e2e_nosuch_");
  Generate(dir, 30);
  {
    TmuxSession tmux(KsgedIn(dir.Root()));
    ASSERT_TRUE(tmux.WaitForText("Gedcom Menu")) << tmux.Screen();
    tmux.Keys("8");
    ASSERT_TRUE(tmux.WaitForText("Type the name of the gedcom file to create")) << tmux.Screen();
    tmux.Type("NOSUCH\\X");
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitForText("NOSUCH\\X.GED: the path does not exist.")) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find("Type another name.  Press any key."), std::string::npos);
    tmux.Keys("x");
    ASSERT_TRUE(tmux.WaitUntilGone("the path does not exist")) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find("Type the name of the gedcom file to create"), std::string::npos)
        << tmux.Screen();
    tmux.Keys("M-d");
    tmux.Type("OUT");
    tmux.Keys("Enter");
    ASSERT_NO_FATAL_FAILURE(AnswerExportQuestions(tmux));
    ASSERT_TRUE(tmux.WaitForText("Done!  Press any key.")) << tmux.Screen();
    tmux.Keys("x");
    ASSERT_TRUE(tmux.WaitForText("Gedcom Menu")) << tmux.Screen();
    tmux.Keys("Escape");
    ASSERT_TRUE(tmux.WaitForText("KSGED_EXIT=0")) << tmux.Screen();
  }
  EXPECT_FALSE(std::filesystem::exists(dir.Path("NOSUCH")));
  const std::string gedcom = test_support::ReadHostText(dir.Path("OUT.GED"));
  EXPECT_NE(gedcom.find("1 FILE OUT.GED\r\n"), std::string::npos);
  EXPECT_TRUE(gedcom.ends_with("0 TRLR\r\n"));
}

// Without CONFIG.DAT the message is written before the screen is taken
// over, so it stays in the terminal after the program has ended.
TEST(KsgedTerminal, MissingConfigurationMessageStaysVisible) {
  SKIP_WITHOUT_TMUX();
  test_support::TempProgramDir dir("ksged_e2e_empty_");
  {
    TmuxSession tmux(KsgedIn(dir.Root(), " MONO"));
    ASSERT_TRUE(tmux.WaitForText("KSGED_EXIT=0")) << tmux.Screen();
    const std::string expected =
        "CONFIG.DAT file not found!  It must be in the same directory as KSGED.EXE\n"
        "\n"
        "If you have not run KINSTEAD.EXE at least once, you must do so to create the\n"
        "data files.\n"
        "KSGED_EXIT=0\n";
    EXPECT_EQ(tmux.Screen().substr(0, expected.size()), expected);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.Root()));
}

// Menu entry 1 on the demo family in a real terminal: the header and the
// counters, the sorted list, a page down, the information window, and back
// to the menu with KS.TMP gone.
TEST(KsgedTerminal, PreviewOfTheDemoFamilyListsItAndReturnsToTheMenu) {
  SKIP_WITHOUT_TMUX();
  test_support::TempProgramDir dir("ksged_e2e_preview_");
  Generate(dir, 10);
  std::filesystem::copy_file(std::string(KS_SOURCE_DIR) + "/tools/demo/FAMILY.GED",
                             dir.Path("FAMILY.GED"));
  {
    TmuxSession tmux(KsgedIn(dir.Root()));
    ASSERT_TRUE(tmux.WaitForText("Gedcom Menu")) << tmux.Screen();
    tmux.Keys("1");
    ASSERT_TRUE(tmux.WaitForText("Type the name of the gedfile to preview and press ENTER"))
        << tmux.Screen();
    tmux.Type("family");
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitForText("Press any key to view the persons that are in this gedfile."))
        << tmux.Screen();
    const std::string reading = tmux.Screen();
    EXPECT_NE(reading.find("Created by: Kinstead"), std::string::npos) << reading;
    EXPECT_NE(reading.find("Persons : 56"), std::string::npos) << reading;
    EXPECT_NE(reading.find("Families: 14"), std::string::npos) << reading;
    EXPECT_TRUE(std::filesystem::exists(dir.Path("KS.TMP")));
    tmux.Keys("x");
    ASSERT_TRUE(tmux.WaitForText("Gedcom File Preview")) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find("Abernathy, Arthur Joseph"), std::string::npos) << tmux.Screen();
    tmux.Keys("PgDn");
    ASSERT_TRUE(tmux.WaitForText("Hartwell, Edward Hugh")) << tmux.Screen();
    tmux.Keys("End");
    ASSERT_TRUE(tmux.WaitForText("PryceJr, Albert Oscar")) << tmux.Screen();
    tmux.Keys("i");
    ASSERT_TRUE(tmux.WaitForText("Gedcom File Information")) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find("41902 total bytes needed"), std::string::npos) << tmux.Screen();
    tmux.Keys("x");
    ASSERT_TRUE(tmux.WaitUntilGone("Gedcom File Information")) << tmux.Screen();
    tmux.Keys("Escape");
    ASSERT_TRUE(tmux.WaitForText("Gedcom Menu")) << tmux.Screen();
    EXPECT_FALSE(std::filesystem::exists(dir.Path("KS.TMP")));
    tmux.Keys("Escape");
    ASSERT_TRUE(tmux.WaitForText("KSGED_EXIT=0")) << tmux.Screen();
  }
  EXPECT_FALSE(std::filesystem::exists(dir.Path("KS.TMP")));
  EXPECT_FALSE(std::filesystem::exists(dir.Path("KSINDEX.TMP")));
}

}  // namespace
