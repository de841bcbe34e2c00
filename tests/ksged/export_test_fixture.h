// A scratch program directory for the GEDCOM export tests: a fresh temporary
// directory becomes the current (program) directory, with a DATA\ data path
// and a NOTES\ notes path, an open database, the headless screen, the export
// options at their defaults and the clock on 5 March 1996. Records are built
// with the store's codecs; exports are read back as lines.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "config/config_state.h"
#include "config/database_settings.h"
#include "config/palette.h"
#include "ksged/export_family.h"
#include "ksged/export_individual.h"
#include "ksged/export_options.h"
#include "ksged/export_output.h"
#include "ksged/ksged_program.h"
#include "platform/clock.h"
#include "platform/dos_fs.h"
#include "platform/headless_backend.h"
#include "platform/screen_grid.h"
#include "platform/terminal.h"
#include "screens/load_configuration.h"
#include "store/file_set.h"
#include "store/flag_set.h"
#include "tests/support/database_records.h"
#include "tests/support/temp_program_dir.h"
#include "tui/file_browser.h"
#include "tui/form_engine.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

namespace gedcom_test {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

using test_support::SplitCrLf;

// The rows of a screen text (one line per row).
inline Lines SplitRows(const std::string& screen) {
  Lines rows;
  size_t start = 0;
  while (start <= screen.size()) {
    size_t end = screen.find('\n', start);
    if (end == std::string::npos) end = screen.size();
    rows.push_back(screen.substr(start, end - start));
    start = end + 1;
  }
  return rows;
}

class GedcomDirTest : public ::testing::Test {
 public:
  void SetUp() override {
    programDir_ = std::make_unique<test_support::TempProgramDir>("ksgedcom.");
    dir_ = programDir_->Root();
    fs::create_directory(dir_ / "DATA");
    fs::create_directory(dir_ / "NOTES");
    term_ = &platform::UseHeadless();
    ksged::ResetProgramState();
    screens::SetFreeSpaceProbeForTesting([](std::string_view) { return int64_t{1} << 30; });
    platform::SetClockForTesting([] { return platform::Date{1996, 3, 5}; });
    config::Configuration().Settings = config::NewDatabaseSettings();
    tui::Keyboard().keyHook = [this](uint8_t&) { screensAtKeys_.push_back(Screen()); };
    if (openDatabase_) OpenScratchDatabase();
  }

  void TearDown() override {
    ksged::ResetProgramState();
    screens::SetFreeSpaceProbeForTesting({});
    platform::SetClockForTesting({});
    programDir_.reset();  // back to the old directory, which is removed
  }

  void OpenScratchDatabase() {
    store::StoreSettings s;
    s.DataPath = "DATA\\";
    s.PersonNotesPath = "NOTES\\";
    s.FamilyNotesPath = "NOTES\\";
    s.NotesInOneDirectory = false;
    store::OpenDatabase(s);
  }

  ksged::ExportOptions& Options() { return ksged::ExportState().Options; }

  // ---- Records ----

  // A person at record n (the file grows to hold it); NameOrder as given.
  store::PersonRecord NewPerson(uint16_t n) {
    store::PersonRecord p;
    p.RecordNumber = n;
    return p;
  }
  void Put(const store::PersonRecord& p) { store::WritePerson(p); }
  void Put(const store::FamilyRecord& f) {
    store::WriteRecord(store::StoreFile::Family, f.RecordNumber, f);
  }

  // Appends a supplementary record for `owner` and sets the owner's flag.
  template <class Record>
  void AddSupplementary(store::SupplementaryKind kind, uint16_t owner, Record record,
                        bool setFlag = true) {
    test_support::AddSupplementaryRecord(kind, owner, record, setFlag);
  }

  void WriteHostFile(const std::string& relative, const std::string& bytes) {
    test_support::WriteHostFile(Path(relative), bytes);
  }
  std::string ReadHostFile(const std::string& relative) const {
    return test_support::ReadHostText(Path(relative));
  }
  bool HostFileExists(const std::string& relative) const { return fs::exists(Path(relative)); }
  fs::path Path(const std::string& relative) const { return dir_ / relative; }

  // ---- Exports ----

  // The INDI record of person n as written by WriteIndividual.
  Lines ExportPerson(uint16_t n) {
    ksged::ResetExportCounters();
    ksged::CreateExportFile("OUT.GED");
    store::ReadPerson(n, store::Store().CurrentPerson);
    ksged::WriteIndividual();
    ksged::CloseExportFile();
    return SplitCrLf(ReadHostFile("OUT.GED"));
  }
  // The FAM record of family n as written by WriteFamily.
  Lines ExportFamily(uint16_t n) {
    ksged::ResetExportCounters();
    ksged::CreateExportFile("OUT.GED");
    store::ReadRecord(store::StoreFile::Family, n, store::Store().CurrentFamily);
    ksged::WriteFamily();
    ksged::CloseExportFile();
    return SplitCrLf(ReadHostFile("OUT.GED"));
  }

  // ---- Screen ----

  platform::HeadlessBackend& Term() { return *term_; }
  void ScriptKeys(const std::vector<std::string>& items) {
    for (const std::string& item : items) {
      if (auto key = platform::KeyByName(item))
        term_->Press(*key);
      else
        term_->Type(item);
    }
  }
  std::string Screen() const { return platform::ScreenText(platform::TheDisplay().grid); }
  std::string Row(int row) const { return platform::RowText(platform::TheDisplay().grid, row); }
  bool ShownAtSomeKey(std::string_view text) const {
    for (const std::string& screen : screensAtKeys_)
      if (screen.find(text) != std::string::npos) return true;
    return false;
  }
  const std::vector<std::string>& ScreensAtKeys() const { return screensAtKeys_; }

  bool openDatabase_ = true;

 private:
  std::unique_ptr<test_support::TempProgramDir> programDir_;
  fs::path dir_;
  platform::HeadlessBackend* term_ = nullptr;
  std::vector<std::string> screensAtKeys_;
};

}  // namespace gedcom_test
