// A temporary program directory for the tests of the DOS file layer: the
// test runs inside it (the current directory at start is the program
// directory), with no drive variables set; everything is put back after.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_fs.h"
#include "tests/support/temp_program_dir.h"

namespace platform_test {

class DosTestDir : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.emplace("dosfs_");
    root_ = dir_->Root();
  }

  void TearDown() override { dir_.reset(); }

  // Maps a drive to a host directory below the test directory and re-reads
  // the drive table.
  void MapDrive(char drive, const std::string& relative) { dir_->MapDrive(drive, relative); }

  std::string Host(const std::string& relative) const { return dir_->Path(relative).string(); }

  void MakeHostFile(const std::string& relative, const std::string& bytes = "") const {
    test_support::WriteHostFile(dir_->Path(relative), bytes);
  }

  void MakeHostDir(const std::string& relative) const {
    std::filesystem::create_directories(dir_->Path(relative));
  }

  std::string ReadHostFile(const std::string& relative) const {
    return test_support::ReadHostText(dir_->Path(relative));
  }

  // The names in a host directory, sorted.
  std::vector<std::string> HostNames(const std::string& relative) const {
    return test_support::HostNames(dir_->Path(relative));
  }

  std::filesystem::path root_;

 private:
  std::optional<test_support::TempProgramDir> dir_;
};

}  // namespace platform_test
