// Benchmark of the GEDCOM preview: the GEDCOM of 65,535 persons in 30,000
// families that the import benchmark imports (a generated database written
// by the product's whole-database export) is previewed: read once, every
// person sorted by name into KS.TMP. Side by side, the baseline reads the
// file once in blocks and sorts 65,535 records of 76 bytes by name with
// std::sort in memory. The ratio is printed (target: within 2 times the
// baseline), and the peak memory of `ksged --preview` run on the file as a
// program of its own (target: below 16 MB).
//
// Usage: preview_bench [persons] [rounds]   (default 65535 and 7)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_database.h"
#include "bench/bench_timing.h"
#include "ksged/export_output.h"
#include "ksged/export_run.h"
#include "ksged/ksged_program.h"
#include "ksged/preview.h"
#include "platform/dos_file.h"
#include "platform/dos_fs.h"
#include "tools/database_generator.h"

namespace fs = std::filesystem;

namespace {

using bench::ExportDatabase;
using bench::Median;
using bench::ProcessorSeconds;
using bench::Seconds;
using Record = std::array<uint8_t, ksged::kPreviewRecordSize>;

struct PreviewRound {
  double seconds = 0;
  double processorSeconds = 0;
  ksged::PreviewCounts counts;
  std::vector<Record> records;  // the list file's, kept for the baseline
};

PreviewRound TimePreview(const std::string& gedcom, bool keepRecords) {
  PreviewRound round;
  ksged::PreviewReadOptions options;
  options.screen = false;
  const double cpu0 = ProcessorSeconds();
  const auto t0 = bench::Clock::now();
  {
    ksged::PreviewListFile list("KS.TMP");
    round.counts = ksged::ReadGedcomIntoList(gedcom, list, options);
    round.seconds = Seconds(t0);
    round.processorSeconds = ProcessorSeconds() - cpu0;
    if (keepRecords)
      list.ReadInOrder([&round](const ksged::PreviewRecord& r) {
        round.records.push_back(ksged::PackPreviewRecord(r));
      });
  }
  return round;
}

// Reads the file once in blocks of 10000 bytes, counting line ends.
size_t ReadOnce(const std::string& name) {
  size_t lines = 0;
  std::vector<uint8_t> block(10000);
  platform::DosFile file = platform::DosFile::Open(name, platform::OpenMode::Read);
  uint64_t offset = 0;
  for (size_t got; (got = file.ReadAt(offset, block)) > 0; offset += got)
    for (size_t i = 0; i < got; ++i) lines += block[i] == '\n';
  return lines;
}

bool NameLess(const Record& a, const Record& b) {
  return ksged::PackedPreviewName(a) < ksged::PackedPreviewName(b);
}

// Starts `ksged --preview FILE` as a program of its own, its output thrown
// away, and measures its peak resident memory and its time. A child's peak
// counts the pages of the process it was forked from, so the program is
// started by a small process forked before this one grew: it waits for the
// file's name on a pipe and answers with the figures.
class CommandRunner {
 public:
  explicit CommandRunner(std::string ksged) {
    int request[2], answer[2];
    if (pipe(request) != 0 || pipe(answer) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(request[1]);
      close(answer[0]);
      Serve(ksged, request[0], answer[1]);
    }
    close(request[0]);
    close(answer[1]);
    request_ = request[1];
    answer_ = answer[0];
  }
  ~CommandRunner() {
    if (request_ >= 0) close(request_);
    if (answer_ >= 0) close(answer_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }

  // Whether the program ended with exit code 0.
  bool Run(const std::string& file, long& peakBytes, double& seconds) {
    const std::string line = file + "\n";
    if (write(request_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
      return false;
    char buffer[128] = {};
    if (read(answer_, buffer, sizeof buffer - 1) <= 0) return false;
    int ok = 0;
    return std::sscanf(buffer, "%ld %lf %d", &peakBytes, &seconds, &ok) == 3 && ok == 1;
  }

 private:
  [[noreturn]] static void Serve(const std::string& ksged, int in, int out) {
    std::string file;
    for (char c; read(in, &c, 1) == 1 && c != '\n';) file += c;
    const auto t0 = bench::Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execl(ksged.c_str(), ksged.c_str(), "--preview", file.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    const bool waited = pid > 0 && wait4(pid, &status, 0, &usage) == pid;
    const int ok = waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    char answer[128];
    const int n = std::snprintf(answer, sizeof answer, "%ld %.6f %d\n", usage.ru_maxrss * 1024L,
                                Seconds(t0), ok);
    if (write(out, answer, static_cast<size_t>(n)) != n) _exit(1);
    _exit(0);
  }

  pid_t pid_ = -1;
  int request_ = -1;
  int answer_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
  const uint32_t persons = argc > 1 ? static_cast<uint32_t>(std::atoi(argv[1])) : 65535;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
  const fs::path start = fs::current_path();
  const std::string ksged = (fs::canonical("/proc/self/exe").parent_path() / "ksged").string();
  CommandRunner runner(ksged);
  std::string pattern = (fs::temp_directory_path() / "kspreviewbench.XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const fs::path root = pattern;
  const std::string gedcom = "BENCH.GED";

  tools::GeneratorOptions options;
  options.persons = persons;
  options.families = static_cast<uint32_t>(uint64_t{persons} * 30000 / 65535);
  tools::GenerateDatabase(options, root.string());
  if (!ExportDatabase(root, gedcom)) return 1;
  platform::ResetPlatform();

  // The records the baseline sorts: the preview's own, in an order of
  // their own (the file's order is the export's, by record number).
  std::vector<Record> records = TimePreview(gedcom, true).records;
  std::shuffle(records.begin(), records.end(), std::mt19937(76));

  // The preview and its baseline take turns; the medians are compared.
  std::vector<double> previews, baselines, previewCpu, baselineCpu;
  PreviewRound last;
  size_t lines = 0;
  for (int r = 0; r < rounds; ++r) {
    last = TimePreview(gedcom, false);
    previews.push_back(last.seconds);
    previewCpu.push_back(last.processorSeconds);
    const double cpu1 = ProcessorSeconds();
    const auto t1 = bench::Clock::now();
    lines = ReadOnce(gedcom);
    std::vector<Record> sorted = records;
    std::sort(sorted.begin(), sorted.end(), NameLess);
    baselines.push_back(Seconds(t1));
    baselineCpu.push_back(ProcessorSeconds() - cpu1);
    if (sorted.size() != last.counts.persons) return 1;
  }
  long peak = 0;
  double commandSeconds = 0;
  const bool commandRan = runner.Run((root / gedcom).string(), peak, commandSeconds);

  for (size_t r = 0; r < previews.size(); ++r)
    std::fprintf(stderr, "round %zu: preview %.3f s (%.3f s processor), baseline %.3f s (%.3f s)\n",
                 r + 1, previews[r], previewCpu[r], baselines[r], baselineCpu[r]);
  const double previewSeconds = Median(previews);
  const double baselineSeconds = Median(baselines);
  std::printf("preview of %u persons and %u families (%zu lines, %.1f MB GEDCOM), median of %d\n",
              last.counts.persons, last.counts.families, lines,
              static_cast<double>(fs::file_size(root / gedcom)) / 1e6, rounds);
  std::printf("  preview (read, sort, KS.TMP)          %8.3f s\n", previewSeconds);
  std::printf("  baseline (read once, std::sort %zu)  %8.3f s\n", records.size(), baselineSeconds);
  std::printf("  ratio preview/baseline                %8.2f (target <= 2)\n",
              previewSeconds / baselineSeconds);
  std::printf("  in processor time: preview %.3f s, baseline %.3f s, ratio %.2f\n",
              Median(previewCpu), Median(baselineCpu), Median(previewCpu) / Median(baselineCpu));
  if (commandRan)
    std::printf("  ksged --preview as a program: %.3f s, peak memory %.1f MB (target < 16)\n",
                commandSeconds, static_cast<double>(peak) / (1024.0 * 1024.0));
  else
    std::printf("  ksged --preview as a program: failed (%s)\n", ksged.c_str());
  fs::current_path(start);
  fs::remove_all(root);
  return commandRan ? 0 : 1;
}
