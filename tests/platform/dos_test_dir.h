// A temporary program directory for the tests of the DOS file layer: the
// test runs inside it (the current directory at start is the program
// directory), with no drive variables set; everything is put back after.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dos_fs.h"

namespace platform_test {

class DosTestDir : public ::testing::Test {
 protected:
  void SetUp() override {
    savedCwd_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "dosfs_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = std::filesystem::canonical(pattern);
    std::filesystem::current_path(root_);
    for (char d = 'A'; d <= 'Z'; ++d) unsetenv(DriveVariable(d).c_str());
    platform::ResetDosFileSystem();
  }

  void TearDown() override {
    std::filesystem::current_path(savedCwd_);
    for (char d = 'A'; d <= 'Z'; ++d) unsetenv(DriveVariable(d).c_str());
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
    std::filesystem::remove_all(root_);
    platform::ResetDosFileSystem();
  }

  static std::string DriveVariable(char drive) { return std::string("KINSTEAD_DRIVE_") + drive; }

  // Maps a drive to a host directory below the test directory and re-reads
  // the drive table.
  void MapDrive(char drive, const std::string& relative) {
    std::filesystem::create_directories(root_ / relative);
    setenv(DriveVariable(drive).c_str(), (root_ / relative).c_str(), 1);
    platform::ResetDosFileSystem();
  }

  std::string Host(const std::string& relative) const { return (root_ / relative).string(); }

  void MakeHostFile(const std::string& relative, const std::string& bytes = "") const {
    std::filesystem::create_directories((root_ / relative).parent_path());
    std::ofstream out(root_ / relative, std::ios::binary);
    out << bytes;
  }

  void MakeHostDir(const std::string& relative) const {
    std::filesystem::create_directories(root_ / relative);
  }

  std::string ReadHostFile(const std::string& relative) const {
    std::ifstream in(root_ / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The names in a host directory, sorted.
  std::vector<std::string> HostNames(const std::string& relative) const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(root_ / relative)) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path root_;

 private:
  std::filesystem::path savedCwd_;
};

}  // namespace platform_test
