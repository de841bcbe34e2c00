// End-to-end runs of the real ksged program in a tmux pane of 80x25: the
// ncurses backend, its key decoding and the way the terminal is given back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include "tools/database_generator.h"

namespace {

std::string Shell(const std::string& command) {
  std::string output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return output;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), n);
  pclose(pipe);
  return output;
}

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A tmux server of its own (a unique socket), killed at the end of the test.
class TmuxSession {
 public:
  TmuxSession(const std::string& command) : socket_("ksged_e2e_" + std::to_string(getpid())) {
    Shell(Tmux() + " new-session -d -x 80 -y 25 " + Quote(command));
  }
  ~TmuxSession() { Shell(Tmux() + " kill-server"); }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  std::string Screen() const { return Shell(Tmux() + " capture-pane -p"); }
  void Keys(const std::string& keys) const { Shell(Tmux() + " send-keys " + keys); }
  std::string Format(const std::string& format) const {
    std::string value = Shell(Tmux() + " display-message -p " + Quote(format));
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }
  // Waits until the pane shows (or no longer shows) a text.
  bool WaitFor(const std::string& text, bool present = true) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      if ((Screen().find(text) != std::string::npos) == present) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::string Tmux() const { return "tmux -L " + socket_; }
  std::string socket_;
};

TEST(KsgedTerminal, MenuHelpAndExitInARealTerminal) {
  if (Shell("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("ksged_e2e_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  tools::GeneratorOptions options;
  options.persons = 50;
  tools::GenerateDatabase(options, dir.string());
  const std::string program = std::string(KS_BINARY_DIR) + "/ksged";
  {
    TmuxSession tmux("cd " + Quote(dir.string()) + " && " + Quote(program) +
                     "; echo KSGED_EXIT=$?; sleep 60");
    ASSERT_TRUE(tmux.WaitFor("Gedcom Menu")) << tmux.Screen();
    const std::string menu = tmux.Screen();
    EXPECT_NE(menu.find("v1.15"), std::string::npos);
    EXPECT_NE(menu.find("Current database : DEMO (50 persons"), std::string::npos) << menu;
    EXPECT_NE(menu.find("F1=Help  \u2191\u2193=Scroll  ENTER=Select  ESC=Previous Menu"),
              std::string::npos)
        << menu;
    EXPECT_NE(menu.find("8  Export Entire Database"), std::string::npos) << menu;
    EXPECT_EQ(tmux.Format("#{alternate_on}"), "1");

    tmux.Keys("F1");
    ASSERT_TRUE(tmux.WaitFor("specifcation")) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find(" Gedcom "), std::string::npos);
    tmux.Keys("x");
    ASSERT_TRUE(tmux.WaitFor("specifcation", false)) << tmux.Screen();

    tmux.Keys("Escape");
    ASSERT_TRUE(tmux.WaitFor("KSGED_EXIT=0")) << tmux.Screen();
    EXPECT_EQ(tmux.Screen().find("Gedcom Menu"), std::string::npos) << "the shell's screen is back";
    EXPECT_EQ(tmux.Format("#{alternate_on}"), "0");
    EXPECT_EQ(tmux.Format("#{cursor_flag}"), "1") << "the cursor is shown again";
  }
  EXPECT_EQ(std::filesystem::file_size(dir / "KSGED.DAT"), 71u);
  std::filesystem::remove_all(dir);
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

std::string FileText(const std::filesystem::path& path) {
  std::string text;
  if (FILE* file = fopen(path.c_str(), "rb")) {
    std::array<char, 65536> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), file)) > 0) text.append(buffer.data(), n);
    fclose(file);
  }
  return text;
}

// Menu entry 8 through every question with the preset answers, in a real
// terminal; the file equals what the command line writes for the same
// database, but for the header's date.
TEST(KsgedTerminal, ExportEntireDatabaseMatchesTheCommandLine) {
  if (Shell("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("ksged_e2e_export_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  tools::GeneratorOptions options;
  options.persons = 120;
  tools::GenerateDatabase(options, dir.string());
  const std::string program = std::string(KS_BINARY_DIR) + "/ksged";
  {
    TmuxSession tmux("cd " + Quote(dir.string()) + " && " + Quote(program) +
                     "; echo KSGED_EXIT=$?; sleep 60");
    ASSERT_TRUE(tmux.WaitFor("Gedcom Menu")) << tmux.Screen();
    tmux.Keys("8");
    ASSERT_TRUE(tmux.WaitFor("Type the name of the gedcom file to create")) << tmux.Screen();
    tmux.Keys("OUT Enter");
    ASSERT_TRUE(tmux.WaitFor("Is this an Ancestral File submission? N")) << tmux.Screen();
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.WaitFor("SUBMITTER INFORMATION")) << tmux.Screen();
    tmux.Keys("F10");
    ASSERT_TRUE(tmux.WaitFor("Press F10 when you are done adjusting these settings."))
        << tmux.Screen();
    tmux.Keys("F10");
    ASSERT_TRUE(tmux.WaitFor("Done!  Press any key.")) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find("Persons exported: 120"), std::string::npos) << tmux.Screen();
    tmux.Keys("x");
    ASSERT_TRUE(tmux.WaitFor("Gedcom Menu")) << tmux.Screen();
    tmux.Keys("Escape");
    ASSERT_TRUE(tmux.WaitFor("KSGED_EXIT=0")) << tmux.Screen();
  }
  std::filesystem::rename(dir / "OUT.GED", dir / "SCREEN.GED");
  const std::string command =
      "cd " + Quote(dir.string()) + " && " + Quote(program) + " --export-all OUT.GED; echo EXIT=$?";
  EXPECT_NE(Shell(command).find("EXIT=0"), std::string::npos);
  const std::string screenRun = FileText(dir / "SCREEN.GED");
  ASSERT_GT(screenRun.size(), 1000u);
  EXPECT_EQ(WithoutHeaderDate(screenRun), WithoutHeaderDate(FileText(dir / "OUT.GED")));
  std::filesystem::remove_all(dir);
}

// Without CONFIG.DAT the message is written before the screen is taken
// over, so it stays in the terminal after the program has ended.
TEST(KsgedTerminal, MissingConfigurationMessageStaysVisible) {
  if (Shell("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("ksged_e2e_empty_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string program = std::string(KS_BINARY_DIR) + "/ksged";
  {
    TmuxSession tmux("cd " + Quote(dir.string()) + " && " + Quote(program) +
                     " MONO; echo KSGED_EXIT=$?; sleep 60");
    ASSERT_TRUE(tmux.WaitFor("KSGED_EXIT=0")) << tmux.Screen();
    const std::string expected =
        "CONFIG.DAT file not found!  It must be in the same directory as KSGED.EXE\n"
        "\n"
        "If you have not run KINSTEAD.EXE at least once, you must do so to create the\n"
        "data files.\n"
        "KSGED_EXIT=0\n";
    EXPECT_EQ(tmux.Screen().substr(0, expected.size()), expected);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  std::filesystem::remove_all(dir);
}

}  // namespace
