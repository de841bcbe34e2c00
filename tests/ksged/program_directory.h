// A temporary program directory for the tests of KSGED and the generator:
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
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_fs.h"
#include "platform/headless_backend.h"
#include "store/file_set.h"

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
    return HeadlessBackend::ReadKey(timeoutMs);
  }
  const std::vector<platform::ScreenGrid>& Snapshots() const { return snapshots_; }

 private:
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
    savedCwd_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "ksged_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = std::filesystem::canonical(pattern);
    std::filesystem::current_path(root_);
    for (char d = 'A'; d <= 'Z'; ++d) unsetenv((std::string("KINSTEAD_DRIVE_") + d).c_str());
    if (const char* value = std::getenv("NO_COLOR")) savedNoColour_ = value;
    unsetenv("NO_COLOR");
    platform::ResetDosFileSystem();
    auto backend = std::make_unique<SnapshotBackend>();
    term_ = backend.get();
    platform::InstallBackend(std::move(backend));
    platform::TheDisplay().grid = platform::ScreenGrid{};
  }

  void TearDown() override {
    store::ResetStore();  // closes whatever a failed run left open
    std::filesystem::current_path(savedCwd_);
    std::filesystem::remove_all(root_);
    if (savedNoColour_) setenv("NO_COLOR", savedNoColour_->c_str(), 1);
    platform::ResetDosFileSystem();
  }

  SnapshotBackend& Term() { return *term_; }
  static const platform::ScreenGrid& Grid() { return platform::TheDisplay().grid; }
  static std::string ScreenText() { return platform::ScreenText(Grid()); }

  std::string Path(const std::string& relative) const { return (root_ / relative).string(); }

  std::vector<uint8_t> ReadBytes(const std::string& relative) const {
    std::ifstream in(root_ / relative, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }

  void WriteBytes(const std::string& relative, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(root_ / relative, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }

  bool Exists(const std::string& relative) const {
    return std::filesystem::exists(root_ / relative);
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(root_))
      names.push_back(e.path().filename().string());
    return names;
  }

  std::filesystem::path root_;

 private:
  std::filesystem::path savedCwd_;
  std::optional<std::string> savedNoColour_;
  SnapshotBackend* term_ = nullptr;
};

}  // namespace ksged_test
