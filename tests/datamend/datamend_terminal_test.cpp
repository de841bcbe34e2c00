// The built program on a real terminal inside tmux: the questions answered
// with keys as tmux sends them, the log on the screen, and the end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "datamend_fixture.h"

namespace datamend_test {
namespace {

class DatamendTerminalTest : public DatamendTest {
 protected:
  void SetUp() override {
    DatamendTest::SetUp();
    socket_ = "ks-datamend-" + std::to_string(getpid());
  }
  void TearDown() override {
    Tmux("kill-server");
    DatamendTest::TearDown();
  }
  std::string Tmux(const std::string& arguments) const {
    const std::string command =
        "tmux -L " + socket_ + " -f /dev/null " + arguments + " 2>/dev/null";
    std::string out;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, got);
      pclose(pipe);
    }
    return out;
  }
  std::string Pane() const { return Tmux("capture-pane -p -t dm"); }
  // Waits up to five seconds for the pane to show `text`.
  bool WaitFor(const std::string& text) const {
    for (int i = 0; i < 100; ++i) {
      if (Pane().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::string socket_;
};

TEST_F(DatamendTerminalTest, RepairsADatabaseAnsweredWithKeys) {
  if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  Database db(5, 1);
  db.Marry(1, 1, 2, {3});
  db.Person(4).FatherRecord = 40;
  WriteDatabase(db);
  WriteSettingsFile("TEST");
  WriteConfigFile("TEST");
  const std::string program = std::string(KS_BINARY_DIR) + "/datamend";
  Tmux("new-session -d -x 80 -y 25 -s dm \"cd '" + Path("").string() +
       "' && env LANG=C.UTF-8 TERM=xterm '" + program + "'; echo exit=$?; sleep 30\"");

  ASSERT_TRUE(WaitFor("Continue? N")) << Pane();
  Tmux("send-keys -t dm y");
  ASSERT_TRUE(WaitFor("(ESC=Abort)")) << Pane();
  EXPECT_NE(Pane().find("TEST"), std::string::npos);  // the current database is offered
  Tmux("send-keys -t dm Enter");
  ASSERT_TRUE(WaitFor("Press any key.")) << Pane();
  EXPECT_NE(Pane().find("Done!  You should reindex the database now."), std::string::npos);
  Tmux("send-keys -t dm Space");
  ASSERT_TRUE(WaitFor("exit=0")) << Pane();
  EXPECT_EQ(PersonsOnDisk().at(4).FatherRecord, 0);
}

}  // namespace
}  // namespace datamend_test
