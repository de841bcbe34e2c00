// Datamend: checks and repairs the person and family files of a Kinstead
// database (see datamend_run.h).
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "datamend/command_line.h"
#include "datamend/datamend_run.h"
#include "datamend/reindex_command.h"
#include "platform/dos_fs.h"
#include "platform/ncurses_backend.h"
#include "tui/error_report.h"

namespace {

// The one place where the full-screen program gets its terminal.
bool InstallTerminal() {
  try {
    // A runtime_error from here becomes a message and false, on which main ends with 1 before
    // RunDatamend has started.
    platform::UseTerminal();
    return true;
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "datamend: %s\n", error.what());
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const datamend::CommandLine line =
      datamend::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (line.action) {
    case datamend::CommandAction::Help:
      std::fputs(datamend::UsageText().c_str(), stdout);
      return 0;
    case datamend::CommandAction::Usage:
      std::fprintf(stderr, "datamend: %s\n\n%s", line.message.c_str(),
                   datamend::UsageText().c_str());
      return 1;
    case datamend::CommandAction::Reindex:
      platform::ResetPlatform();
      // Reindexing needs neither the terminal nor RunProgram; its result is the exit code as it
      // stands.
      return datamend::RunReindex(line.options.database, stdout, stderr);
    case datamend::CommandAction::Run:
      break;
  }
  platform::ResetPlatform();
  // The test of batch comes first, so that a --yes run never asks for a terminal and can write its
  // log to a pipe or file.
  if (!line.options.batch && !InstallTerminal()) return 1;
  const int code = tui::RunProgram([&] { return datamend::RunDatamend(line.options); },
                                   tui::FailureReport::RuntimeLine);
  // Filled only when the full-screen repair is refused; printed after RunProgram returns. In batch
  // mode the list stays empty.
  for (const std::string& text : datamend::Datamend().closingLines)
    std::printf("%s\n", text.c_str());
  return code;
}
