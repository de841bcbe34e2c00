// Opening benchmark: KSGED started on the largest database (65,535 persons by
// default), its menu shown and left with ESC, against reading every file of
// the database once, side by side in the same run.
//
//   open_bench [persons] [rounds]
//
// Each round runs KSGED in a child process of its own (a fresh program, as
// a user starts it) on the headless terminal, then reads every file of the
// database once in 1 MiB blocks (the baseline). The time the generator took
// to write the database is printed too.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "ksged/ksged_program.h"
#include "platform/dos_fs.h"
#include "platform/headless_backend.h"
#include "tools/database_generator.h"

namespace {

using bench::Median;
using bench::Seconds;

namespace fs = std::filesystem;
using bench::Clock;

// KSGED in a child process: the menu, then ESC. Returns the seconds taken.
double OpenAndLeave(const fs::path& dir) {
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child < 0) std::exit(1);
  if (child == 0) {
    fs::current_path(dir);
    platform::ResetPlatform();
    platform::HeadlessBackend& terminal = platform::UseHeadless();
    terminal.Script({"Esc"});
    std::ostringstream out;
    ksged::KsgedStartup startup;
    startup.out = &out;
    const int code = ksged::RunKsged({}, startup);
    _exit(code != 0 || terminal.Pending() != 0 ? 1 : 0);  // the menu must have read the ESC
  }
  int status = 0;
  waitpid(child, &status, 0);
  const double seconds = Seconds(start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "KSGED did not show its menu and end normally\n");
    std::exit(1);
  }
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const int persons = argc > 1 ? std::atoi(argv[1]) : 65535;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
  if (persons < 0 || persons > 65535 || rounds < 1) {
    std::fprintf(stderr, "usage: open_bench [persons] [rounds]\n");
    return 2;
  }
  std::string scratch = (fs::temp_directory_path() / "ks_open_bench_XXXXXX").string();
  if (mkdtemp(scratch.data()) == nullptr) return 1;
  tools::GeneratorOptions options;
  options.persons = static_cast<uint32_t>(persons);
  const auto generateStart = Clock::now();
  tools::GenerateDatabase(options, scratch);
  const double generated = Seconds(generateStart);

  std::vector<double> open, base, ratio;
  for (int r = 0; r < rounds; ++r) {
    open.push_back(OpenAndLeave(scratch));
    base.push_back(bench::TimeHere([&] { bench::ReadFilesOnce({scratch}); }).seconds);
    ratio.push_back(open.back() / base.back());
    std::fprintf(stderr, "round %d: open and leave %.4f s, read every file %.4f s\n", r + 1,
                 open.back(), base.back());
  }
  fs::remove_all(scratch);
  std::printf("%d persons, median of %d rounds\n", persons, rounds);
  std::printf("generate the database       %.3f s\n", generated);
  std::printf("read every file (baseline)  %.4f s\n", Median(base));
  std::printf("KSGED: menu shown and left  %.4f s  x %.2f\n", Median(open), Median(ratio));
  return 0;
}
