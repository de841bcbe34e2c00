// A program directory with a generated database for the import tests: the
// test runs with it as the current directory, the configuration loaded and
// every module at its start state. GEDCOM text is written to TEST.GED and
// imported without a screen, or through the menu entry with scripted keys.
// After every import run by ImportFile, and at the end of every test, each
// person-family link of the database must exist on both sides or on neither.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "config/config_state.h"
#include "config/palette.h"
#include "ksged/export_options.h"
#include "ksged/import_run.h"
#include "ksged/import_state.h"
#include "ksged/ksged_program.h"
#include "platform/dos_fs.h"
#include "platform/headless_backend.h"
#include "platform/screen_grid.h"
#include "platform/terminal.h"
#include "screens/load_configuration.h"
#include "screens/scroll_list.h"
#include "store/file_set.h"
#include "store/person_record.h"
#include "tests/support/link_check.h"
#include "tests/support/temp_program_dir.h"
#include "tools/database_generator.h"
#include "tui/form_engine.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

namespace import_test {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

class ImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    programDir_ = std::make_unique<test_support::TempProgramDir>("ksimport.");
    dir_ = programDir_->Root();
    term_ = &platform::UseHeadless();
    screens::SetFreeSpaceProbeForTesting([](std::string_view) { return int64_t{1} << 30; });
    tools::GeneratorOptions options;
    options.persons = 0;
    Generate(options);
  }

  void TearDown() override {
    ExpectLinksWhole("at the end of the test");
    ksged::ResetProgramState();
    screens::SetFreeSpaceProbeForTesting({});
    programDir_.reset();  // back to the old directory, which is removed
  }

  // A fresh database of the generator's making, loaded.
  void Generate(const tools::GeneratorOptions& options) {
    store::ResetStore();
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
    tools::GenerateDatabase(options, dir_.string());
    Load();
  }

  // Every module back to its start and the configuration loaded again
  // (after a test changed files of the database directly).
  void Load() {
    platform::ResetPlatform();
    ksged::ResetProgramState();
    tui::FormSetup(3);
    screens::LoadConfiguration();
  }

  // Imports `text` without a screen; returns the messages written.
  std::string ImportText(const std::string& text, int notesMode = 0, bool suffixes = true) {
    WriteFile("TEST.GED", text);
    return ImportFile("TEST.GED", notesMode, suffixes);
  }

  std::string ImportFile(const std::string& name, int notesMode = 0, bool suffixes = true) {
    std::ostringstream log;
    ksged::ImportState& s = ksged::Import();
    s.interactive = false;
    s.log = &log;
    s.notesMode = static_cast<uint8_t>(notesMode);
    s.searchSuffixes = suffixes;
    ksged::ResetImportRun();
    EXPECT_TRUE(ksged::RunImportPasses(name));
    s.log = nullptr;
    ExpectLinksWhole("after importing " + name);
    return log.str();
  }

  // The links of the database directory as its files hold them.
  void ExpectLinksWhole(const std::string& when) const {
    if (!fs::exists(Path("DATA"))) return;
    const std::vector<std::string> problems = test_support::LinkProblems(Path("DATA"));
    EXPECT_TRUE(problems.empty()) << when << ":\n" << test_support::JoinProblems(problems);
  }

  platform::HeadlessBackend& Term() { return *term_; }
  std::string Screen() const { return platform::ScreenText(platform::TheDisplay().grid); }
  std::string Row(int row) const { return platform::RowText(platform::TheDisplay().grid, row); }
  fs::path Path(const std::string& relative) const { return dir_ / relative; }

  void WriteFile(const std::string& relative, const std::string& bytes) {
    test_support::WriteHostFile(Path(relative), bytes);
  }

  Bytes ReadBytes(const std::string& relative) const {
    return test_support::ReadHostBytes(Path(relative));
  }
  std::string ReadText(const std::string& relative) const {
    return test_support::ReadHostText(Path(relative));
  }

  // Record n of a data file as it lies on disk.
  Bytes Record(const std::string& file, size_t size, size_t n) const {
    std::ifstream in(Path("DATA/" + file), std::ios::binary);
    in.seekg(static_cast<std::streamoff>(n * size));
    Bytes bytes(size);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    if (in.gcount() != static_cast<std::streamsize>(size)) return {};
    return bytes;
  }
  size_t RecordsIn(const std::string& file, size_t size) const {
    return static_cast<size_t>(fs::file_size(Path("DATA/" + file))) / size;
  }
  store::PersonRecord PersonOnDisk(size_t n) const {
    return store::UnpackPerson(Record("PERSON.DAT", store::kPersonRecordSize, n));
  }
  store::FamilyRecord FamilyOnDisk(size_t n) const {
    return store::UnpackFamily(Record("FAMILY.DAT", store::kFamilyRecordSize, n));
  }
  template <class R>
  R SupplementaryOnDisk(const std::string& file, size_t n) const {
    R record;
    store::Unpack(Record(file, R::kSize, n), record);
    return record;
  }
  template <class R>
  Bytes Packed(const R& record) const {
    const auto bytes = store::Pack(record);
    return Bytes(bytes.begin(), bytes.end());
  }
  config::DatabaseSettings SettingsOnDisk() const {
    return config::UnpackSettings(ReadBytes("DEMO.SET"));
  }

 private:
  std::unique_ptr<test_support::TempProgramDir> programDir_;
  fs::path dir_;
  platform::HeadlessBackend* term_ = nullptr;
};

// GEDCOM text from lines (each ends in CR LF).
inline std::string Ged(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace import_test
