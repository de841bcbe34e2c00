// A temporary program directory for one test: the test runs with it as the
// current directory (so CONFIG.DAT, settings files and data paths land
// there), with the toolkit, store and configuration at their start state.
// The previous directory is restored and the temporary one removed after.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/config_state.h"
#include "config/load_configuration.h"
#include "config/palette.h"
#include "config/scroll_list.h"
#include "platform/dos_fs.h"
#include "platform/headless_backend.h"
#include "platform/screen_grid.h"
#include "platform/terminal.h"
#include "store/file_set.h"
#include "tui/form_engine.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

namespace config_test {

namespace fs = std::filesystem;

class ProgramDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "ksconfig.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::current_path(dir_);
    platform::ResetDosFileSystem();
    term_ = &platform::UseHeadless();
    tui::InitScreen();
    tui::ResetKeyboard();
    tui::ResetLineEditor();
    tui::ResetFormEngine();
    store::ResetStore();
    config::ResetConfiguration();
    config::ResetPalette();
    config::ResetScrollList();
    config::SetFreeSpaceProbeForTesting([](std::string_view) { return int64_t{1} << 30; });
    // The screen as it stood when each key was read.
    tui::Keyboard().keyHook = [this](uint8_t&) { screensAtKeys_.push_back(Screen()); };
  }

  void TearDown() override {
    tui::ResetKeyboard();
    store::ResetStore();
    config::SetFreeSpaceProbeForTesting({});
    fs::current_path(previous_);
    platform::ResetDosFileSystem();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  platform::HeadlessBackend& Term() { return *term_; }
  // Script keys from a list kept in a table (names as Script takes them).
  void ScriptKeys(const std::vector<std::string>& items) {
    for (const std::string& item : items) {
      if (auto key = platform::KeyByName(item))
        term_->Press(*key);
      else
        term_->Type(item);
    }
  }
  // Whether some screen shown while a key was awaited held `text`.
  bool ShownAtSomeKey(std::string_view text) const {
    for (const std::string& screen : screensAtKeys_)
      if (screen.find(text) != std::string::npos) return true;
    return false;
  }
  const std::vector<std::string>& ScreensAtKeys() const { return screensAtKeys_; }
  std::string Screen() const { return platform::ScreenText(platform::TheDisplay().grid); }
  std::string Row(int row) const { return platform::RowText(platform::TheDisplay().grid, row); }
  fs::path Path(const std::string& relative) const { return dir_ / relative; }

  void WriteBytes(const std::string& relative, const std::vector<uint8_t>& bytes) {
    fs::create_directories(Path(relative).parent_path());
    std::ofstream out(Path(relative), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }

  std::vector<uint8_t> ReadBytes(const std::string& relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::string ReadText(const std::string& relative) const {
    auto bytes = ReadBytes(relative);
    return std::string(bytes.begin(), bytes.end());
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
  fs::path previous_;
  fs::path dir_;
  platform::HeadlessBackend* term_ = nullptr;
  std::vector<std::string> screensAtKeys_;
};

}  // namespace config_test
