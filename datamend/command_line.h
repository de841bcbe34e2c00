// Datamend's command line. Without options the full-screen program runs and
// only the first parameter is looked at ("MONO", any case, selects the
// monochrome colours; further parameters are ignored). "--yes NAME" runs the
// repair of database NAME without questions, logging to standard output;
// "--reindex NAME" rebuilds the index files of database NAME
// (reindex_command.h); "--help" prints the usage.
#pragma once

#include <string>
#include <vector>

#include "datamend/datamend_run.h"

namespace datamend {

enum class CommandAction { Run, Reindex, Help, Usage };

struct CommandLine {
  CommandAction action = CommandAction::Run;
  DatamendOptions options;  // Reindex: options.database names the database
  std::string message;      // Usage: what was wrong
};

// Arguments without the program name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);
std::string UsageText();

}  // namespace datamend
