// Databases and GEDCOM files shared by the benchmark programs.
#pragma once

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "ksged/export_run.h"
#include "ksged/ksged_program.h"
#include "platform/dos_fs.h"

namespace bench {

// The product's own export of the whole database in `dir` (the options of
// a new KSGED.DAT: unique data, every record category and both kinds of
// notes), as `ksged --export-all` writes it, to `name` in that directory.
// Leaves `dir` the current directory.
inline bool ExportDatabase(const std::filesystem::path& dir, const std::string& name) {
  std::filesystem::current_path(dir);
  platform::ResetPlatform();
  ksged::ResetProgramState();
  std::ostringstream out, err;
  if (ksged::ExportAllCommand(name, true, out, err) != 0) {
    std::cerr << err.str();
    return false;
  }
  return true;
}

}  // namespace bench
