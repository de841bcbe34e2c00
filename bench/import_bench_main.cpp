// Benchmark of the GEDCOM import: a generated database of 65535 persons in
// 30000 families is written as GEDCOM by the product's whole-database export
// and imported into an empty database. Side by side, the baseline does the file work the import
// cannot avoid: reading the GEDCOM file three times in blocks and writing files of the size of the
// database the import made. The ratio is printed; the import should stay within 4 times the
// baseline.
//
// Usage: import_bench [persons] [rounds]   (default 65535 and 5; the families
//                                          are 30000 of every 65535 persons)
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_database.h"
#include "bench/bench_timing.h"
#include "config/config_state.h"
#include "config/palette.h"
#include "ksged/export_options.h"
#include "ksged/export_output.h"
#include "ksged/export_run.h"
#include "ksged/import_run.h"
#include "ksged/import_state.h"
#include "ksged/ksged_program.h"
#include "platform/dos_file.h"
#include "platform/dos_fs.h"
#include "screens/load_configuration.h"
#include "store/file_set.h"
#include "tools/database_generator.h"
#include "tui/screen.h"

namespace fs = std::filesystem;

namespace {

using bench::ExportDatabase;
using bench::Median;
using bench::ProcessorSeconds;
using bench::Seconds;

void LoadDatabase(const fs::path& dir) {
  fs::current_path(dir);
  platform::ResetPlatform();
  ksged::ResetProgramState();
  screens::SetFreeSpaceProbeForTesting([](std::string_view) { return int64_t{1} << 40; });
  screens::LoadConfiguration();
}

using FileSizes = std::map<fs::path, uint64_t>;

// Size of every file under `dir`, by its path relative to `dir`.
FileSizes SizesUnder(const fs::path& dir) {
  FileSizes sizes;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) sizes[fs::relative(entry.path(), dir)] = entry.file_size();
  return sizes;
}

// What the import added to the database: every file that is new or grew,
// with the number of bytes it grew by.
FileSizes Growth(const FileSizes& before, const FileSizes& after) {
  FileSizes grown;
  for (const auto& [path, size] : after) {
    const auto it = before.find(path);
    const uint64_t old = it == before.end() ? 0 : it->second;
    if (size > old) grown[path] = size - old;
  }
  return grown;
}

uint64_t TotalBytes(const FileSizes& sizes) {
  uint64_t total = 0;
  for (const auto& entry : sizes) total += entry.second;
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

// Writes, under `dir`, a file of each size in `files` at the same relative
// path (directories included), in writes of 64 KiB, with plain host calls.
void WriteFilesLike(const fs::path& dir, const FileSizes& files) {
  std::vector<uint8_t> chunk(65536, 0x55);
  for (const auto& [path, bytes] : files) {
    const fs::path target = dir / path;
    fs::create_directories(target.parent_path());
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) std::exit(1);
    for (uint64_t offset = 0; offset < bytes; offset += chunk.size()) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(chunk.size(), bytes - offset));
      if (::pwrite(fd, chunk.data(), n, static_cast<off_t>(offset)) != static_cast<ssize_t>(n))
        std::exit(1);
    }
    ::close(fd);
  }
}

struct ImportRound {
  double seconds = 0;
  double processorSeconds = 0;
  std::array<double, 3> passSeconds{};
  uint16_t persons = 0;
  uint16_t families = 0;
  FileSizes added;  // what the import added to the database
};

