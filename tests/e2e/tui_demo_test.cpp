// The demo program on the real terminal backend inside tmux: key decoding of
// what tmux sends, the screen as tmux shows it, resize, suspend, signals and
// the terminal modes after the program has ended.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/shell_command.h"
#include "tests/support/tmux_session.h"

namespace {

using test_support::ShellQuote;
using test_support::TmuxSession;

const std::string kDemo = std::string(KS_BINARY_DIR) + "/tui_demo";

std::string Collapse(const std::string& screen) {
  std::string text;
  for (char c : screen) {
    if (c == '\n') c = ' ';
    if (c == ' ' && (text.empty() || text.back() == ' ')) continue;
    text += c;
  }
  return text;
}

std::string DemoShell() {
  const std::string shell = access("/bin/bash", X_OK) == 0 ? "bash --norc --noprofile" : "sh";
  return "env LANG=C.UTF-8 PS1='$ ' " + shell;
}

// A session running a shell, from which the demo is started.
class DemoSession : public TmuxSession {
 public:
  DemoSession() : TmuxSession(DemoShell()), modes_(::testing::TempDir() + Socket() + ".stty") {}
  ~DemoSession() { std::remove(modes_.c_str()); }

  // Waits for a text on the screen read as one line (line ends and runs of
  // blanks as one blank); a failure shows the screen.
  bool WaitForText(const std::string& text) const {
    std::string screen;
    bool found =
        WaitFor([&](const std::string& s) { return Collapse(s).find(text) != std::string::npos; },
                std::chrono::seconds(10), &screen);
    if (!found) ADD_FAILURE() << "waited for \"" << text << "\"; the screen reads:\n" << screen;
    return found;
  }

