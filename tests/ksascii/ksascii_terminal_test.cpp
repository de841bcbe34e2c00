// End-to-end runs of the real ksascii program in a tmux pane of 80x25: the
// menu, an export with its questions and bar, and the file it writes, which
// equals the command line's.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/shell_command.h"
#include "tests/support/temp_program_dir.h"
#include "tests/support/tmux_session.h"
#include "tools/database_generator.h"

namespace {

using test_support::ShellQuote;
using test_support::TmuxSession;

const std::string kProgram = std::string(KS_BINARY_DIR) + "/ksascii";

// The semicolon before echo lets the exit status be printed after a failure too, and the sleep
// holds the pane open so that the test can still read it. The arguments are appended unquoted, so
// a caller passes them with a leading space.
std::string KsasciiIn(const std::filesystem::path& dir, const std::string& arguments = "") {
  return "cd " + ShellQuote(dir.string()) + " && " + ShellQuote(kProgram) + arguments +
         "; echo KSASCII_EXIT=$?; sleep 60";
}

// 200 generated persons, each with every supplementary record.
void GenerateWithEveryRecord(const test_support::TempProgramDir& dir) {
  tools::GeneratorOptions options;
  options.persons = 200;
  options.allFlags = true;
  tools::GenerateDatabase(options, dir.Root().string());
}

TEST(KsasciiTerminal, ExportAllPersonsMatchesTheCommandLine) {
  SKIP_WITHOUT_TMUX();
  test_support::TempProgramDir dir("ksascii_e2e_");
  GenerateWithEveryRecord(dir);
  {
    // The block destroys the session object before the command line runs in the same directory.
    TmuxSession tmux(KsasciiIn(dir.Root()));
    ASSERT_TRUE(tmux.WaitForText("Ascii Export Menu")) << tmux.Screen();
    const std::string menu = tmux.Screen();
    EXPECT_NE(menu.find("Current database : DEMO (200 persons"), std::string::npos) << menu;
    EXPECT_NE(menu.find("F1=Help  \u2191\u2193=Scroll  ENTER=Select  ESC=Exit Program"),
              std::string::npos)
        << menu;
    EXPECT_NE(menu.find("Export One Person and Ancestors"), std::string::npos) << menu;
    tmux.Keys("F1");
    // The word is spelled as the help text shows it. Waiting until it is gone makes sure that the
    // next keys reach the menu and not the help box.
    ASSERT_TRUE(tmux.WaitForText("explainations")) << tmux.Screen();
    tmux.Keys("x");
    ASSERT_TRUE(tmux.WaitUntilGone("explainations")) << tmux.Screen();

    // The bar starts on the first item, so two Downs reach the third, the export of all persons.
    // Each later step waits for its own screen before sending keys, because the program runs in a
    // separate process.
    tmux.Keys("Down Down Enter");
    ASSERT_TRUE(tmux.WaitForText("Export Person Database")) << tmux.Screen();
    tmux.Keys("F10");
    ASSERT_TRUE(tmux.WaitForText("(ASC extension assumed)")) << tmux.Screen();
    tmux.Type("PEOPLE");
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitForText("| (pipe symbol)")) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find("Data will be exported to PEOPLE.ASC"), std::string::npos);
    // The box opens on the comma; two Downs pass the star and stop at the pipe.
    tmux.Keys("Down Down Enter");
    ASSERT_TRUE(tmux.WaitForText("Done!  Press any key.")) << tmux.Screen();
    const std::string done = tmux.Screen();
    EXPECT_NE(done.find("The delimiter will be: |"), std::string::npos) << done;
    // A finished bar is 50 full blocks, then two spaces and the percentage. The program's block
    // character reaches the terminal as U+2588.
    EXPECT_NE(done.find("Percent complete:  " +
                        [] {
                          std::string bar;
                          for (int i = 0; i < 50; ++i) bar += "\u2588";
                          return bar;
                        }() +
                        "  100%"),
              std::string::npos)
        << done;
    tmux.Keys("x");
    ASSERT_TRUE(tmux.WaitForText("Ascii Export Menu")) << tmux.Screen();
    tmux.Keys("Escape");
    ASSERT_TRUE(tmux.WaitForText("KSASCII_EXIT=0")) << tmux.Screen();
  }
  // The delimiter must match the one picked on the screen, and its quotes keep the shell from
  // reading it as a pipeline.
  const std::string command = "cd " + ShellQuote(dir.Root().string()) + " && " +
                              ShellQuote(kProgram) +
                              " --persons CMD.ASC --delimiter '|'; echo EXIT=$?";
  EXPECT_NE(test_support::RunShell(command + " 2>&1").output.find("EXIT=0"), std::string::npos);
  const std::string screen = test_support::ReadHostText(dir.Path("PEOPLE.ASC"));
  // Equality alone would also hold for two files cut short in the same way. At 36 lines a person
  // and more than 20 bytes a line on average, 200 persons must give over 144000 bytes.
  ASSERT_GT(screen.size(), 200u * 36 * 20);
  EXPECT_EQ(screen, test_support::ReadHostText(dir.Path("CMD.ASC")));
}

