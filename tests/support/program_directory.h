// A temporary program directory for the program and generator tests:
// the test runs inside it (the current directory is the program directory)
// on a fresh headless colour terminal, with no drive variables and no
// NO_COLOR; everything is put back afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos_fs.h"
#include "platform/headless_backend.h"
#include "store/file_set.h"
#include "tests/support/saved_environment.h"
#include "tests/support/temp_program_dir.h"

namespace ksged_test {

// The headless terminal, keeping a copy of the screen as it stood each time
// the program asked for a key: Snapshot(k) is what the user saw when key k
// (0-based) of the script was read.
class SnapshotBackend : public platform::HeadlessBackend {
 public:
  void Present(const platform::ScreenGrid& grid) override {
    shown_ = grid;
    HeadlessBackend::Present(grid);
  }
  std::optional<platform::KeyEvent> ReadKey(int timeoutMs) override {
    if (Pending() > 0) snapshots_.push_back(shown_);
    if (beforeNextKey_) std::exchange(beforeNextKey_, nullptr)();
    return HeadlessBackend::ReadKey(timeoutMs);
  }
  const std::vector<platform::ScreenGrid>& Snapshots() const { return snapshots_; }
  // Runs `action` once, when the program next asks for a key: it then waits
  // for the user, and files may change behind its back.
  void BeforeNextKey(std::function<void()> action) { beforeNextKey_ = std::move(action); }

 private:
  std::function<void()> beforeNextKey_;
  platform::ScreenGrid shown_;
  std::vector<platform::ScreenGrid> snapshots_;
};

// The code page 437 text of `length` cells from a position of a grid.
inline std::string TextAt(const platform::ScreenGrid& grid, int column, int row, size_t length) {
  std::string text;
  for (size_t i = 0; i < length; ++i)
    text += static_cast<char>(grid.At(column + static_cast<int>(i), row).ch);
  return text;
}

class ProgramDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.emplace("ksged_");
    root_ = dir_->Root();
    environment_.Unset("NO_COLOR");
    auto backend = std::make_unique<SnapshotBackend>();
    term_ = backend.get();
    platform::InstallBackend(std::move(backend));
    platform::TheDisplay().grid = platform::ScreenGrid{};
  }

  void TearDown() override {
    store::ResetStore();  // closes whatever a failed run left open
    dir_.reset();
    environment_.Restore();
  }

  SnapshotBackend& Term() { return *term_; }
  static const platform::ScreenGrid& Grid() { return platform::TheDisplay().grid; }
  static std::string ScreenText() { return platform::ScreenText(Grid()); }

  std::string Path(const std::string& relative) const { return dir_->Path(relative).string(); }

  std::vector<uint8_t> ReadBytes(const std::string& relative) const {
    return test_support::ReadHostBytes(dir_->Path(relative));
  }

  void WriteBytes(const std::string& relative, const std::vector<uint8_t>& bytes) const {
    test_support::WriteHostFile(dir_->Path(relative), bytes);
  }

  bool Exists(const std::string& relative) const {
    return std::filesystem::exists(dir_->Path(relative));
  }

  std::vector<std::string> Names() const { return test_support::HostNames(root_); }

  std::filesystem::path root_;

 private:
  std::optional<test_support::TempProgramDir> dir_;
  test_support::SavedEnvironment environment_;
  SnapshotBackend* term_ = nullptr;
};

}  // namespace ksged_test
