// GEDCOM export benchmark: the whole-database export of a generated database
// of 65,535 persons against the file work it cannot avoid, side by side in
// one run.
//
//   export_bench [persons] [rounds]     (default 65535 and 5)
//
// The database gives every person all eleven supplementary records and a
// note file, and a note file to many families; the records of each
// supplementary file lie in an order unrelated to their owners, as records
// entered over years lie (a second database holds the same records in their
// owners' order). Each variant runs the built `ksged --export-all` in a child
// process of its own, as a user starts it; its floor reads every data and
// note file of the database once in 1 MiB blocks and writes a file of the
// output's size. The rounds take turns between each variant and its floor;
// printed are the medians of wall-clock and processor time, the median of
// the rounds' ratios, and the export's peak memory.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_timing.h"

namespace {

namespace fs = std::filesystem;
using bench::Timing;

// One measured export: a row of this table is all a new variant needs.
struct Variant {
  std::string name;
  std::string database;                // directory under the scratch directory
  std::vector<std::string> arguments;  // of ksged
  std::string output;                  // the file the export writes, in the database
  std::string target;                  // of the ratio to the floor, if it has one
};

const std::vector<Variant> kVariants = {
    {"export, records scattered",
     "scattered",
     {"--export-all", "OUT.GED", "--force"},
     "OUT.GED",
     "within 2.5"},
    {"export, records in owner order",
     "ordered",
     {"--export-all", "OUT.GED", "--force"},
     "OUT.GED",
     ""},
    {"standard export (--standard), records scattered",
     "scattered",
     {"--export-all", "STD.GED", "--standard", "--force"},
     "STD.GED",
     ""},
};
// The standard export against the dialect export of the same database.
constexpr size_t kStandardVariant = 2;
constexpr size_t kDialectVariant = 0;

// The databases the variants read: name and the generator's options.
struct Database {
  std::string name;
  std::vector<std::string> options;
};
const std::vector<Database> kDatabases = {
    {"scattered", {"--all-flags", "--notes", "1", "--scattered-records"}},
    {"ordered", {"--all-flags", "--notes", "1"}},
};

}  // namespace

int main(int argc, char** argv) {
  const int persons = argc > 1 ? std::atoi(argv[1]) : 65535;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  if (persons < 1 || persons > 65535 || rounds < 1) {
    std::fprintf(stderr, "usage: export_bench [persons] [rounds]\n");
    return 2;
  }
  std::string pattern = (fs::temp_directory_path() / "ks_export_bench.XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path root = pattern;
  const fs::path programs = bench::ProgramDirectory();
  const std::string ksged = (programs / "ksged").string();

  for (const Database& d : kDatabases) {
    std::vector<std::string> generate = {(programs / "ksgen").string(),
                                         (root / d.name).string(),
                                         "--persons",
                                         std::to_string(persons),
                                         "--seed",
                                         "1"};
    generate.insert(generate.end(), d.options.begin(), d.options.end());
    const Timing made = bench::RunProgram(generate, root);
    std::printf("database %s: %d persons (generated in %.1f s)\n", d.name.c_str(), persons,
                made.seconds);
  }

  std::vector<bench::Step> steps;
  std::vector<uint64_t> outputSizes(kVariants.size()), floorBytes(kVariants.size());
  for (size_t v = 0; v < kVariants.size(); ++v) {
    const Variant& variant = kVariants[v];
    const fs::path database = root / variant.database;
    std::vector<std::string> command = {ksged};
    command.insert(command.end(), variant.arguments.begin(), variant.arguments.end());
    steps.push_back({variant.name, [=, &outputSizes] {
                       fs::remove(database / variant.output);
                       const Timing t = bench::RunProgram(command, database);
                       outputSizes[v] = fs::file_size(database / variant.output);
                       return t;
                     }});
    steps.push_back(
        {"floor", [=, &outputSizes, &floorBytes] {
           const fs::path written = root / "FLOOR.GED";
           fs::remove(written);
           return bench::TimeHere([&] {
             floorBytes[v] = bench::ReadFilesOnce({database / "DATA", database / "NOTES"});
             bench::WriteFileOfSize(written, outputSizes[v]);
           });
         }});
  }
  const std::vector<bench::Series> series =
      bench::RunRounds(rounds, steps, std::to_string(persons) + " persons");
  for (size_t v = 0; v < kVariants.size(); ++v) {
    const Variant& variant = kVariants[v];
    const bench::Series& work = series[2 * v];
    const bench::Series& floor = series[2 * v + 1];
    std::printf("%s (%llu bytes)\n", variant.name.c_str(),
                static_cast<unsigned long long>(outputSizes[v]));
    bench::PrintMedians("export", work);
    char floorLabel[80];
    std::snprintf(floorLabel, sizeof floorLabel, "floor: read %.1f MB, write %.1f MB",
                  static_cast<double>(floorBytes[v]) / 1e6,
                  static_cast<double>(outputSizes[v]) / 1e6);
    bench::PrintMedians(floorLabel, floor);
    bench::PrintRatios("export / floor", work, floor, variant.target);
  }
  bench::PrintRatios("standard export / dialect export", series[2 * kStandardVariant],
                     series[2 * kDialectVariant], "within 1.3");
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return 0;
}