// Export One Person and Ancestors from the person selection screen: the
// record typed in its field, F10, the file, delimiter, generations and
// empty-records questions, and back on the screen; the file equals the
// command line's.
TEST(KsasciiTerminal, AncestorsFromTheSelectionScreenMatchTheCommandLine) {
  SKIP_WITHOUT_TMUX();
  test_support::TempProgramDir dir("ksascii_e2e_");
  GenerateWithEveryRecord(dir);
  {
    TmuxSession tmux(KsasciiIn(dir.Root()));
    ASSERT_TRUE(tmux.WaitForText("Ascii Export Menu")) << tmux.Screen();
    tmux.Keys("Down Enter");
    ASSERT_TRUE(tmux.WaitForText("Export One Person and Ancestors")) << tmux.Screen();
    // The number goes into the record field, and the wait after Enter confirms that person 150 is
    // loaded before F10 acts on it.
    tmux.Type("150");
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitForText("Person record #: 150")) << tmux.Screen();
    tmux.Keys("F10");
    ASSERT_TRUE(tmux.WaitForText("(ASC extension assumed)")) << tmux.Screen();
    tmux.Type("ANC");
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitForText(", (comma)")) << tmux.Screen();
    // Enter at once accepts the comma, the item the box opens on.
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitForText("Export how many generations?")) << tmux.Screen();
    // The typed 6 replaces the preset number of generations and has to agree with the option given
    // to the command line below.
    tmux.Type("6");
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitForText("Export empty records for missing persons?")) << tmux.Screen();
    // The yes or no question takes the single key, without Enter.
    tmux.Type("Y");
    ASSERT_TRUE(tmux.WaitForText("Done!  Press any key.")) << tmux.Screen();
    // Any key leaves the finished export for the selection screen, which still holds person 150.
    // Leaving the program therefore takes two Escapes, one to the menu and one out of it.
    tmux.Keys("x");
    ASSERT_TRUE(tmux.WaitForText("F10=Export Person")) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find("Person record #: 150"), std::string::npos) << tmux.Screen();
    tmux.Keys("Escape");
    ASSERT_TRUE(tmux.WaitForText("Ascii Export Menu")) << tmux.Screen();
    tmux.Keys("Escape");
    ASSERT_TRUE(tmux.WaitForText("KSASCII_EXIT=0")) << tmux.Screen();
  }
  // No delimiter is given here, so this also checks that the command line's default is the comma
  // accepted on the screen.
  const std::string command = "cd " + ShellQuote(dir.Root().string()) + " && " +
                              ShellQuote(kProgram) +
                              " --ancestors 150 CMD.ASC --generations 6 --empty; echo EXIT=$?";
  EXPECT_NE(test_support::RunShell(command + " 2>&1").output.find("EXIT=0"), std::string::npos);
  const std::string screen = test_support::ReadHostText(dir.Path("ANC.ASC"));
  // Two empty files would compare equal, so the export must hold something first.
  ASSERT_FALSE(screen.empty());
  EXPECT_EQ(screen, test_support::ReadHostText(dir.Path("CMD.ASC")));
}

TEST(KsasciiTerminal, MissingConfigurationMessageStaysVisible) {
  SKIP_WITHOUT_TMUX();
  test_support::TempProgramDir dir("ksascii_e2e_empty_");
  {
    TmuxSession tmux(KsasciiIn(dir.Root(), " mono"));
    ASSERT_TRUE(tmux.WaitForText("KSASCII_EXIT=0")) << tmux.Screen();
    // The match is at the very start of the pane, so nothing may be printed above the message.
    EXPECT_TRUE(
        tmux.Screen().starts_with("This utility program works with the Kinstead v1.15 genealogy\n"))
        << tmux.Screen();
  }
  // The directory began empty and must stay so: the run may not create a configuration or data
  // files.
  EXPECT_TRUE(std::filesystem::is_empty(dir.Root()));
}

}  // namespace
