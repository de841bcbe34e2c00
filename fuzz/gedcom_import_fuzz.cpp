// libFuzzer target of the GEDCOM import: every input is read line by line
// (with the character-set detection) and then imported into an empty
// database without a screen, through the person and family dispatch. The
// import must end through its end step without a crash, a hang or a leak,
// and leave every person-family link on both sides or on neither.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "config/config_state.h"
#include "config/palette.h"
#include "gedcom/line_reader.h"
#include "ksged/export_options.h"
#include "ksged/import_run.h"
#include "ksged/import_state.h"
#include "ksged/ksged_program.h"
#include "platform/dos_fs.h"
#include "screens/load_configuration.h"
#include "store/file_set.h"
#include "tests/support/link_check.h"
#include "tools/database_generator.h"

namespace {

namespace fs = std::filesystem;

const fs::path& WorkDirectory() {
  static const fs::path dir = [] {
    std::string pattern = (fs::temp_directory_path() / "ksfuzz.XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return fs::path(pattern);
  }();
  return dir;
}

void ReadEveryLine(const std::string& bytes) {
  gedcom::GedcomLineReader reader = gedcom::GedcomLineReader::FromBytes(bytes);
  reader.DetectCharset();
  std::string line;
  while (!reader.AtEnd()) {
    reader.ReadLine(line);
    if (line.size() > gedcom::kGedcomLineLength) std::abort();
  }
}

void ImportIntoEmptyDatabase(const std::string& bytes) {
  const fs::path& dir = WorkDirectory();
  store::ResetStore();
  for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
  tools::GeneratorOptions options;
  options.persons = 0;
  tools::GenerateDatabase(options, dir.string());
  fs::current_path(dir);
  platform::ResetPlatform();
  ksged::ResetProgramState();
  screens::SetFreeSpaceProbeForTesting([](std::string_view) { return int64_t{1} << 30; });
  screens::LoadConfiguration();
  {
    std::ofstream out(dir / "FUZZ.GED", std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  ksged::ImportState& s = ksged::Import();
  s.interactive = false;
  s.notesMode = bytes.empty() ? 0 : static_cast<uint8_t>(bytes[0] % 5);
  ksged::ResetImportRun();
  if (!ksged::RunImportPasses("FUZZ.GED")) std::abort();
  if (store::PersonCount() != s.PersonsImported) std::abort();
  store::CloseDatabase();
  const std::vector<std::string> problems = test_support::LinkProblems(dir / "DATA");
  if (!problems.empty()) {
    std::cerr << "broken links after the import:\n" << test_support::JoinProblems(problems);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  ReadEveryLine(bytes);
  ImportIntoEmptyDatabase(bytes);
  return 0;
}
