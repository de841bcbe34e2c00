// Relatives export benchmark: exports the relatives of one person of a
// generated database of 65,535 persons (with marriages of cousins, so that
// ancestors are reached along many paths) in which most persons are that
// person's relatives, and compares it side by side, in the same run, with
// the whole-database export of the same database.
//
//   relatives_bench [persons] [rounds]
//
// Both run as the command-line exports do (no screen), in turns; prints the
// median of the rounds for each, the records each wrote and their ratio.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "ksged/export_output.h"
#include "ksged/export_run.h"
#include "ksged/export_selection.h"
#include "ksged/ksged_program.h"
#include "screens/load_configuration.h"
#include "store/file_set.h"
#include "tools/database_generator.h"

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::Median;
using bench::Seconds;

void Fail(const std::string& what) {
  std::cerr << "relatives_bench: " << what << '\n';
  std::exit(1);
}

// The first person from the middle of the file who was born in the tree
// (has a father), whose relatives are then most of the tree.
uint16_t PersonInTheMiddle(uint32_t persons) {
  ksged::ResetProgramState();
  screens::LoadConfiguration();
  auto n = static_cast<uint16_t>(std::max<uint32_t>(1, persons / 2));
  while (n < persons && store::ReadPerson(n).FatherRecord == 0) ++n;
  store::CloseDatabase();
  return n;
}

struct Run {
  double seconds;
  int persons;
  int families;
};

Run Export(const std::vector<std::string>& parameters) {
  ksged::ResetProgramState();
  std::ostringstream out;
  const Clock::time_point start = Clock::now();
  auto code = ksged::RunSelectionCommandLine(parameters, out, std::cerr);
  if (!code) code = ksged::RunExportCommandLine(parameters, out, std::cerr);
  const double seconds = Seconds(start);
  if (code != 0)
    Fail(parameters.front() + " failed with code " + std::to_string(code.value_or(-1)));
  return {seconds, ksged::GedcomExport().PersonsExported, ksged::GedcomExport().FamiliesExported};
}

}  // namespace

int main(int argc, char** argv) {
  const uint32_t persons = argc > 1 ? static_cast<uint32_t>(std::stoul(argv[1])) : 65535;
  const int rounds = argc > 2 ? std::max(1, std::stoi(argv[2])) : 5;

  std::string pattern = (fs::temp_directory_path() / "ks_relatives_bench.XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) Fail("cannot make a temporary directory");
  const fs::path root = pattern;

  tools::GeneratorOptions options;
  options.persons = persons;
  options.seed = 1;
  options.cousinMarriageShare = 0.3;
  const Clock::time_point generating = Clock::now();
  const tools::GeneratedDatabase generated = tools::GenerateDatabase(options, root.string());
  std::printf(
      "database: %u persons, %u families, a third of the marriages between cousins "
      "(%.1f s)\n",
      generated.persons, generated.families, Seconds(generating));

  const fs::path previous = fs::current_path();
  fs::current_path(root);
  const std::string start = std::to_string(PersonInTheMiddle(generated.persons));
  std::vector<double> relatives, whole;
  Run relativesRun{}, wholeRun{};
  for (int round = 0; round < rounds; ++round) {
    relativesRun = Export({"--export-person", start, "REL.GED", "--relatives", "--force"});
    relatives.push_back(relativesRun.seconds);
    wholeRun = Export({"--export-all", "ALL.GED", "--force"});
    whole.push_back(wholeRun.seconds);
  }
  const uintmax_t relativesSize = fs::file_size(root / "REL.GED");
  const uintmax_t wholeSize = fs::file_size(root / "ALL.GED");
  fs::current_path(previous);

  const double relativesTime = Median(relatives);
  const double wholeTime = Median(whole);
  std::printf("relatives of person %s (median of %d): %.3f s, %d persons, %d families, %ju bytes\n",
              start.c_str(), rounds, relativesTime, relativesRun.persons, relativesRun.families,
              relativesSize);
  std::printf("whole database (median of %d): %.3f s, %d persons, %d families, %ju bytes\n", rounds,
              wholeTime, wholeRun.persons, wholeRun.families, wholeSize);
  std::printf("relatives / whole database: %.2f (target: within 1.5)\n", relativesTime / wholeTime);
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return 0;
}
