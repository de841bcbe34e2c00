// What the programs' command lines for scripts share: the configuration and
// the current database loaded without any screen, the output file named on
// the command line checked, and failures turned into a message and an exit
// code.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/dos_error.h"

namespace screens {

// A refusal or failure of a command: the exit code and the message.
struct CommandFailure {
  int code;
  std::string message;
};

// The exit code of a command that would replace an existing file without
// being told to (the DOS number of "file exists").
constexpr int kExitFileExists = 80;

// CONFIG.DAT, the current database's settings and its files, without any
// screen: what the full-screen load would ask about is a CommandFailure
// here. The database is opened for reading where its media is protected.
void LoadDatabaseForCommand();

// A DOS path for a command's host path (platform::DosPathOfHostPath); a
// path on no drive is a CommandFailure.
std::string CommandDosPath(const std::string& path);

// The refusals of a command's output file: a name that cannot be the output
// file, and an existing file without `force` (CommandFailure).
void CheckCommandTarget(const std::string& path, const std::string& dosPath, bool force);

// The message of a file failure for standard error: the error's text and
// what it names, e.g. "I/O ERROR: Disk write error (OUT.ASC)".
std::string CommandErrorText(const platform::DosError& error);

}  // namespace screens
