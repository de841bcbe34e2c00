// Fault injection for the tests: a hook that every host call of DosFile
// (opening, reading, writing, cutting) and the rename that puts a
// replacement file in place ask first. It returns 0 to let the
// call go on, or the errno value the call is to fail with as if the host had
// returned it (ENOSPC for a full disk, EROFS for read-only media, EIO for a
// failing disk). The programs never set a hook; tests install one through
// FileFaultScope so that it ends with the test.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/dos_file.h"

namespace platform {

enum class FileCallKind { Open, Read, Write, Truncate, Rename };

struct FileCall {
  FileCallKind kind;
  // The host file (for Open: the path it resolves to; for Rename: the file
  // being replaced).
  const std::string& hostPath;
  OpenMode mode;        // Open only
  uint64_t offset = 0;  // Read, Write: where; Truncate: the new size
  size_t size = 0;      // Read, Write: how many bytes
  // Write only: a hook that fails the write may set how many of its first
  // bytes reach the file before the failure, as a disk that fills up in the
  // middle of a write takes them (none unless it sets this).
  size_t* bytesBeforeFault = nullptr;
};

using FileFaultHook = std::function<int(const FileCall&)>;

// Installs `hook` (an empty one removes it); returns the one it replaces.
FileFaultHook SetFileFaultHook(FileFaultHook hook);
// The errno value the installed hook gives the call, 0 without a hook.
int InjectedFault(const FileCall& call);

class FileFaultScope {
 public:
  explicit FileFaultScope(FileFaultHook hook) : previous_(SetFileFaultHook(std::move(hook))) {}
  ~FileFaultScope() { SetFileFaultHook(std::move(previous_)); }
  FileFaultScope(const FileFaultScope&) = delete;
  FileFaultScope& operator=(const FileFaultScope&) = delete;

 private:
  FileFaultHook previous_;
};

}  // namespace platform
