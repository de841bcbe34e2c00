// A program directory for the browsing tests: a small database written
// record by record with the store's codecs into DATA\, opened by the store,
// on a fresh headless screen with the form contexts and the browsing state
// of a program. The files are compared byte for byte with the records a test
// expects them to hold.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "browse/selection_history.h"
#include "platform/headless_backend.h"
#include "platform/screen_grid.h"
#include "platform/terminal.h"
#include "store/family_record.h"
#include "store/file_set.h"
#include "store/person_record.h"
#include "tests/support/headless_program.h"
#include "tests/support/link_check.h"
#include "tests/support/temp_program_dir.h"
#include "tui/form_engine.h"

namespace browse_test {

using Bytes = std::vector<uint8_t>;

// The records of a database, index = record number (record 0 included).
struct Database {
  std::vector<store::PersonRecord> persons;
  std::vector<store::FamilyRecord> families;

  // A database of `persons` persons (named "P<n>") and `families` empty
  // families.
  static Database Of(int persons, int families) {
    Database db;
    store::PersonRecord blank;
    blank.NameOrder = "1234";
    db.persons.push_back(blank);
    for (int n = 1; n <= persons; ++n) {
      store::PersonRecord p;
      p.RecordNumber = static_cast<uint16_t>(n);
      p.FirstName = "P" + std::to_string(n);
      p.Surname = "Fam";
      p.NameOrder = "1234";
      db.persons.push_back(p);
    }
    db.families.resize(static_cast<size_t>(families) + 1);
    for (int f = 1; f <= families; ++f)
      db.families[static_cast<size_t>(f)].RecordNumber = static_cast<uint16_t>(f);
    return db;
  }
  store::PersonRecord& Person(int n) { return persons.at(static_cast<size_t>(n)); }
  store::FamilyRecord& Family(int n) { return families.at(static_cast<size_t>(n)); }

  // Family f with husband h, wife w (0: none) and children, linked on both
  // sides; the spouses' entries go into their next free slot.
  void Marry(int f, int h, int w, std::vector<int> children = {}, const std::string& married = "") {
    store::FamilyRecord& family = Family(f);
    family.HusbandRecord = static_cast<uint16_t>(h);
    family.WifeRecord = static_cast<uint16_t>(w);
    family.MarriageDate = married;
    for (int spouse : {h, w}) {
      if (spouse == 0) continue;
      store::PersonRecord& p = Person(spouse);
      store::SpouseEntry& entry = p.Spouses[p.SpouseCount++];
      entry.SpouseFamily = static_cast<uint16_t>(f);
      entry.SpouseRecord = static_cast<uint16_t>(spouse == h ? w : h);
      entry.SpouseMarriageDate = married.substr(0, 9);
    }
    for (int child : children) {
      family.Children[family.ChildCount++] = static_cast<uint16_t>(child);
      store::PersonRecord& c = Person(child);
      c.ParentFamily = static_cast<uint16_t>(f);
      c.FatherRecord = static_cast<uint16_t>(h);
      c.MotherRecord = static_cast<uint16_t>(w);
    }
  }

  Bytes PersonBytes() const {
    Bytes out;
    for (const auto& p : persons) {
      const auto b = store::Pack(p);
      out.insert(out.end(), b.begin(), b.end());
    }
    return out;
  }
  Bytes FamilyBytes() const {
    Bytes out;
    for (const auto& f : families) {
      const auto b = store::Pack(f);
      out.insert(out.end(), b.begin(), b.end());
    }
    return out;
  }
};

class BrowseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.emplace("ksbrowse_");
    term_ = &test_support::StartHeadlessProgram();
    tui::FormSetup(3);
    browse::ResetBrowse();
  }
  void TearDown() override {
    store::ResetStore();
    dir_.reset();
  }

  // Writes the database into DATA\ and opens it.
  void Open(const Database& db) {
    store::ResetStore();
    browse::ResetBrowse();
    test_support::WriteHostFile(DataFile("PERSON.DAT"), db.PersonBytes());
    test_support::WriteHostFile(DataFile("FAMILY.DAT"), db.FamilyBytes());
    store::StoreSettings settings;
    settings.DataPath = "DATA\\";
    store::OpenDatabase(settings);
  }

  std::filesystem::path DataFile(const std::string& name) const {
    return dir_->Path("DATA/" + name);
  }
  Bytes FileBytes(const std::string& name) const {
    return test_support::ReadHostBytes(DataFile(name));
  }
  std::vector<std::string> LinkProblems() const {
    return test_support::LinkProblems(dir_->Path("DATA"));
  }
  // The first record that differs between the files and what `db` holds;
  // empty when both files are exactly the records of `db`.
  std::string Difference(const Database& db) const {
    return DifferenceIn("PERSON.DAT", db.PersonBytes(), store::kPersonRecordSize) +
           DifferenceIn("FAMILY.DAT", db.FamilyBytes(), store::kFamilyRecordSize);
  }

  void Keys(const std::vector<std::string>& items) { test_support::ScriptKeys(*term_, items); }
  static std::string Row(int row) { return platform::RowText(platform::TheDisplay().grid, row); }
  static std::string Screen() { return platform::ScreenText(platform::TheDisplay().grid); }
  // The text of `length` cells from (column, row), in code page 437.
  static std::string At(int column, int row, size_t length) {
    std::string text;
    for (size_t i = 0; i < length; ++i)
      text +=
          static_cast<char>(platform::TheDisplay().grid.At(column + static_cast<int>(i), row).ch);
    return text;
  }
  static uint8_t AttrAt(int column, int row) {
    return platform::TheDisplay().grid.At(column, row).attr;
  }
  size_t KeysLeft() const { return term_->Pending(); }

 private:
  std::string DifferenceIn(const std::string& name, const Bytes& expected, size_t size) const {
    const Bytes actual = FileBytes(name);
    if (actual.size() != expected.size())
      return name + " holds " + std::to_string(actual.size()) + " bytes, not " +
             std::to_string(expected.size()) + "\n";
    for (size_t at = 0; at < actual.size(); ++at)
      if (actual[at] != expected[at])
        return name + " record " + std::to_string(at / size) + " differs at byte " +
               std::to_string(at % size) + "\n";
    return "";
  }

  std::optional<test_support::TempProgramDir> dir_;
  platform::HeadlessBackend* term_ = nullptr;
};

}  // namespace browse_test
