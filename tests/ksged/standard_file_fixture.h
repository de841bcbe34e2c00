// A generated database in a program directory of its own, with a few fields
// that test the standard export's character set and line length (accented
// names and places, a note line longer than a GEDCOM line in accented
// letters, an "@" in a text), and its standard export written by the
// command line, for the tests that read the file as other programs do.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ksged/export_output.h"
#include "ksged/export_run.h"
#include "ksged/ksged_program.h"
#include "platform/dos_fs.h"
#include "platform/headless_backend.h"
#include "platform/terminal.h"
#include "screens/load_configuration.h"
#include "store/file_set.h"
#include "store/flag_set.h"
#include "tests/support/temp_program_dir.h"
#include "tools/database_generator.h"

namespace standard_test {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Person 1's changed fields, in code page 437.
inline constexpr const char* kAccentedSurname =
    "\x8E"
    "berg";                                                             // Äberg
inline constexpr const char* kAccentedTown = "Z\x81rich";               // Zürich
inline constexpr const char* kAccentedFirstName = "Fran\x87oise";       // Françoise
inline const std::string kLongAccentedLine = std::string(300, '\x82');  // é, 300 times

class StandardFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::UseHeadless();
    screens::SetFreeSpaceProbeForTesting([](std::string_view) { return int64_t{1} << 30; });
  }
  void TearDown() override {
    ksged::ResetProgramState();
    screens::SetFreeSpaceProbeForTesting({});
    dir_.reset();
  }

  // Generates the database in DIR/source and enters it.
  tools::GeneratedDatabase Generate(const tools::GeneratorOptions& options) {
    dir_.emplace("ksstandard.");
    source_ = dir_->Path("source");
    const tools::GeneratedDatabase generated = tools::GenerateDatabase(options, source_.string());
    Enter(source_);
    ChangePersonOne();
    return generated;
  }

  static void Enter(const fs::path& dir) {
    fs::current_path(dir);
    platform::ResetPlatform();
    ksged::ResetProgramState();
  }

  // The standard export of the current program directory into `name`.
  void ExportStandard(const std::string& name) {
    std::ostringstream out, err;
    ASSERT_EQ(ksged::ExportAllCommand(name, false, out, err, ksged::GedcomForm::Standard), 0)
        << err.str();
  }

  // The lines of a text file, ended by CR LF (ours) or LF (other programs').
  static Lines ReadLines(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    Lines lines;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }

  fs::path source_;
  std::optional<test_support::TempProgramDir> dir_;

 private:
  static void ChangePersonOne() {
    store::StoreSettings s;
    s.DataPath = tools::kGeneratedDataPath;
    s.PersonNotesPath = s.FamilyNotesPath = tools::kGeneratedNotesPath;
    store::OpenDatabase(s);
    store::PersonRecord p = store::ReadPerson(1);
    p.Surname = kAccentedSurname;
    p.FirstName = kAccentedFirstName;
    p.Middle1.clear();
    p.BirthPlace = {kAccentedTown, "", "Schweiz", ""};
    store::SetFlag(p.PersonFlags, store::kFlagNoteFile, true);
    store::WritePerson(p);
    store::CloseDatabase();
    test_support::WriteHostFile("NOTES/P0/P1.NOT",
                                kLongAccentedLine + "\r\nWrite to ann@example.org\r\n");
  }
};

}  // namespace standard_test
