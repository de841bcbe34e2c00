// The search window on a real terminal inside tmux, on a generated database
// before and after `datamend --reindex`: keys as tmux sends them (Alt-Z
// included), the pane read back.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/shell_command.h"
#include "tests/support/temp_program_dir.h"
#include "tests/support/tmux_session.h"
#include "tools/database_generator.h"

namespace {

using test_support::ShellQuote;

// Row n of the pane is element n - 1, so the test's at(8) reads screen row 9; at() throws if the
// pane came back shorter.
std::vector<std::string> Lines(const std::string& screen) {
  std::vector<std::string> lines;
  std::istringstream in(screen);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The record number at the start of a list line ("│123   Name...").
std::string NumberOn(const std::string& line) {
  // Searching for the first digit steps over the frame character, which takes several bytes in
  // UTF-8. With no space after the number, find() gives npos and substr() takes the rest of the
  // line.
  const size_t start = line.find_first_of("0123456789");
  if (start == std::string::npos) return "";
  return line.substr(start, line.find(' ', start) - start);
}

TEST(SearchTerminalTest, ListsAndScrollsAfterTheReindex) {
  SKIP_WITHOUT_TMUX();
  test_support::TempProgramDir dir("ks_search_e2e_");
  tools::GeneratorOptions options;
  options.persons = 300;
  options.noteShare = 0;
  tools::GenerateDatabase(options, dir.Root().string());  // indexes empty
  const std::string cd = "cd " + ShellQuote(dir.Root().string()) + " && ";
  const std::string driver =
      cd + "env LANG=C.UTF-8 TERM=xterm " + std::string(KS_BINARY_DIR) + "/search_driver 0";
  const auto waitFor = [](const test_support::TmuxSession& tmux, const std::string& text) {
    return tmux.WaitForText(text, std::chrono::seconds(5));
  };
  {
    // The sleep keeps the pane open after the driver exits, so its last screen can still be read.
    // This session object goes out of scope before the reindex runs.
    test_support::TmuxSession tmux(driver + "; sleep 30");
    ASSERT_TRUE(waitFor(tmux, "There are no records in this index file.")) << tmux.Screen();
    tmux.Keys("Enter");
    // The driver starts with result 0, and a window without entries leaves it so.
    ASSERT_TRUE(waitFor(tmux, "Record chosen: 0")) << tmux.Screen();
  }
  const test_support::ShellResult reindex =
      test_support::RunShell(cd + std::string(KS_BINARY_DIR) + "/datamend --reindex demo");
  ASSERT_EQ(reindex.code, 0) << reindex.output;

  test_support::TmuxSession tmux(driver + "; sleep 30");
  ASSERT_TRUE(waitFor(tmux, "Start at:")) << tmux.Screen();
  tmux.Type("t");
  tmux.Keys("Enter");
  ASSERT_TRUE(waitFor(tmux, "Last, First Middle1 Middle2")) << tmux.Screen();
  const std::string first = NumberOn(Lines(tmux.Screen()).at(8));  // list row 9
  ASSERT_FALSE(first.empty()) << tmux.Screen();
  tmux.Keys("PgDn");
  // The redraw comes some time after the key is sent, so the pane is polled until the top record
  // differs.
  ASSERT_TRUE(tmux.WaitFor([&](const std::string& s) { return NumberOn(Lines(s).at(8)) != first; },
                           std::chrono::seconds(5)))
      << tmux.Screen();
  tmux.Keys("M-z");
  ASSERT_TRUE(waitFor(tmux, "ALT-Z=UnZoom")) << tmux.Screen();
  const std::string bar = NumberOn(Lines(tmux.Screen()).at(2));  // list row 1 of the tall window
  ASSERT_FALSE(bar.empty()) << tmux.Screen();
  tmux.Keys("Enter");
  // The space after the number stops record 12 from matching a screen that says 123.
  ASSERT_TRUE(waitFor(tmux, "Record chosen: " + bar + " ")) << tmux.Screen();
}

}  // namespace
