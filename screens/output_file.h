// The rules an export's output file name follows, for the file prompts and
// the command lines of every program: the default extension, and what an
// existing entry of the name means (a directory, a read-only file, a file of
// the database or a program file, a missing folder on the way).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace screens {

// What the file-name prompt makes of a name typed and ENTER pressed.
enum class FileNameCheck {
  Accept,        // a new file: use it
  Empty,         // nothing usable: ask again
  Directory,     // names an existing directory: tell, empty the name, ask again
  ExistingFile,  // names an existing file: ask whether to overwrite it
  MissingPath,   // its drive or a directory on its way does not exist: tell, ask again
  ReadOnly,      // an existing file that may not be written (read-only, a device)
  Protected,     // a file of the database or a program file: tell, ask again
};

// Applies the name rules to `name` in place (`extension`, such as ".GED",
// appended to a name whose last part has no ".", cut to maxLength; a name
// that is the bare extension emptied), then CheckExportTarget.
FileNameCheck CheckExportFileName(std::string& name, std::string_view extension, size_t maxLength);
// What a DOS name means as an export's output file, for the prompt and the
// command line alike (never Empty).
FileNameCheck CheckExportTarget(std::string_view name);

// The two message lines a prompt shows for a name it refuses (Directory,
// MissingPath, Protected, ReadOnly); nullopt for the other results.
std::optional<std::array<std::string, 2>> RefusalLines(FileNameCheck check,
                                                       const std::string& name);

}  // namespace screens
