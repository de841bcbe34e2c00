// The command line picks the full-screen program or one of the commands for
// scripts; each command answers on its own streams with its own exit code.
#include "ksged/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/ksged/program_directory.h"

namespace {

struct CommandCase {
  std::vector<std::string> parameters;
  int exitCode;
  std::string outContains;
  std::string errContains;
};

class KsgedCommandLine : public ksged_test::ProgramDirectoryTest {};

// In an empty program directory (no CONFIG.DAT).
TEST_F(KsgedCommandLine, EachCommandAnswersWithItsOwnTextAndExitCode) {
  const std::vector<CommandCase> cases = {
      {{"--help"}, 0, "ksged --export-all FILE [--force]", ""},
      {{"MONO", "--help"}, 0, "--notes-mode 0-4", ""},
      {{"--export-all"}, 2, "", "usage: ksged --export-all FILE [--force]"},
      {{"--import"}, 1, "", "usage: ksged --import FILE"},
      {{"--import", "X.GED", "--notes-mode", "7"},
       1,
       "",
       "--notes-mode takes a number from 0 to 4"},
      {{"--import", "X.GED"}, 2, "", "CONFIG.DAT"},
      // Without a command the full-screen program runs: without CONFIG.DAT
      // it prints its four lines and ends with 0.
      {{"MONO"}, 0, "CONFIG.DAT file not found!", ""},
  };
  for (const CommandCase& c : cases) {
    std::ostringstream out, err;
    ksged::KsgedStartup startup;
    startup.out = &out;
    EXPECT_EQ(ksged::RunCommandLine(c.parameters, out, err, startup), c.exitCode)
        << c.parameters.front() << "\n"
        << err.str();
    EXPECT_NE(out.str().find(c.outContains), std::string::npos) << out.str();
    EXPECT_NE(err.str().find(c.errContains), std::string::npos) << err.str();
  }
}

}  // namespace