// Imports `gedcom` (in `dir`) into a new empty database in `target`.
ImportRound TimeImport(const fs::path& dir, const fs::path& target, const std::string& gedcom) {
  tools::GeneratorOptions empty;
  empty.persons = 0;
  tools::GenerateDatabase(empty, target.string());
  fs::copy_file(dir / gedcom, target / gedcom);
  LoadDatabase(target);
  const FileSizes before = SizesUnder(target);
  ksged::Import().interactive = false;
  ImportRound round;
  std::array<double, 4> passStart{};
  const double cpu0 = ProcessorSeconds();
  const auto t0 = std::chrono::steady_clock::now();
  ksged::Import().onProgress = [&](const ksged::ImportProgress& p) {
    if (p.lines == 1) passStart[static_cast<size_t>(p.pass)] = Seconds(t0);
  };
  if (!ksged::RunImportPasses(gedcom)) std::exit(1);
  round.seconds = Seconds(t0);
  round.processorSeconds = ProcessorSeconds() - cpu0;
  round.passSeconds = {passStart[2] - passStart[1], passStart[3] - passStart[2],
                       round.seconds - passStart[3]};
  round.persons = ksged::Import().PersonsImported;
  round.families = ksged::Import().FamiliesImported;
  store::CloseDatabase();
  round.added = Growth(before, SizesUnder(target));
  round.added.erase(gedcom);
  return round;
}

}  // namespace

int main(int argc, char** argv) {
  const uint32_t persons = argc > 1 ? static_cast<uint32_t>(std::atoi(argv[1])) : 65535;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const fs::path start = fs::current_path();
  std::string pattern = (fs::temp_directory_path() / "ksimportbench.XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const fs::path root = pattern;
  const fs::path source = root / "source";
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

  // The import and its baseline take turns, so that what else the machine
  // does falls on both alike; the medians are compared.
  std::vector<double> imports, baselines, importCpu, baselineCpu;
  std::array<std::vector<double>, 3> passes;
  ImportRound last;
  size_t lines = 0;
  for (int r = 0; r < rounds; ++r) {
    const fs::path target = root / ("target" + std::to_string(r));
    last = TimeImport(source, target, gedcom);
    imports.push_back(last.seconds);
    importCpu.push_back(last.processorSeconds);
    for (size_t p = 0; p < 3; ++p) passes[p].push_back(last.passSeconds[p]);
    fs::current_path(target);
    const double cpu1 = ProcessorSeconds();
    const auto t1 = std::chrono::steady_clock::now();
    lines = ReadThreeTimes(gedcom);
    WriteFilesLike(root / "baseline", last.added);
    baselines.push_back(Seconds(t1));
    baselineCpu.push_back(ProcessorSeconds() - cpu1);
    fs::current_path(root);
    fs::remove_all(target);
    fs::remove_all(root / "baseline");
  }
  for (size_t r = 0; r < imports.size(); ++r)
    std::fprintf(stderr, "round %zu: import %.3f s (%.3f s processor), baseline %.3f s (%.3f s)\n",
                 r + 1, imports[r], importCpu[r], baselines[r], baselineCpu[r]);
  const double importSeconds = Median(imports);
  const double baselineSeconds = Median(baselines);

  std::printf("import of %u persons and %u families (%zu lines, %.1f MB GEDCOM), median of %d\n",
              last.persons, last.families, lines / 3,
              static_cast<double>(fs::file_size(source / gedcom)) / 1e6, rounds);
  std::printf("  import                         %8.3f s (pass 1 %.3f, pass 2 %.3f, pass 3 %.3f)\n",
              importSeconds, Median(passes[0]), Median(passes[1]), Median(passes[2]));
  std::printf("  baseline (read 3x, write %zu files, %5.1f MB) %8.3f s\n", last.added.size(),
              static_cast<double>(TotalBytes(last.added)) / 1e6, baselineSeconds);
  std::printf("  ratio import/baseline          %8.2f (target <= 4)\n",
              importSeconds / baselineSeconds);
  std::printf("  in processor time: import %.3f s, baseline %.3f s, ratio %.2f\n",
              Median(importCpu), Median(baselineCpu), Median(importCpu) / Median(baselineCpu));
  std::printf(
      "  (file written by the whole-database export of %u persons and %u families in "
      "%.3f s)\n",
      personsExported, familiesExported, exportSeconds);
  fs::current_path(start);
  fs::remove_all(root);
  return 0;
}
