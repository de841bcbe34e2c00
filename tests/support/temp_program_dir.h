// A temporary program directory for one test, and the helpers that read and
// write host files. While a TempProgramDir lives, the test runs inside a
// fresh directory of its own (the current directory at start is the program
// directory, as on DOS) with no KINSTEAD_DRIVE_* variable set and the DOS
// file layer re-read; its end puts back the previous directory and the
// drive variables, removes the directory and re-reads the file layer.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/dos_fs.h"
#include "tests/support/saved_environment.h"

namespace test_support {

// Writes a host file whole, creating the directories above it.
inline void WriteHostFile(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write the test file " << path;
}

inline void WriteHostFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  WriteHostFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The bytes of a host file; empty when it does not exist.
inline std::string ReadHostText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<uint8_t> ReadHostBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names in a host directory, sorted.
inline std::vector<std::string> HostNames(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

inline std::string DriveVariable(char drive) {
  return std::string("KINSTEAD_DRIVE_") + drive;
}

class TempProgramDir {
 public:
  // The directory is named `prefix` followed by six random characters.
  explicit TempProgramDir(const std::string& prefix = "kstest_") {
    previous_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    root_ = std::filesystem::canonical(pattern);
    std::filesystem::current_path(root_);
    for (char drive = 'A'; drive <= 'Z'; ++drive) environment_.Unset(DriveVariable(drive));
    platform::ResetPlatform();
  }

  ~TempProgramDir() {
    std::error_code error;
    std::filesystem::current_path(previous_, error);
    if (error) ADD_FAILURE() << "cannot return to " << previous_ << ": " << error.message();
    environment_.Restore();
    // A test may have taken the write permission away to provoke a failure.
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(root_, error);
    if (error) ADD_FAILURE() << "cannot remove " << root_ << ": " << error.message();
    platform::ResetPlatform();
  }

  TempProgramDir(const TempProgramDir&) = delete;
  TempProgramDir& operator=(const TempProgramDir&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path Path(const std::string& relative) const { return root_ / relative; }

  // Maps a drive to a directory below this one (created when missing) and
  // re-reads the drive table; the variable is put back at the end.
  void MapDrive(char drive, const std::string& relative) {
    std::filesystem::create_directories(Path(relative));
    environment_.Set(DriveVariable(drive), Path(relative).string());
    platform::ResetPlatform();
  }

 private:
  SavedEnvironment environment_;
  std::filesystem::path previous_;
  std::filesystem::path root_;
};

}  // namespace test_support
