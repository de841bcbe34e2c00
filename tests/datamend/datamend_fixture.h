// A temporary program directory with a small database for one test: the
// records are built in memory with the store's codecs and written to
// DATA\PERSON.DAT, DATA\FAMILY.DAT and the supplementary files; TEST.SET
// names DATA\ as the data path. The toolkit, store and configuration start
// from their reset state on a headless terminal.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "config/config_record.h"
#include "config/config_state.h"
#include "config/database_settings.h"
#include "config/palette.h"
#include "datamend/repair_log.h"
#include "datamend/repair_passes.h"
#include "datamend/supplementary_check.h"
#include "platform/dos_fs.h"
#include "platform/headless_backend.h"
#include "platform/screen_grid.h"
#include "platform/terminal.h"
#include "store/family_record.h"
#include "store/file_set.h"
#include "store/flag_set.h"
#include "store/person_record.h"
#include "store/supplementary.h"
#include "tests/support/headless_program.h"
#include "tests/support/link_check.h"
#include "tests/support/temp_program_dir.h"
#include "tui/form_engine.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

namespace datamend_test {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using store::SupplementaryKind;

// The database in memory: persons[0] and families[0] are the records 0.
struct Database {
  std::vector<store::PersonRecord> persons;
  std::vector<store::FamilyRecord> families;
  std::map<SupplementaryKind, std::vector<Bytes>> supplementary;

  Database(int personCount, int familyCount)
      : persons(static_cast<size_t>(personCount) + 1),
        families(static_cast<size_t>(familyCount) + 1) {
    for (size_t i = 1; i < persons.size(); ++i) {
      persons[i].RecordNumber = static_cast<uint16_t>(i);
      persons[i].Surname = "Person" + std::to_string(i);
      persons[i].NameOrder = "1234";
    }
    for (size_t i = 1; i < families.size(); ++i)
      families[i].RecordNumber = static_cast<uint16_t>(i);
  }
  store::PersonRecord& Person(int n) { return persons.at(static_cast<size_t>(n)); }
  store::FamilyRecord& Family(int n) { return families.at(static_cast<size_t>(n)); }

  // A couple with children, linked both ways as the main program keeps them.
  void Marry(int family, int husband, int wife, std::vector<int> children = {}) {
    store::FamilyRecord& f = Family(family);
    f.HusbandRecord = static_cast<uint16_t>(husband);
    f.WifeRecord = static_cast<uint16_t>(wife);
    AddSpouse(husband, wife, family);
    AddSpouse(wife, husband, family);
    for (size_t k = 0; k < children.size(); ++k) {
      f.Children[k] = static_cast<uint16_t>(children[k]);
      store::PersonRecord& c = Person(children[k]);
      c.ParentFamily = static_cast<uint16_t>(family);
      c.FatherRecord = static_cast<uint16_t>(husband);
      c.MotherRecord = static_cast<uint16_t>(wife);
    }
    f.ChildCount = static_cast<uint8_t>(children.size());
  }
  void AddSpouse(int person, int spouse, int family) {
    if (person == 0) return;
    store::PersonRecord& p = Person(person);
    store::SpouseEntry& e = p.Spouses[p.SpouseCount++];
    e.SpouseRecord = static_cast<uint16_t>(spouse);
    e.SpouseFamily = static_cast<uint16_t>(family);
  }

