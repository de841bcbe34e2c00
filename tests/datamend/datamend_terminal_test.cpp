// The built program on a real terminal inside tmux: the questions answered
// with keys as tmux sends them, the log on the screen, and the end.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "datamend_fixture.h"
#include "tests/support/shell_command.h"
#include "tests/support/tmux_session.h"

namespace datamend_test {
namespace {

using DatamendTerminalTest = DatamendTest;
using test_support::ShellQuote;

TEST_F(DatamendTerminalTest, RepairsADatabaseAnsweredWithKeys) {
  SKIP_WITHOUT_TMUX();
  Database db(5, 1);
  db.Marry(1, 1, 2, {3});
  db.Person(4).FatherRecord = 40;
  WriteDatabase(db);
  WriteSettingsFile("TEST");
  WriteConfigFile("TEST");
  const std::string program = std::string(KS_BINARY_DIR) + "/datamend";
  test_support::TmuxSession tmux("cd " + ShellQuote(Path("").string()) +
                                 " && env LANG=C.UTF-8 TERM=xterm " + ShellQuote(program) +
                                 "; echo exit=$?; sleep 30");
  // Each wait allows the program five seconds.
  const auto waitFor = [&](const std::string& text) {
    return tmux.WaitForText(text, std::chrono::seconds(5));
  };

  ASSERT_TRUE(waitFor("Continue? N")) << tmux.Screen();
  tmux.Keys("y");
  ASSERT_TRUE(waitFor("(ESC=Abort)")) << tmux.Screen();
  EXPECT_NE(tmux.Screen().find("TEST"), std::string::npos);  // the current database is offered
  tmux.Keys("Enter");
  ASSERT_TRUE(waitFor("Press any key.")) << tmux.Screen();
  EXPECT_NE(tmux.Screen().find("Done!  You should reindex the database now."), std::string::npos);
  tmux.Keys("Space");
  ASSERT_TRUE(waitFor("exit=0")) << tmux.Screen();
  EXPECT_EQ(PersonsOnDisk().at(4).FatherRecord, 0);
}

}  // namespace
}  // namespace datamend_test