  // Starts the demo from the shell; the shell then reports its exit code and
  // whether the terminal modes are those from before.
  void RunDemo(const std::string& argument) const {
    Keys(ShellQuote("stty -g > " + modes_ + "; " + kDemo + " " + argument +
                    "; echo exit=$?; stty -g | cmp -s - " + modes_ + " && echo modes-restored") +
         " Enter");
  }
  // Runs the demo and waits for its screen; returns its process id.
  int StartDemo() const {
    RunDemo("");
    if (!WaitForText("Terminal demo")) return -1;
    std::string screen = Collapse(Screen());
    size_t at = screen.find("Process ");
    return at == std::string::npos ? -1 : std::atoi(screen.c_str() + at + 8);
  }
  void ExpectTerminalRestored() const {
    EXPECT_TRUE(WaitForText("modes-restored"));
    EXPECT_EQ(Format("#{alternate_on} #{cursor_flag} #{keypad_cursor_flag} #{keypad_flag}"),
              "0 1 0 0");
    EXPECT_EQ(Format("#{mouse_any_flag} #{mouse_standard_flag} #{mouse_button_flag}"), "0 0 0");
    std::string screen = Screen();
    EXPECT_NE(screen.find("tui_demo: before the full screen"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Terminal demo"), std::string::npos) << screen;
  }
  // From the menu (the first item is under the bar) to the key view.
  bool OpenKeyView() const {
    if (!WaitForText("Show keys")) return false;
    Keys("Enter");
    return WaitForText("Key demo");
  }
  // Back from the key view to the menu and out of the program with ESC.
  void EndDemo() const {
    Keys("M-x");
    if (WaitForText("Show keys")) Keys("Escape");
  }

 private:
  std::string modes_;
};

TEST(TuiDemoInTmux, KeysReachTheProgramAndTheTerminalIsRestored) {
  SKIP_WITHOUT_TMUX();
  DemoSession tmux;
  ASSERT_GT(tmux.StartDemo(), 0);
  ASSERT_TRUE(tmux.OpenKeyView());
  EXPECT_EQ(tmux.Format("#{alternate_on} #{cursor_flag} #{keypad_cursor_flag}"), "1 0 1");
  EXPECT_EQ(tmux.Format("#{mouse_standard_flag}"), "1");
  std::string screen = tmux.Screen();
  EXPECT_NE(screen.find("╔═════"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Colours"), std::string::npos) << screen;

  const std::pair<const char*, const char*> kKeys[] = {
      {"F1", "F1 (187)"},        {"F10", "F10 (196)"},       {"S-F1", "Shift-F1 (212)"},
      {"C-F5", "Ctrl-F5 (226)"}, {"M-F10", "Alt-F10 (241)"}, {"M-e", "Alt-E (146)"},
      {"M-q", "Alt-Q (144)"},    {"Up", "Up (200)"},         {"Down", "Down (208)"},
      {"Left", "Left (203)"},    {"Right", "Right (205)"},   {"Home", "Home (199)"},
      {"End", "End (207)"},      {"PPage", "PgUp (201)"},    {"NPage", "PgDn (209)"},
      {"IC", "Ins (210)"},       {"DC", "Del (211)"},        {"BTab", "Shift-Tab (143)"},
      {"Escape", "Esc (27)"},    {"Enter", "Enter (13)"},    {"BSpace", "Backspace (8)"},
      {"M-2", "F2 (188)"},       {"Tab", "Tab (9)"},         {"a", "'a' (97)"},
  };
  for (auto [key, shown] : kKeys) {
    tmux.Keys(key);
    EXPECT_TRUE(tmux.WaitForText(std::string("Last key: ") + shown)) << "key " << key;
  }
  tmux.Type("é");
  EXPECT_TRUE(tmux.WaitForText("Last key: 'é' (130)"));

  // Pasted text is typed; the line end in it is not taken as ENTER.
  tmux.Tmux("set-buffer " + ShellQuote("xy\r"));
  tmux.OnSession("paste-buffer", "-p");
  EXPECT_TRUE(tmux.WaitForText("Last key: 'y' (121)"));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_NE(Collapse(tmux.Screen()).find("'é' 'x' 'y' "), std::string::npos) << tmux.Screen();
  EXPECT_NE(Collapse(tmux.Screen()).find("Last key: 'y' (121)"), std::string::npos);

  tmux.EndDemo();
  EXPECT_TRUE(tmux.WaitForText("tui_demo: after the full screen exit=0"));
  tmux.ExpectTerminalRestored();
}

// A menu item chosen with the cursor keys, a form filled in and accepted.
TEST(TuiDemoInTmux, MenuChoiceAndFormInput) {
  SKIP_WITHOUT_TMUX();
  DemoSession tmux;
  ASSERT_GT(tmux.StartDemo(), 0);
  ASSERT_TRUE(tmux.WaitForText("Show keys"));
  tmux.Keys("Down");
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitForText("Year of birth:"));
  tmux.Type("Ann Smith");
  tmux.Keys("Tab");
  tmux.Type("1901");
  tmux.Keys("Tab");
  tmux.Type("Y");
  EXPECT_TRUE(tmux.WaitForText("Ann Smith"));
  tmux.Keys("F10");
  EXPECT_TRUE(tmux.WaitForText("Form: Ann Smith, born 1901, living"));
  EXPECT_EQ(tmux.Screen().find("Year of birth:"), std::string::npos);
  // Again, left with ESC this time.
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.WaitForText("Year of birth:"));
  tmux.Keys("Escape");
  EXPECT_TRUE(tmux.WaitForText("Form: left with ESC"));
  tmux.Keys("Escape");
  EXPECT_TRUE(tmux.WaitForText("tui_demo: after the full screen exit=0"));
  tmux.ExpectTerminalRestored();
}

TEST(TuiDemoInTmux, SmallWindowShowsANoticeAndResizeBackRedraws) {
  SKIP_WITHOUT_TMUX();
  DemoSession tmux;
  ASSERT_GT(tmux.StartDemo(), 0);
  ASSERT_TRUE(tmux.OpenKeyView());
  tmux.Keys("F3");
  ASSERT_TRUE(tmux.WaitForText("Last key: F3 (189)"));
  tmux.OnSession("resize-window", "-x 20 -y 10");
  EXPECT_TRUE(tmux.WaitForText("please make it at least 80 columns by 25 rows"));
  EXPECT_EQ(tmux.Screen().find("Key demo"), std::string::npos);
  tmux.Keys("F4");  // not a key of the program while the notice shows
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  tmux.OnSession("resize-window", "-x 80 -y 25");
  EXPECT_TRUE(tmux.WaitForText("Key demo"));
  EXPECT_TRUE(tmux.WaitForText("Last key: F3 (189)"));
  EXPECT_EQ(tmux.Screen().find("too small"), std::string::npos);
  tmux.Keys("F5");
  EXPECT_TRUE(tmux.WaitForText("Last key: F5 (191)"));
  EXPECT_EQ(Collapse(tmux.Screen()).find("F4"), std::string::npos);
  tmux.EndDemo();
  tmux.ExpectTerminalRestored();
}

TEST(TuiDemoInTmux, CtrlZSuspendsAndTheScreenReturnsOnResume) {
  SKIP_WITHOUT_TMUX();
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "job control needs bash";
  DemoSession tmux;
  ASSERT_GT(tmux.StartDemo(), 0);
  ASSERT_TRUE(tmux.OpenKeyView());
  tmux.Keys("F6");
  ASSERT_TRUE(tmux.WaitForText("Last key: F6 (192)"));
  tmux.Keys("C-z");
  EXPECT_TRUE(tmux.WaitForText("Stopped"));
  // The shell went on with its command line: the modes it found were its own.
  EXPECT_TRUE(tmux.WaitForText("exit=148 modes-restored"));
  EXPECT_EQ(tmux.Format("#{alternate_on} #{cursor_flag}"), "0 1");
  tmux.Keys("fg Enter");
  EXPECT_TRUE(tmux.WaitForText("Last key: F6 (192)"));
  EXPECT_TRUE(tmux.WaitForText("Key demo"));
  EXPECT_EQ(tmux.Format("#{alternate_on} #{mouse_standard_flag} #{keypad_cursor_flag}"), "1 1 1");
  tmux.Keys("F7");
  EXPECT_TRUE(tmux.WaitForText("Last key: F7 (193)"));
  tmux.EndDemo();
  EXPECT_TRUE(tmux.WaitForText("tui_demo: after the full screen"));
}

TEST(TuiDemoInTmux, TerminationSignalRestoresTheTerminal) {
  SKIP_WITHOUT_TMUX();
  DemoSession tmux;
  int pid = tmux.StartDemo();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_TRUE(tmux.WaitForText("exit=143"));
  tmux.ExpectTerminalRestored();
}

TEST(TuiDemoInTmux, UncaughtExceptionRestoresTheTerminal) {
  SKIP_WITHOUT_TMUX();
  DemoSession tmux;
  tmux.RunDemo("fail");
  EXPECT_TRUE(tmux.WaitForText("exit=134"));
  tmux.ExpectTerminalRestored();
  EXPECT_NE(Collapse(tmux.Screen()).find("the demo fails on purpose"), std::string::npos);
}

long CpuTicks(int pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::vector<std::string> values;
  for (std::string value; fields >> value;) values.push_back(value);
  return values.size() > 12 ? std::stol(values[11]) + std::stol(values[12]) : -1;
}

// The menu waiting in GetKey, which wakes up for its idle hook every 50 ms.
TEST(TuiDemoInTmux, WaitingForAKeyUsesNoProcessorTime) {
  SKIP_WITHOUT_TMUX();
  DemoSession tmux;
  int pid = tmux.StartDemo();
  ASSERT_GT(pid, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // start-up done
  long before = CpuTicks(pid);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  long after = CpuTicks(pid);
  ASSERT_GE(before, 0);
  double seconds = static_cast<double>(after - before) / static_cast<double>(sysconf(_SC_CLK_TCK));
  RecordProperty("idle_cpu_seconds_per_second", std::to_string(seconds));
  std::printf("idle processor time over 1 s: %.3f s\n", seconds);
  EXPECT_LE(seconds, 0.02);
  tmux.Keys("Escape");
  EXPECT_TRUE(tmux.WaitForText("exit=0"));
}

}  // namespace
