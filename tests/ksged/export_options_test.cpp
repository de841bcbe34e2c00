#include "ksged/export_options.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <vector>

#include "config/config_record.h"
#include "config/config_state.h"
#include "config/database_settings.h"
#include "platform/dos_error.h"
#include "platform/file_faults.h"
#include "tests/support/program_directory.h"
#include "tests/support/thrown_dos_error.h"

namespace ksged {
namespace {

using ksged_test::ProgramDirectoryTest;

// The bytes of a new record: 0 at 0, 1 at 1-61, 0 at 62 and 63, 1 at 64 and
// 65, 0 at 66 and 67, 1 at 68-70.
std::vector<uint8_t> DefaultBytes() {
  std::vector<uint8_t> bytes(kExportOptionsSize, 1);
  for (size_t zero : {0, 62, 63, 66, 67}) bytes[zero] = 0;
  return bytes;
}

TEST(ExportOptionsRecord, DefaultRecordBytes) {
  const auto packed = PackExportOptions(DefaultExportOptions());
  EXPECT_EQ(std::vector<uint8_t>(packed.begin(), packed.end()), DefaultBytes());
  const ExportOptions d = DefaultExportOptions();
  EXPECT_EQ(d.GedcomFileName, "");
  EXPECT_TRUE(d.ExportUniqueData && d.ExportInternalNotes && d.ImportSearchSuffixes);
  EXPECT_FALSE(d.StripBlankLines || d.ReplaceForeignChars || d.CombineNotes);
  EXPECT_EQ(d.ImportNotesMode, 0);
}

// Each option lives at its own offset; the storage order is not the screen
// order (name change before address, the notes options after the record
// categories). Clearing one byte of an all-Yes record clears exactly one option.
TEST(ExportOptionsRecord, EachOptionAtItsOffset) {
  const struct {
    size_t offset;
    bool ExportOptions::*field;
  } kFields[] = {
      {51, &ExportOptions::ExportEvent1},         {52, &ExportOptions::ExportEvent2},
      {53, &ExportOptions::ExportCensus},         {54, &ExportOptions::ExportNameChange},
      {55, &ExportOptions::ExportAddress},        {56, &ExportOptions::ExportImmigration},
      {57, &ExportOptions::ExportPassengerList},  {58, &ExportOptions::ExportSsn},
      {59, &ExportOptions::ExportSource},         {60, &ExportOptions::ExportMisc},
      {61, &ExportOptions::ExportUniqueData},     {62, &ExportOptions::StripBlankLines},
      {63, &ExportOptions::ReplaceForeignChars},  {64, &ExportOptions::ExportInternalNotes},
      {65, &ExportOptions::ExportExternalNotes},  {66, &ExportOptions::CombineNotes},
      {68, &ExportOptions::ImportSearchSuffixes},
  };
  for (const auto& probe : kFields) {
    std::vector<uint8_t> bytes(kExportOptionsSize, 1);
    bytes[0] = 0;
    bytes[probe.offset] = 0;
    const ExportOptions options = UnpackExportOptions(bytes);
    for (const auto& other : kFields)
      EXPECT_EQ(options.*other.field, other.offset != probe.offset)
          << "byte " << probe.offset << " read into the option of byte " << other.offset;
    ExportOptions set = options;
    set.*probe.field = true;
    EXPECT_EQ(PackExportOptions(set)[probe.offset], 1) << probe.offset;
  }
}

TEST(ExportOptionsRecord, NameAndUninterpretedBytesRoundTrip) {
  std::vector<uint8_t> bytes(kExportOptionsSize, 0);
  const std::string name = "FAMILY.GED";
  bytes[0] = static_cast<uint8_t>(name.size());
  std::copy(name.begin(), name.end(), bytes.begin() + 1);
  bytes[40] = 0x55;              // inside the name slot, after the name
  bytes[51] = 5;                 // any nonzero value is Yes ...
  bytes[67] = 2;                 // the importer's notes mode is a byte
  bytes[69] = 7, bytes[70] = 9;  // not used, carried through
  ExportOptions options = UnpackExportOptions(bytes);
  EXPECT_EQ(options.GedcomFileName, name);
  EXPECT_TRUE(options.ExportEvent1);
  EXPECT_EQ(options.ImportNotesMode, 2);
  auto packed = PackExportOptions(options);
  bytes[51] = 1;  // ... and is written as 1
  EXPECT_EQ(std::vector<uint8_t>(packed.begin(), packed.end()), bytes);

  options.GedcomFileName = std::string(60, 'X');  // longer than the slot
  packed = PackExportOptions(options);
  EXPECT_EQ(packed[0], kGedcomFileNameLength);
  EXPECT_EQ(packed[51], 1);  // the next field is untouched
}

class ExportOptionsFile : public ProgramDirectoryTest {
 protected:
  void SetUp() override {
    ProgramDirectoryTest::SetUp();
    ResetExportOptions();
  }
  static std::vector<uint8_t> CustomBytes() {
    std::vector<uint8_t> bytes = DefaultBytes();
    bytes[0] = 3, bytes[1] = 'A', bytes[2] = '.', bytes[3] = 'G';
    bytes[55] = 0, bytes[66] = 1, bytes[69] = 4;
    return bytes;
  }
};

TEST_F(ExportOptionsFile, LoadCreatesDefaultsWhenMissingOrShort) {
  std::vector<uint8_t> shortRecord = CustomBytes();
  shortRecord.pop_back();
  const struct {
    const char* what;
    std::optional<std::vector<uint8_t>> file;
  } kCases[] = {
      {"missing", std::nullopt},
      {"empty", std::vector<uint8_t>{}},
      {"one byte short", shortRecord},
  };
  for (const auto& c : kCases) {
    std::filesystem::remove(Path("KSGED.DAT"));
    if (c.file) WriteBytes("KSGED.DAT", *c.file);
    ExportState().Options.GedcomFileName = "STALE.GED";
    LoadExportOptions();
    EXPECT_EQ(ReadBytes("KSGED.DAT"), DefaultBytes()) << c.what;
    EXPECT_EQ(ExportState().Options.GedcomFileName, "") << c.what;
  }
}

TEST_F(ExportOptionsFile, LoadReadsAWholeRecordAndLeavesTheFile) {
  std::vector<uint8_t> file = CustomBytes();
  file.push_back(0xEE);  // a longer file is read from position 0
  WriteBytes("KSGED.DAT", file);
  LoadExportOptions();
  EXPECT_EQ(ExportState().Options.GedcomFileName, "A.G");
  EXPECT_FALSE(ExportState().Options.ExportAddress);
  EXPECT_TRUE(ExportState().Options.CombineNotes);
  EXPECT_EQ(ReadBytes("KSGED.DAT"), file);
}

TEST_F(ExportOptionsFile, SaveWritesTheRunsOptionsIntoTheExistingFile) {
  WriteBytes("KSGED.DAT", CustomBytes());
  LoadExportOptions();
  ExportState().Options.GedcomFileName = "OUT.GED";
  ExportState().Options.ExportSsn = false;
  SaveExportOptions();
  std::vector<uint8_t> expected = CustomBytes();
  expected[0] = 7;
  for (size_t i = 0; i < 7; ++i) expected[1 + i] = static_cast<uint8_t>("OUT.GED"[i]);
  expected[58] = 0;
  EXPECT_EQ(ReadBytes("KSGED.DAT"), expected);
}

// A file removed while the program ran is written anew at exit with the
// run's options, not the defaults.
TEST_F(ExportOptionsFile, SaveWithoutTheFileWritesTheRunsOptions) {
  WriteBytes("KSGED.DAT", CustomBytes());
  LoadExportOptions();
  std::filesystem::remove(Path("KSGED.DAT"));
  ExportState().Options.GedcomFileName = "OUT.GED";
  ExportState().Options.CombineNotes = false;
  SaveExportOptions();
  std::vector<uint8_t> expected = CustomBytes();
  expected[0] = 7;
  for (size_t i = 0; i < 7; ++i) expected[1 + i] = static_cast<uint8_t>("OUT.GED"[i]);
  expected[66] = 0;
  EXPECT_EQ(ReadBytes("KSGED.DAT"), expected);
  EXPECT_EQ(ExportState().Options.GedcomFileName, "OUT.GED");
  EXPECT_FALSE(ExportState().Options.CombineNotes);
}

// KSGED.DAT, CONFIG.DAT and the settings files are rewritten whole or not at
// all: a full disk while the new file is written leaves the old one and no
// new file beside it; without the fault the new record is there.
TEST_F(ExportOptionsFile, RewrittenProgramFilesAreReplacedWholeOrNotAtAll) {
  const std::vector<uint8_t> old(600, 0xAB);  // longer than every record
  struct Case {
    const char* file;
    std::function<void()> write;
    size_t recordSize;
  };
  const std::vector<Case> cases = {
      {"KSGED.DAT", [] { SaveExportOptions(); }, kExportOptionsSize},
      {"KSGED.DAT", [] { CreateDefaultOptions(); }, kExportOptionsSize},
      {"CONFIG.DAT", [] { config::WriteConfig(); }, config::kConfigRecordSize},
      {"DEMO.SET", [] { config::WriteSettings("DEMO", config::NewDatabaseSettings()); },
       config::kSettingsRecordSize},
      {"DEMO.SET", [] { config::CreateSettingsFile("DEMO", config::NewDatabaseSettings()); },
       config::kSettingsRecordSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WriteBytes(c.file, old);
    {
      platform::FileFaultScope full([](const platform::FileCall& call) {
        return call.kind == platform::FileCallKind::Write ? ENOSPC : 0;
      });
      EXPECT_EQ(test_support::ThrownDosError(c.write), 101);
    }
    EXPECT_EQ(ReadBytes(c.file), old);
    EXPECT_EQ(Names(), (std::vector<std::string>{c.file}));
    c.write();
    const std::vector<uint8_t> now = ReadBytes(c.file);
    EXPECT_NE(std::vector<uint8_t>(now.begin(), now.begin() + c.recordSize),
              std::vector<uint8_t>(old.begin(), old.begin() + c.recordSize));
    std::filesystem::remove(Path(c.file));
  }
}

TEST_F(ExportOptionsFile, AFileThatCannotBeCreatedIsFatal) {
  std::filesystem::create_directory(Path("KSGED.DAT"));
  try {
    LoadExportOptions();
    FAIL() << "no error";
  } catch (const platform::DosError& error) {
    EXPECT_EQ(error.Number(), 5);
  }
}

}  // namespace
}  // namespace ksged
