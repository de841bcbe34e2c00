// Benchmark of the GEDCOM import: a generated database of 65535 persons in
// 30000 families is written as GEDCOM by the product's whole-database export
// and imported into an empty database. Side by side, the baseline does the file work the import
// cannot avoid: reading the GEDCOM file three times in blocks and writing files of the size of the
// database the import made. The ratio is printed; the import should stay within 4 times the
// baseline.
//
// Usage: import_bench [persons]   (default 65535; the families are 30000 of
//                                 every 65535 persons)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "config/config_state.h"
#include "config/load_configuration.h"
#include "config/palette.h"
#include "ksged/export_options.h"
#include "ksged/export_run.h"
#include "ksged/gedcom_writer.h"
#include "ksged/import_run.h"
#include "ksged/import_state.h"
#include "platform/dos_file.h"
#include "platform/dos_fs.h"
#include "store/file_set.h"
#include "tools/database_generator.h"
#include "tui/screen.h"

namespace fs = std::filesystem;

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void LoadDatabase(const fs::path& dir) {
  fs::current_path(dir);
  platform::ResetDosFileSystem();
  store::ResetStore();
  config::ResetConfiguration();
  config::ResetPalette();
  ksged::ResetExportOptions();
  ksged::ResetImport();
  config::SetFreeSpaceProbeForTesting([](std::string_view) { return int64_t{1} << 40; });
  config::LoadConfiguration();
}

// The product's own export of the whole database in `dir` (the options of
// a new KSGED.DAT: unique data, every record category and both kinds of
// notes), as `ksged --export-all` writes it.
bool ExportDatabase(const fs::path& dir, const std::string& name) {
  fs::current_path(dir);
  platform::ResetDosFileSystem();
  store::ResetStore();
  config::ResetConfiguration();
  ksged::ResetExportOptions();
  ksged::ResetGedcomExport();
  std::ostringstream out, err;
  if (ksged::ExportAllCommand(name, true, out, err) != 0) {
    std::cerr << err.str();
    return false;
  }
  return true;
}

uint64_t DirectorySize(const fs::path& dir) {
  uint64_t total = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) total += entry.file_size();
  return total;
}

// Reads the file three times in blocks of 10000 bytes, counting line ends.
size_t ReadThreeTimes(const std::string& name) {
  size_t lines = 0;
  std::vector<uint8_t> block(10000);
  for (int pass = 0; pass < 3; ++pass) {
    platform::DosFile file = platform::DosFile::Open(name, platform::OpenMode::Read);
    uint64_t offset = 0;
    for (;;) {
      const size_t got = file.ReadAt(offset, block);
      if (got == 0) break;
      offset += got;
      for (size_t i = 0; i < got; ++i) lines += block[i] == '\n';
    }
  }
  return lines;
}

// Writes `bytes` into files of 64 KiB writes.
void WriteBytes(uint64_t bytes) {
  std::vector<uint8_t> chunk(65536, 0x55);
  platform::DosFile file = platform::DosFile::Open("BASELINE.DAT", platform::OpenMode::Create);
  for (uint64_t offset = 0; offset < bytes; offset += chunk.size()) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(chunk.size(), bytes - offset));
    file.WriteAt(offset, std::span(chunk).first(n));
  }
  file.Close();
  fs::remove("BASELINE.DAT");
}

}  // namespace

int main(int argc, char** argv) {
  const uint32_t persons = argc > 1 ? static_cast<uint32_t>(std::atoi(argv[1])) : 65535;
  const fs::path start = fs::current_path();
  std::string pattern = (fs::temp_directory_path() / "ksimportbench.XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const fs::path root = pattern;
  const fs::path source = root / "source";
  const fs::path target = root / "target";
  const std::string gedcom = "BENCH.GED";  // in the current database's directory

  tools::GeneratorOptions options;
  options.persons = persons;
  options.families = static_cast<uint32_t>(uint64_t{persons} * 30000 / 65535);
  tools::GenerateDatabase(options, source.string());
  auto exportStart = std::chrono::steady_clock::now();
  if (!ExportDatabase(source, gedcom)) return 1;
  const double exportSeconds = Seconds(exportStart);
  const uint16_t personsExported = ksged::GedcomExport().PersonsExported;
  const uint16_t familiesExported = ksged::GedcomExport().FamiliesExported;
  fs::current_path(root);

  tools::GeneratorOptions empty;
  empty.persons = 0;
  tools::GenerateDatabase(empty, target.string());
  fs::rename(source / gedcom, target / gedcom);
  LoadDatabase(target);
  const uint64_t before = DirectorySize(target / "DATA");
  ksged::Import().interactive = false;
  auto t0 = std::chrono::steady_clock::now();
  std::array<double, 4> passStart{};
  ksged::Import().onProgress = [&](const ksged::ImportProgress& p) {
    if (p.lines == 1) passStart[static_cast<size_t>(p.pass)] = Seconds(t0);
  };
  if (!ksged::RunImportPasses(gedcom)) return 1;
  const double importSeconds = Seconds(t0);
  const uint16_t personsImported = ksged::Import().PersonsImported;
  const uint16_t familiesImported = ksged::Import().FamiliesImported;
  store::CloseDatabase();
  const uint64_t written = DirectorySize(target / "DATA") - before;

  auto t1 = std::chrono::steady_clock::now();
  const size_t lines = ReadThreeTimes(gedcom);
  WriteBytes(written);
  const double baselineSeconds = Seconds(t1);

  std::printf("import of %u persons and %u families (%zu lines, %.1f MB GEDCOM)\n", personsImported,
              familiesImported, lines / 3,
              static_cast<double>(fs::file_size(target / gedcom)) / 1e6);
  std::printf("  import                         %8.3f s (pass 1 %.3f, pass 2 %.3f, pass 3 %.3f)\n",
              importSeconds, passStart[2] - passStart[1], passStart[3] - passStart[2],
              importSeconds - passStart[3]);
  std::printf("  baseline (read 3x, write %5.1f MB) %8.3f s\n", static_cast<double>(written) / 1e6,
              baselineSeconds);
  std::printf("  ratio import/baseline          %8.2f (target <= 4)\n",
              importSeconds / baselineSeconds);
  std::printf(
      "  (file written by the whole-database export of %u persons and %u families in "
      "%.3f s)\n",
      personsExported, familiesExported, exportSeconds);
  fs::current_path(start);
  fs::remove_all(root);
  return 0;
}
