// GEDCOM export benchmark: exports a whole database of 65,535 persons, every
// one with all eleven supplementary records and a note file, and compares the
// time side by side, in the same run, with copying the database's files and
// writing a file of the export's size; then the standard GEDCOM 5.5.1 export
// (--standard) of the same database beside the dialect export.
//
//   export_bench [persons] [rounds]
//
// The export runs as the command-line export does (no screen). The baseline
// reads every data and note file in 64 KiB blocks and writes a copy of it,
// then writes a file as long as the GEDCOM file. Prints the median of the
// rounds for each and their ratios.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_files.h"
#include "bench/bench_timing.h"
#include "config/config_state.h"
#include "ksged/export_options.h"
#include "ksged/export_output.h"
#include "ksged/export_run.h"
#include "ksged/ksged_program.h"
#include "platform/dos_fs.h"
#include "store/file_set.h"
#include "tools/database_generator.h"

namespace {

using bench::Median;
using bench::Seconds;

namespace fs = std::filesystem;
using bench::Clock;

constexpr size_t kBlock = 64 * 1024;

void Fail(const std::string& what) {
  std::cerr << "export_bench: " << what << '\n';
  std::exit(1);
}

uint64_t CopyFile(const fs::path& from, const fs::path& to, std::vector<char>& buffer) {
  const int in = open(from.c_str(), O_RDONLY);
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0) Fail("cannot copy " + from.string());
  uint64_t total = 0;
  for (;;) {
    const ssize_t got = read(in, buffer.data(), buffer.size());
    if (got < 0) Fail("read " + from.string());
    if (got == 0) break;
    if (write(out, buffer.data(), static_cast<size_t>(got)) != got) Fail("write " + to.string());
    total += static_cast<uint64_t>(got);
  }
  close(in);
  close(out);
  return total;
}

// Copies every file below `from` into `to`, directories as they are.
uint64_t CopyTree(const fs::path& from, const fs::path& to, std::vector<char>& buffer) {
  uint64_t total = 0;
  fs::create_directories(to);
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(from)) {
    const fs::path target = to / fs::relative(entry.path(), from);
    if (entry.is_directory())
      fs::create_directories(target);
    else
      total += CopyFile(entry.path(), target, buffer);
  }
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  const uint32_t persons = argc > 1 ? static_cast<uint32_t>(std::stoul(argv[1])) : 65535;
  const int rounds = argc > 2 ? std::max(1, std::stoi(argv[2])) : 3;

  std::string pattern = (fs::temp_directory_path() / "ks_export_bench.XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) Fail("cannot make a temporary directory");
  const fs::path root = pattern;
  const fs::path program = root / "program";

  tools::GeneratorOptions options;
  options.persons = persons;
  options.seed = 1;
  options.allFlags = true;
  options.noteShare = 1.0;
  const Clock::time_point generating = Clock::now();
  const tools::GeneratedDatabase generated = tools::GenerateDatabase(options, program.string());
  std::printf("database: %u persons, %u families, %u person and %u family note files (%.1f s)\n",
              generated.persons, generated.families, generated.personNoteFiles,
              generated.familyNoteFiles, Seconds(generating));

  const fs::path previous = fs::current_path();
  fs::current_path(program);
  std::vector<char> buffer(kBlock);
  std::vector<double> exports, baselines, standards;
  uint64_t outputSize = 0, standardSize = 0;
  uint32_t exportLines = 0, standardLines = 0;
  uint64_t copied = 0;
  for (int round = 0; round < rounds; ++round) {
    ksged::ResetProgramState();
    std::ostringstream out;
    const Clock::time_point exporting = Clock::now();
    const int code =
        ksged::RunExportCommandLine({"--export-all", "OUT.GED", "--force"}, out, std::cerr)
            .value_or(-1);
    exports.push_back(Seconds(exporting));
    if (code != 0) Fail("the export failed with code " + std::to_string(code));
    outputSize = fs::file_size(program / "OUT.GED");
    exportLines = ksged::GedcomExport().ExportLineCount;

    ksged::ResetProgramState();
    const Clock::time_point standard = Clock::now();
    const int standardCode =
        ksged::RunExportCommandLine({"--export-all", "STD.GED", "--standard", "--force"}, out,
                                    std::cerr)
            .value_or(-1);
    standards.push_back(Seconds(standard));
    if (standardCode != 0)
      Fail("the standard export failed with code " + std::to_string(standardCode));
    standardSize = fs::file_size(program / "STD.GED");
    standardLines = ksged::GedcomExport().ExportLineCount;

    fs::remove_all(root / "copy");
    const Clock::time_point copying = Clock::now();
    copied = CopyTree(program / "DATA", root / "copy" / "DATA", buffer);
    copied += CopyTree(program / "NOTES", root / "copy" / "NOTES", buffer);
    if (!bench::WriteFileOfSize(root / "copy" / "OUT.GED", outputSize, buffer))
      Fail("cannot write " + (root / "copy" / "OUT.GED").string());
    baselines.push_back(Seconds(copying));
  }
  fs::current_path(previous);

  const double exportTime = Median(exports);
  const double baselineTime = Median(baselines);
  std::printf("export (median of %d): %.3f s, %llu bytes, %u lines\n", rounds, exportTime,
              static_cast<unsigned long long>(outputSize), exportLines);
  std::printf("copy %llu bytes of data and notes + write %llu bytes: %.3f s\n",
              static_cast<unsigned long long>(copied), static_cast<unsigned long long>(outputSize),
              baselineTime);
  std::printf("export / baseline: %.2f (target: within 3)\n", exportTime / baselineTime);
  const double standardTime = Median(standards);
  std::printf("standard export (median of %d): %.3f s, %llu bytes, %u lines\n", rounds,
              standardTime, static_cast<unsigned long long>(standardSize), standardLines);
  std::printf("standard export / export: %.2f (target: within 1.3)\n", standardTime / exportTime);
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return 0;
}