  // A supplementary record at `position` owned by `owner`; its other bytes
  // carry a pattern so that a test sees whether they were kept.
  void AddRecord(SupplementaryKind kind, size_t position, uint16_t owner,
                 std::optional<uint16_t> recordNumber = std::nullopt) {
    std::vector<Bytes>& file = supplementary[kind];
    const size_t size = store::RecordSizeOf(kind);
    while (file.size() <= position) file.emplace_back(size, 0);
    Bytes& r = file[position];
    const uint16_t number = recordNumber.value_or(static_cast<uint16_t>(position));
    r[0] = static_cast<uint8_t>(number), r[1] = static_cast<uint8_t>(number >> 8);
    r[2] = static_cast<uint8_t>(owner), r[3] = static_cast<uint8_t>(owner >> 8);
    for (size_t i = 4; i < size; ++i) r[i] = static_cast<uint8_t>(position * 7 + i);
  }
  // A supplementary record for `owner` at the end of the file, with its flag.
  void GiveRecord(SupplementaryKind kind, int owner) {
    std::vector<Bytes>& file = supplementary[kind];
    AddRecord(kind, std::max<size_t>(file.size(), 1), static_cast<uint16_t>(owner));
    store::SetFlag(Person(owner).PersonFlags, store::FlagBitOf(kind), true);
  }
};

// The file image of records packed one after the other.
template <class Record>
Bytes PackedFile(const std::vector<Record>& records) {
  Bytes out;
  for (const Record& r : records) {
    const auto b = store::Pack(r);
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

inline Bytes PersonFileBytes(const Database& db) {
  return PackedFile(db.persons);
}
inline Bytes FamilyFileBytes(const Database& db) {
  return PackedFile(db.families);
}

class DatamendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.emplace("ksdatamend.");
    term_ = &test_support::StartHeadlessProgram();
    datamend::ResetRepairLog(datamend::LogOutput::Capture);
  }

  void TearDown() override {
    store::ResetStore();
    dir_.reset();
  }

  platform::HeadlessBackend& Term() { return *term_; }
  fs::path Path(const std::string& relative) const { return dir_->Path(relative); }
  std::string Screen() const { return platform::ScreenText(platform::TheDisplay().grid); }
  std::string Row(int row) const { return platform::RowText(platform::TheDisplay().grid, row); }

  void WriteBytes(const std::string& relative, const Bytes& bytes) {
    test_support::WriteHostFile(Path(relative), bytes);
  }
  Bytes ReadBytes(const std::string& relative) const {
    return test_support::ReadHostBytes(Path(relative));
  }
  bool Exists(const std::string& relative) const { return fs::exists(Path(relative)); }

  static std::string DataFile(std::string_view name) { return "DATA/" + std::string(name); }

  void WriteDatabase(const Database& db) {
    WriteBytes(DataFile("PERSON.DAT"), PersonFileBytes(db));
    WriteBytes(DataFile("FAMILY.DAT"), FamilyFileBytes(db));
    for (const auto& [kind, records] : db.supplementary) {
      Bytes out;
      for (const Bytes& r : records) out.insert(out.end(), r.begin(), r.end());
      WriteBytes(DataFile(store::FileNameOf(kind)), out);
    }
  }
  void WriteSettingsFile(const std::string& name, uint16_t deletedPersons = 7,
                         uint16_t deletedFamilies = 7) {
    config::DatabaseSettings s = config::NewDatabaseSettings();
    s.DataPath = "DATA\\";
    s.PersonNotesPath = s.FamilyNotesPath = "DATA\\";
    s.DeletedPersons = deletedPersons;
    s.DeletedFamilies = deletedFamilies;
    auto bytes = config::PackSettings(s);
    WriteBytes(name + ".SET", {bytes.begin(), bytes.end()});
  }
  void WriteConfigFile(const std::string& database) {
    config::ConfigRecord record = config::DefaultConfigRecord();
    record.CurrentDatabase = database;
    auto bytes = config::PackConfig(record);
    WriteBytes("CONFIG.DAT", {bytes.begin(), bytes.end()});
  }

  // The passes on DATA\ with TEST.SET, as the program runs them once the
  // database is chosen; the log is captured. After a run that repaired, a
  // second run must change nothing and every person-family link must stand
  // on both sides or on neither (unless a test turns the check off, as one
  // whose files fail on purpose does).
  datamend::RepairOutcome Mend(const datamend::RepairForm& form = datamend::kFastForm) {
    WriteSettingsFile("TEST");
    const auto outcome = MendOnce(form);
    if (outcome != datamend::RepairOutcome::Done || !checkConvergence_) return outcome;
    const std::vector<std::string> log = LogLines();
    const auto once = RepairedFiles();
    MendOnce(form);
    EXPECT_EQ(DifferenceOf(once, RepairedFiles()), "") << "a second run changed the files";
    const auto problems = test_support::LinkProblems(Path("DATA"));
    EXPECT_TRUE(problems.empty()) << test_support::JoinProblems(problems);
    datamend::RepairLog().lines = log;  // the tests look at the first run's log
    return outcome;
  }
  datamend::RepairOutcome MendOnce(const datamend::RepairForm& form) {
    config::Configuration().Config.CurrentDatabase = "TEST";
    config::Configuration().Settings = config::ReadSettings("TEST");
    datamend::ResetRepairLog(datamend::LogOutput::Capture);
    datamend::ResetRepair(form);
    const auto outcome = datamend::RunRepairPasses();
    store::ResetStore();
    return outcome;
  }
  void CheckConvergence(bool on) { checkConvergence_ = on; }
  // The files a run may change: those of DATA\ and TEST.SET.
  std::map<std::string, Bytes> RepairedFiles() const {
    std::map<std::string, Bytes> files;
    for (const auto& entry : fs::directory_iterator(Path("DATA")))
      if (fs::is_regular_file(entry.symlink_status()))
        files[entry.path().filename().string()] = test_support::ReadHostBytes(entry.path());
    files["TEST.SET"] = ReadBytes("TEST.SET");
    return files;
  }
  // The first file that differs between two sets and where; empty when none.
  static std::string DifferenceOf(const std::map<std::string, Bytes>& a,
                                  const std::map<std::string, Bytes>& b) {
    for (const auto& [name, bytes] : a) {
      const auto it = b.find(name);
      if (it == b.end()) return name + " gone";
      if (it->second == bytes) continue;
      size_t at = 0;
      while (at < bytes.size() && at < it->second.size() && bytes[at] == it->second[at]) ++at;
      return name + " differs at byte " + std::to_string(at);
    }
    return a.size() == b.size() ? "" : "files added";
  }
  const std::vector<std::string>& LogLines() const { return datamend::RepairLog().lines; }
  bool Logged(std::string_view line) const {
    for (const auto& l : LogLines())
      if (l == line) return true;
    return false;
  }

  std::vector<store::PersonRecord> PersonsOnDisk() const {
    std::vector<store::PersonRecord> out;
    for (const Bytes& r : Records(ReadBytes(DataFile("PERSON.DAT")), store::kPersonRecordSize))
      out.push_back(store::UnpackPerson(r));
    return out;
  }
  std::vector<store::FamilyRecord> FamiliesOnDisk() const {
    std::vector<store::FamilyRecord> out;
    for (const Bytes& r : Records(ReadBytes(DataFile("FAMILY.DAT")), store::kFamilyRecordSize))
      out.push_back(store::UnpackFamily(r));
    return out;
  }
  std::vector<Bytes> RecordsOnDisk(SupplementaryKind kind) const {
    return Records(ReadBytes(DataFile(store::FileNameOf(kind))), store::RecordSizeOf(kind));
  }
  // The whole records of a file image, `size` bytes each.
  static std::vector<Bytes> Records(const Bytes& bytes, size_t size) {
    std::vector<Bytes> out;
    for (size_t at = 0; at + size <= bytes.size(); at += size)
      out.emplace_back(bytes.begin() + static_cast<long>(at),
                       bytes.begin() + static_cast<long>(at + size));
    return out;
  }
  static uint16_t OwnerOf(const Bytes& record) {
    return static_cast<uint16_t>(record[2] | record[3] << 8);
  }
  static uint16_t NumberOf(const Bytes& record) {
    return static_cast<uint16_t>(record[0] | record[1] << 8);
  }
  config::DatabaseSettings SettingsOnDisk(const std::string& name) const {
    return config::UnpackSettings(ReadBytes(name + ".SET"));
  }

 private:
  std::optional<test_support::TempProgramDir> dir_;
  platform::HeadlessBackend* term_ = nullptr;
  bool checkConvergence_ = true;
};

}  // namespace datamend_test
