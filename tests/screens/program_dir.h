// A temporary program directory for one test: the test runs with it as the
// current directory (so CONFIG.DAT, settings files and data paths land
// there), with the toolkit, store and configuration at their start state.
// The previous directory is restored and the temporary one removed after.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_state.h"
#include "config/palette.h"
#include "platform/dos_fs.h"
#include "platform/headless_backend.h"
#include "platform/screen_grid.h"
#include "platform/terminal.h"
#include "screens/load_configuration.h"
#include "screens/scroll_list.h"
#include "store/file_set.h"
#include "tests/support/headless_program.h"
#include "tests/support/temp_program_dir.h"
#include "tui/form_engine.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/toolkit.h"

namespace screens_test {

namespace fs = std::filesystem;

class ProgramDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.emplace("ksconfig.");
    term_ = &test_support::StartHeadlessProgram();
    screens::SetFreeSpaceProbeForTesting([](std::string_view) { return int64_t{1} << 30; });
    screensAtKeys_.Record();
  }

  void TearDown() override {
    tui::ResetToolkit();
    store::ResetStore();
    config::ResetConfiguration();
    screens::SetFreeSpaceProbeForTesting({});
    dir_.reset();
  }

  platform::HeadlessBackend& Term() { return *term_; }
  // Script keys from a list kept in a table (names as Script takes them).
  void ScriptKeys(const std::vector<std::string>& items) {
    test_support::ScriptKeys(*term_, items);
  }
  // Whether some screen shown while a key was awaited held `text`.
  bool ShownAtSomeKey(std::string_view text) const { return screensAtKeys_.Shown(text); }
  const std::vector<std::string>& ScreensAtKeys() const { return screensAtKeys_.All(); }
  std::string Screen() const { return platform::ScreenText(platform::TheDisplay().grid); }
  std::string Row(int row) const { return platform::RowText(platform::TheDisplay().grid, row); }
  fs::path Path(const std::string& relative) const { return dir_->Path(relative); }

  void WriteBytes(const std::string& relative, const std::vector<uint8_t>& bytes) {
    test_support::WriteHostFile(Path(relative), bytes);
  }

  std::vector<uint8_t> ReadBytes(const std::string& relative) const {
    return test_support::ReadHostBytes(Path(relative));
  }

  std::string ReadText(const std::string& relative) const {
    return test_support::ReadHostText(Path(relative));
  }

  // CONFIG.DAT naming `database` as current.
  void WriteConfigFile(const std::string& database, const std::string& workPath = "") {
    config::ConfigRecord record = config::DefaultConfigRecord();
    record.CurrentDatabase = database;
    record.WorkPath = workPath;
    auto bytes = config::PackConfig(record);
    WriteBytes("CONFIG.DAT", {bytes.begin(), bytes.end()});
  }

  // A settings file; paths are DOS paths such as "\DATA\".
  void WriteSettingsFile(const std::string& name, const std::string& dataPath,
                         const std::string& description = "", const std::string& personNotes = "",
                         const std::string& familyNotes = "") {
    config::DatabaseSettings s = config::NewDatabaseSettings();
    s.DataPath = dataPath;
    s.PersonNotesPath = personNotes.empty() ? dataPath : personNotes;
    s.FamilyNotesPath = familyNotes.empty() ? dataPath : familyNotes;
    s.Description = description;
    auto bytes = config::PackSettings(s);
    WriteBytes(name + ".SET", {bytes.begin(), bytes.end()});
  }

  config::ConfigRecord ConfigOnDisk() const {
    return config::UnpackConfig(ReadBytes("CONFIG.DAT"));
  }

 private:
  std::optional<test_support::TempProgramDir> dir_;
  platform::HeadlessBackend* term_ = nullptr;
  test_support::ScreensAtKeys screensAtKeys_;
};

}  // namespace screens_test
