// Timing helpers shared by the benchmark programs: clocks, medians, the
// floors of file work (every file read once, a file of a given size
// written), programs run in a child process of their own with their
// processor time and peak memory, and the rounds in which a benchmark takes
// turns between its work and its floor.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

// Wall-clock seconds since `since`.
inline double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// Processor time of this process (user + system) so far, in seconds: unlike
// the wall clock it does not count the time other programs held the
// processor.
inline double ProcessorSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The middle value of the rounds' figures (the upper one of an even count).
inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// ---- Measured steps ----

// One measured step: wall-clock and processor seconds, and for a program
// run in a child process its peak resident memory.
struct Timing {
  double seconds = 0;
  double processorSeconds = 0;
  double peakMegabytes = 0;  // 0 for work done in this process
};

// Times work done in this process.
template <class Work>
Timing TimeHere(Work&& work) {
  const double cpu = ProcessorSeconds();
  const Clock::time_point start = Clock::now();
  work();
  return Timing{Seconds(start), ProcessorSeconds() - cpu, 0};
}

// The figures of one step over the rounds, one entry a round.
using Series = std::vector<Timing>;

inline double MedianOf(const Series& series, double Timing::*field) {
  std::vector<double> values;
  for (const Timing& t : series) values.push_back(t.*field);
  return Median(values);
}

// The median over the rounds of each round's ratio of `work` to `base`, so
// that a slow spell of the shared machine, which falls on both sides of a
// round alike, moves the ratio less than it moves either time.
inline double MedianRatio(const Series& work, const Series& base, double Timing::*field) {
  std::vector<double> ratios;
  for (size_t r = 0; r < work.size() && r < base.size(); ++r)
    ratios.push_back(work[r].*field / base[r].*field);
  return Median(ratios);
}

// The resident memory of this process now, in MB. A child forked from it
// starts with this much resident, so a child's peak below it says nothing.
inline double ResidentMegabytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

// One step of a round, and its name in the round's line.
struct Step {
  std::string name;
  std::function<Timing()> run;
};

// Runs the steps one after another, `rounds` times, so that work and floor
// take turns; returns each step's series, in the order of `steps`. Each
// round's figures go to standard error; to standard output the benchmark's
// own resident memory, which a child it starts begins with, and then the
// heading of the medians' columns after `title`.
inline std::vector<Series> RunRounds(int rounds, const std::vector<Step>& steps,
                                     const std::string& title) {
  std::printf("(the benchmark's own resident memory, which a child starts from: %.1f MB)\n",
              ResidentMegabytes());
  std::fflush(stdout);
  std::vector<Series> series(steps.size());
  for (int r = 0; r < rounds; ++r) {
    std::fprintf(stderr, "round %d:", r + 1);
    for (size_t s = 0; s < steps.size(); ++s) {
      series[s].push_back(steps[s].run());
      const Timing& t = series[s].back();
      std::fprintf(stderr, " %s %.3f s (%.3f s processor)", steps[s].name.c_str(), t.seconds,
                   t.processorSeconds);
    }
    std::fprintf(stderr, "\n");
  }
  const std::string heading = title + ", median of " + std::to_string(rounds) + " rounds";
  std::printf("%-46s %8s %10s\n", heading.c_str(), "wall", "processor");
  return series;
}

// A step's line: its label, the medians of wall-clock and processor time,
// and its peak memory when it ran in a child process.
inline void PrintMedians(const std::string& label, const Series& series) {
  std::printf("  %-44s %8.3f s %8.3f s", label.c_str(), MedianOf(series, &Timing::seconds),
              MedianOf(series, &Timing::processorSeconds));
  const double peak = MedianOf(series, &Timing::peakMegabytes);
  if (peak > 0) std::printf("   peak %.1f MB", peak);
  std::printf("\n");
}

// A ratio's line: the medians of the rounds' ratios of `work` to `base`, in
// wall-clock and in processor time, and the target when there is one.
inline void PrintRatios(const std::string& label, const Series& work, const Series& base,
                        const std::string& target = "") {
  std::printf("  %-44s %8.2f   %8.2f", label.c_str(), MedianRatio(work, base, &Timing::seconds),
              MedianRatio(work, base, &Timing::processorSeconds));
  if (!target.empty()) std::printf("     (target: %s)", target.c_str());
  std::printf("\n");
}

// ---- Programs in a child process ----

// The directory of this benchmark program, where the build puts the
// programs it runs (ksged, ksgen).
inline std::filesystem::path ProgramDirectory() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

// Runs `arguments` (the program first, a path) in a child process in
// `directory`, its output to /dev/null, and times it: wall clock around it,
// processor time and peak resident memory of the child alone (wait4), the
// program as a user starts it. Ends the benchmark when the program fails.
inline Timing RunProgram(const std::vector<std::string>& arguments,
                         const std::filesystem::path& directory) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const Clock::time_point start = Clock::now();
  const pid_t child = fork();
  if (child < 0) std::exit(1);
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null < 0 || chdir(directory.c_str()) != 0) _exit(127);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) std::exit(1);
  const double seconds = Seconds(start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::string command;
    for (const std::string& a : arguments) command += " " + a;
    std::fprintf(stderr, "failed (status %d):%s in %s\n", status, command.c_str(),
                 directory.c_str());
    std::exit(1);
  }
  auto cpu = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return Timing{seconds, cpu(usage.ru_utime) + cpu(usage.ru_stime),
                static_cast<double>(usage.ru_maxrss) * 1024 / 1e6};
}

// ---- Floors of file work ----

// Reads every regular file under each of `trees` (or the file itself) once,
// in 1 MiB blocks, with plain host calls; returns the bytes read.
inline uint64_t ReadFilesOnce(const std::vector<std::filesystem::path>& trees) {
  std::vector<char> block(1 << 20);
  uint64_t total = 0;
  auto readOne = [&](const std::filesystem::path& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) std::exit(1);
    for (ssize_t got; (got = read(fd, block.data(), block.size())) > 0;)
      total += static_cast<uint64_t>(got);
    close(fd);
  };
  for (const std::filesystem::path& tree : trees) {
    if (!std::filesystem::is_directory(tree)) {
      readOne(tree);
      continue;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tree))
      if (entry.is_regular_file()) readOne(entry.path());
  }
  return total;
}

// Creates (or replaces) a file of `size` bytes, written in 1 MiB blocks.
inline void WriteFileOfSize(const std::filesystem::path& path, uint64_t size) {
  static const std::vector<char> block(1 << 20, 'x');
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) std::exit(1);
  for (uint64_t left = size; left > 0;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(left, block.size()));
    if (write(fd, block.data(), n) != static_cast<ssize_t>(n)) std::exit(1);
    left -= n;
  }
  close(fd);
}

}  // namespace bench
