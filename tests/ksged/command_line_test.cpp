// The command line picks the full-screen program or one of the commands for
// scripts; each command answers on its own streams with its own exit code.
#include "ksged/command_line.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "config/config_state.h"
#include "platform/file_faults.h"
#include "screens/load_configuration.h"
#include "store/file_set.h"
#include "tests/support/program_directory.h"
#include "tests/support/thrown_dos_error.h"
#include "tools/database_generator.h"

namespace {

struct CommandCase {
  std::vector<std::string> parameters;
  int exitCode;
  std::string outContains;
  std::string errContains;
};

class KsgedCommandLine : public ksged_test::ProgramDirectoryTest {};

// In an empty program directory (no CONFIG.DAT).
TEST_F(KsgedCommandLine, EachCommandAnswersWithItsOwnTextAndExitCode) {
  const std::vector<CommandCase> cases = {
      {{"--help"}, 0, "ksged --export-all FILE [--standard] [--force]", ""},
      {{"MONO", "--help"}, 0, "--notes-mode 0-4", ""},
      {{"--export-all"}, 2, "", "usage: ksged --export-all FILE [--standard] [--force]"},
      {{"--import"}, 1, "", "usage: ksged --import FILE"},
      {{"--import", "X.GED", "--notes-mode", "7"},
       1,
       "",
       "--notes-mode takes a number from 0 to 4"},
      {{"--import", "X.GED"}, 2, "", "CONFIG.DAT"},
      // Without a command the full-screen program runs: without CONFIG.DAT
      // it prints its four lines and ends with 0.
      {{"MONO"}, 0, "CONFIG.DAT file not found!", ""},
  };
  for (const CommandCase& c : cases) {
    std::ostringstream out, err;
    ksged::KsgedStartup startup;
    startup.out = &out;
    EXPECT_EQ(ksged::RunCommandLine(c.parameters, out, err, startup), c.exitCode)
        << c.parameters.front() << "\n"
        << err.str();
    EXPECT_NE(out.str().find(c.outContains), std::string::npos) << out.str();
    EXPECT_NE(err.str().find(c.errContains), std::string::npos) << err.str();
  }
}

// The files of a directory of the program directory, by name.
std::map<std::string, std::vector<uint8_t>> FilesIn(const std::filesystem::path& dir) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.is_regular_file())
      files[entry.path().filename().string()] = test_support::ReadHostBytes(entry.path());
  return files;
}

class KsgedCommandOnADatabase : public KsgedCommandLine {
 protected:
  void SetUp() override {
    KsgedCommandLine::SetUp();
    tools::GeneratorOptions options;
    options.persons = 60;
    options.noteShare = 0.3;
    options.damage = true;  // among others, a note flag without its note file
    tools::GenerateDatabase(options, root_.string());
    WriteBytes("IN.GED", {'0', ' ', 'H', 'E', 'A', 'D', '\r', '\n', '0', ' ', 'T', 'R', 'L', 'R',
                          '\r', '\n'});
  }
  int Run(const std::vector<std::string>& parameters) {
    out_.str("");
    err_.str("");
    store::ResetStore();
    config::ResetConfiguration();
    ksged::KsgedStartup startup;
    startup.out = &out_;
    return ksged::RunCommandLine(parameters, out_, err_, startup);
  }
  std::ostringstream out_, err_;
};

// Neither command creates the missing file or changes the other.
TEST_F(KsgedCommandOnADatabase, AHalfMissingDatabaseIsRefusedByTheExportAndTheImport) {
  const auto whole = FilesIn(root_ / "DATA");
  for (const char* missing : {"PERSON.DAT", "FAMILY.DAT"}) {
    const std::string present = std::string(missing) == "PERSON.DAT" ? "FAMILY.DAT" : "PERSON.DAT";
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"--export-all", "OUT.GED"},
          std::vector<std::string>{"--import", "IN.GED"}}) {
      SCOPED_TRACE(std::string(missing) + " missing, " + command.front());
      for (const auto& [name, bytes] : whole) WriteBytes("DATA/" + name, bytes);
      std::filesystem::remove(root_ / "DATA" / missing);
      const auto before = FilesIn(root_ / "DATA");

      EXPECT_EQ(Run(command), screens::kExitDamagedDatabase);

      EXPECT_NE(err_.str().find("the database in DATA\\ is damaged: " + std::string(missing) +
                                " is missing while " + present + " holds records"),
                std::string::npos)
          << err_.str();
      EXPECT_EQ(FilesIn(root_ / "DATA"), before);
      EXPECT_FALSE(Exists("OUT.GED"));
    }
  }
}

// Write-protected media: the export reads the database and leaves it as it
// is, saying once that the flags of missing note files stay; the full-screen
// load, which writes, fails with the cause.
TEST_F(KsgedCommandOnADatabase, ExportAllReadsADatabaseOnReadOnlyMedia) {
  const auto before = FilesIn(root_ / "DATA");
  const std::string data = std::filesystem::canonical(root_ / "DATA").string();
  const platform::FileFaultScope readOnly([&data](const platform::FileCall& call) {
    return call.kind == platform::FileCallKind::Open && call.hostPath.starts_with(data) &&
                   call.mode != platform::OpenMode::Read
               ? EROFS
               : 0;
  });

  EXPECT_EQ(Run({"--export-all", "OUT.GED"}), 0) << err_.str();

  EXPECT_NE(out_.str().find("OUT.GED: "), std::string::npos);
  const std::string said =
      "KSGED: the database was opened for reading only: 1 person keeps in PERSON.DAT the flag of "
      "a note file that is missing\n";
  EXPECT_EQ(err_.str(), said);
  const auto gedcom = ReadBytes("OUT.GED");
  const std::string text(gedcom.begin(), gedcom.end());
  EXPECT_NE(text.find("0 @I60@ INDI"), std::string::npos);
  EXPECT_TRUE(text.ends_with("0 TRLR\r\n"));
  EXPECT_EQ(FilesIn(root_ / "DATA"), before);

  store::ResetStore();
  config::ResetConfiguration();
  EXPECT_EQ(test_support::ThrownDosError(screens::LoadConfiguration), 150);
  EXPECT_EQ(FilesIn(root_ / "DATA"), before);
}

}  // namespace
