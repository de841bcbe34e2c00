// A program directory for the KSASCII tests: a fresh temporary directory
// becomes the program directory, with CONFIG.DAT and an empty database made
// by the generator (or one of N generated persons), the configuration
// loaded and the database open on the headless screen. Records are built
// with the store's codecs; exports are read back as CR LF lines.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "config/config_state.h"
#include "ksascii/ksascii_program.h"
#include "platform/headless_backend.h"
#include "platform/screen_grid.h"
#include "platform/terminal.h"
#include "screens/load_configuration.h"
#include "screens/program_start.h"
#include "store/file_set.h"
#include "store/flag_set.h"
#include "tests/support/database_records.h"
#include "tests/support/headless_toolkit.h"
#include "tests/support/temp_program_dir.h"
#include "tools/database_generator.h"
#include "tui/keyboard.h"

namespace ksascii_test {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

using test_support::SplitCrLf;

class KsasciiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::make_unique<test_support::TempProgramDir>("ksascii_");
    term_ = &platform::UseHeadless();
    ksascii::ResetProgramState();
    screens::SetFreeSpaceProbeForTesting([](std::string_view) { return int64_t{1} << 30; });
    tui::Keyboard().keyHook = [this](uint8_t&) {
      screens_.push_back(platform::ScreenText(platform::TheDisplay().grid));
    };
    Generate(0);
  }

  void TearDown() override {
    ksascii::ResetProgramState();
    screens::SetFreeSpaceProbeForTesting({});
    dir_.reset();
  }

  // A generated program directory of `persons` persons (every supplementary
  // record with allFlags), the configuration loaded and the database open.
  tools::GeneratedDatabase Generate(uint32_t persons, bool allFlags = false) {
    store::ResetStore();
    tools::GeneratorOptions options;
    options.persons = persons;
    options.allFlags = allFlags;
    options.noteShare = 0;
    const tools::GeneratedDatabase made = tools::GenerateDatabase(options, Root().string());
    Load();
    return made;
  }
  // The configuration load of the programs (with its keyboard hook kept).
  void Load() {
    auto hook = tui::Keyboard().keyHook;
    ksascii::ResetProgramState();
    tui::Keyboard().keyHook = hook;
    screens::LoadConfiguration();
    screens::ReadyProgramScreens();
  }

  // ---- Records ----

  store::PersonRecord NewPerson(uint16_t n) {
    store::PersonRecord p;
    p.RecordNumber = n;
    p.NameOrder = "1234";
    return p;
  }
  void Put(const store::PersonRecord& p) { store::WritePerson(p); }
  void Put(const store::FamilyRecord& f) {
    store::WriteRecord(store::StoreFile::Family, f.RecordNumber, f);
  }
  // Persons 1..n, blank but for their numbers.
  void PutPersons(uint16_t n) {
    for (uint16_t k = 1; k <= n; ++k) Put(NewPerson(k));
  }
  // Appends a supplementary record for `owner` and sets the owner's flag.
  template <class Record>
  void AddSupplementary(store::SupplementaryKind kind, uint16_t owner, Record record,
                        bool setFlag = true) {
    test_support::AddSupplementaryRecord(kind, owner, record, setFlag);
  }

  // ---- Files ----

  const fs::path& Root() const { return dir_->Root(); }
  fs::path Path(const std::string& relative) const { return dir_->Path(relative); }
  std::string ReadHostFile(const std::string& relative) const {
    return test_support::ReadHostText(Path(relative));
  }
  Lines ReadLines(const std::string& relative) const { return SplitCrLf(ReadHostFile(relative)); }
  bool Exists(const std::string& relative) const { return fs::exists(Path(relative)); }

  // ---- Screen ----

  platform::HeadlessBackend& Term() { return *term_; }
  void ScriptKeys(const std::vector<std::string>& items) {
    test_support::ScriptKeys(*term_, items);
  }
  static std::string Row(int row) { return platform::RowText(platform::TheDisplay().grid, row); }
  bool Shown(std::string_view text) const {
    for (const std::string& screen : screens_)
      if (screen.find(text) != std::string::npos) return true;
    return false;
  }
  const std::vector<std::string>& ScreensAtKeys() const { return screens_; }

 private:
  std::unique_ptr<test_support::TempProgramDir> dir_;
  platform::HeadlessBackend* term_ = nullptr;
  std::vector<std::string> screens_;
};

// The number of blocks of a block file (its "Person Record #" or "Family
// Record #" lines).
inline size_t CountBlocks(const Lines& lines) {
  size_t blocks = 0;
  for (const std::string& line : lines)
    if (line.starts_with("Person Record #") || line.starts_with("Family Record #")) ++blocks;
  return blocks;
}

}  // namespace ksascii_test
