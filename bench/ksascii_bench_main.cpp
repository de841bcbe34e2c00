// KSASCII benchmark: exports all persons of a database of 65,535 persons,
// every one with all eleven supplementary records, and compares the time
// side by side, in the same run, with reading every file of the database
// once and writing a file of the export's size. The peak memory of the
// export is measured in a child process running the built ksascii program.
//
//   ksascii_bench [persons] [rounds]
//
// The export runs as `ksascii --persons OUT.ASC` does (no screen). The
// baseline reads every file of the data directory in 1 MiB blocks, then
// writes a file as long as the export. Prints the median of the rounds for
// each, the median of each round's ratio (so that a slow spell of the shared
// machine slows both sides of a round alike) and the child's peak resident
// memory.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_files.h"
#include "bench/bench_timing.h"
#include "ksascii/command_line.h"
#include "ksascii/ksascii_program.h"
#include "tools/database_generator.h"

namespace {

using bench::Clock;
using bench::Median;
using bench::Seconds;
namespace fs = std::filesystem;

constexpr size_t kBlock = 1024 * 1024;

void Fail(const std::string& what) {
  std::cerr << "ksascii_bench: " << what << '\n';
  std::exit(1);
}

// Reads every file below `dir` once; the bytes read.
uint64_t ReadTree(const fs::path& dir, std::vector<char>& buffer) {
  uint64_t total = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    const int in = open(entry.path().c_str(), O_RDONLY);
    if (in < 0) Fail("cannot read " + entry.path().string());
    for (ssize_t got; (got = read(in, buffer.data(), buffer.size())) > 0;)
      total += static_cast<uint64_t>(got);
    close(in);
  }
  return total;
}

// A child process started before the benchmark grows, so that its peak
// memory is the program's own: it waits until told the directory, then
// runs `ksascii --persons CHILD.ASC --force` there.
class MeasuredChild {
 public:
  explicit MeasuredChild(const fs::path& program) {
    int fds[2];
    if (pipe(fds) != 0) Fail("pipe");
    pid_ = fork();
    if (pid_ < 0) Fail("fork");
    if (pid_ == 0) {
      close(fds[1]);
      char directory[4096] = {};
      size_t got = 0;
      for (ssize_t n; (n = read(fds[0], directory + got, sizeof directory - 1 - got)) > 0;)
        got += static_cast<size_t>(n);
      if (got == 0 || chdir(directory) != 0) _exit(126);
      const std::string path = program.string();
      execl(path.c_str(), path.c_str(), "--persons", "CHILD.ASC", "--force",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[0]);
    go_ = fds[1];
  }
  // Runs the program in `directory` and returns its peak resident memory in
  // KiB.
  long Run(const fs::path& directory) {
    const std::string text = directory.string();
    if (write(go_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) Fail("write");
    close(go_);
    int status = 0;
    rusage usage{};
    if (wait4(pid_, &status, 0, &usage) != pid_ || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      Fail("ksascii failed in the child process");
    return usage.ru_maxrss;
  }

 private:
  pid_t pid_ = -1;
  int go_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
  const uint32_t persons = argc > 1 ? static_cast<uint32_t>(std::stoul(argv[1])) : 65535;
  const int rounds = argc > 2 ? std::max(1, std::stoi(argv[2])) : 5;
  const fs::path ksascii = fs::absolute(fs::path(argv[0]).parent_path() / "ksascii");
  if (!fs::exists(ksascii)) Fail("no ksascii program beside the benchmark: " + ksascii.string());
  MeasuredChild child(ksascii);

  std::string pattern = (fs::temp_directory_path() / "ks_ksascii_bench.XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) Fail("cannot make a temporary directory");
  const fs::path root = pattern;
  const fs::path program = root / "program";

  tools::GeneratorOptions options;
  options.persons = persons;
  options.seed = 1;
  options.allFlags = true;
  options.noteShare = 0;
  const Clock::time_point generating = Clock::now();
  const tools::GeneratedDatabase generated = tools::GenerateDatabase(options, program.string());
  std::printf("database: %u persons, %u families, all eleven supplementary records each (%.1f s)\n",
              generated.persons, generated.families, Seconds(generating));

  const fs::path previous = fs::current_path();
  fs::current_path(program);
  std::vector<char> buffer(kBlock);
  std::vector<double> exports, baselines;
  uint64_t outputSize = 0;
  uint64_t read = 0;
  for (int round = 0; round < rounds; ++round) {
    ksascii::ResetProgramState();
    std::ostringstream out;
    const Clock::time_point exporting = Clock::now();
    const int code =
        ksascii::RunCommandLine({"--persons", "OUT.ASC", "--force"}, out, std::cerr, {});
    exports.push_back(Seconds(exporting));
    if (code != 0) Fail("the export failed with code " + std::to_string(code));
    outputSize = fs::file_size(program / "OUT.ASC");

    const Clock::time_point reading = Clock::now();
    read = ReadTree(program / "DATA", buffer);
    if (!bench::WriteFileOfSize(root / "BASELINE.ASC", outputSize, buffer))
      Fail("cannot write " + (root / "BASELINE.ASC").string());
    baselines.push_back(Seconds(reading));
  }
  const long peakKiB = child.Run(program);
  fs::current_path(previous);

  const double exportTime = Median(exports);
  const double baselineTime = Median(baselines);
  std::vector<double> ratios;
  for (size_t r = 0; r < exports.size(); ++r) ratios.push_back(exports[r] / baselines[r]);
  std::printf("export (median of %d): %.3f s, %llu bytes\n", rounds, exportTime,
              static_cast<unsigned long long>(outputSize));
  std::printf("read %llu bytes of the database + write %llu bytes: %.3f s\n",
              static_cast<unsigned long long>(read), static_cast<unsigned long long>(outputSize),
              baselineTime);
  std::printf("export / baseline, median of the rounds' ratios: %.2f (target: within 3)\n",
              Median(ratios));
  std::printf("peak memory of ksascii --persons: %.1f MB (target: below 16 MB)\n",
              static_cast<double>(peakKiB) / 1024.0);
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return 0;
}
