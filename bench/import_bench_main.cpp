// GEDCOM import benchmark: files of 65,535 persons imported into an empty
// database against the file work the import cannot avoid, side by side in
// one run.
//
//   import_bench [persons] [rounds]     (default 65535 and 5)
//   import_bench --files DIR [persons]  writes the benchmark's GEDCOM files
//                                       into DIR and ends
//
// The files:
// - BENCH.GED: a generated database of 65,535 persons in 30,000 families
//   written by the product's whole-database export (`ksged --export-all`,
//   the options of a new KSGED.DAT), its few accented letters replaced by
//   their plain letters so that it holds only ASCII;
// - UTF8.GED: the same file with "1 CHAR UTF-8" in its header;
// - ACCENT8.GED: persons with accented given names, surnames and places, as
//   another program writes them in UTF-8;
// - ACCENT437.GED: the same file converted to code page 437, marked IBMPC.
// Each import runs the built `ksged --import` in a child process of its own,
// as a user starts it, on a copy of an empty database. Its floor reads the
// GEDCOM file once in 1 MiB blocks and creates every file the import
// created or changed (data files and note files) at its final size. The
// rounds take turns between each import and its floor; printed are the
// medians of wall-clock and processor time, the medians of the rounds'
// ratios (to the floor, and of a file to the one it is the same as), and the
// import's peak memory.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "gedcom/foreign_chars.h"
#include "text/cp437.h"

namespace {

namespace fs = std::filesystem;
using bench::Timing;

// One measured import: a row of this table is all a new variant needs.
struct Variant {
  std::string name;
  std::string file;
  std::string floorTarget;  // of the ratio to the floor, if it has one
  int sameAs = -1;          // the variant this one holds the same records as
  std::string sameAsTarget;
};

const std::vector<Variant> kVariants = {
    {"IBMPC, the export's file", "BENCH.GED", "within 3", -1, ""},
    {"the same, 1 CHAR UTF-8", "UTF8.GED", "", 0, "within 1.1"},
    {"accented names, IBMPC", "ACCENT437.GED", "", -1, ""},
    {"accented names, UTF-8", "ACCENT8.GED", "", 2, "within 1.2 in processor time"},
};

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "import_bench: %s\n", what.c_str());
  std::exit(1);
}

// Copies the text file `from` to `to` line by line through `change`.
template <class Change>
void RewriteLines(const fs::path& from, const fs::path& to, Change change) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  if (!in || !out) Fail("cannot write " + to.string());
  for (std::string line; std::getline(in, line);) out << change(line) << '\n';
}

// ---- The accented file ----

// Names and places in UTF-8, every letter one that code page 437 holds.
const char* const kGivenNames[] = {
    "J\u00e9r\u00f4me", "Fran\u00e7oise", "Bj\u00f6rn",  "H\u00e9l\u00e8ne", "Zo\u00eb",
    "Ren\u00e9e",       "Jos\u00e9",      "In\u00e8s",   "Agn\u00e8s",       "\u00c5sa",
    "J\u00fcrgen",      "G\u00fcnther",   "No\u00ebl",   "Ana\u00efs",       "Lo\u00efc",
    "\u00c9milie",      "Andr\u00e9",     "C\u00e9line", "M\u00e5rten",      "\u00d1u\u00f1o"};
const char* const kSurnames[] = {
    "M\u00fcller",      "Lef\u00e8vre",    "Gon\u00e7alves", "\u00c5str\u00f6m",
    "Ib\u00e1\u00f1ez", "N\u00fa\u00f1ez", "\u00d6berg",     "Wei\u00df",
    "Dub\u00e9",        "C\u00f4t\u00e9",  "Gagn\u00e9",     "L\u00e9v\u00eaque",
    "B\u00e9langer",    "F\u00f6rster",    "J\u00e4ger",     "S\u00e1nchez",
    "Pe\u00f1a",        "Brissa\u00fc",    "Ch\u00e2teau",   "D\u00fcrr"};
const char* const kPlaces[] = {"Gen\u00e8ve, Gen\u00e8ve, Suisse",
                               "Z\u00fcrich, Z\u00fcrich, Schweiz",
                               "Qu\u00e9bec, Qu\u00e9bec, Canada",
                               "M\u00e1laga, Andaluc\u00eda, Espa\u00f1a",
                               "G\u00f6teborg, V\u00e4stra G\u00f6taland, Sverige",
                               "Besan\u00e7on, Doubs, France",
                               "K\u00f6ln, Nordrhein-Westfalen, Deutschland",
                               "Montr\u00e9al, Qu\u00e9bec, Canada",
                               "J\u00f6nk\u00f6ping, Sm\u00e5land, Sverige",
                               "Trois-Rivi\u00e8res, Qu\u00e9bec, Canada"};
const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                               "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

template <size_t N>
const char* Pick(const char* const (&table)[N], uint32_t k) {
  return table[k % N];
}

std::string DateOf(uint32_t k, int year) {
  return std::to_string(1 + k % 28) + " " + Pick(kMonths, k / 7) + " " + std::to_string(year);
}

// Persons in couples, each couple a family with the persons after the
// couples as its children, in UTF-8 as another program writes them.
void WriteAccentedFile(const fs::path& path, uint32_t persons, uint32_t families) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "0 HEAD\r\n1 SOUR OTHERPROG\r\n2 NAME Another Program\r\n2 VERS 7.2\r\n"
         "1 GEDC\r\n2 VERS 5.5.1\r\n2 FORM LINEAGE-LINKED\r\n1 CHAR UTF-8\r\n"
         "0 @U1@ SUBM\r\n1 NAME Jos\u00e9 Pe\u00f1a\r\n";
  const uint32_t couples = 2 * families;
  auto familyOfChild = [&](uint32_t n) { return (n - couples - 1) % families + 1; };
  for (uint32_t n = 1; n <= persons; ++n) {
    const uint32_t k = n * 2654435761u;
    out << "0 @I" << n << "@ INDI\r\n1 NAME " << Pick(kGivenNames, k >> 3) << " /"
        << Pick(kSurnames, k >> 11) << "/\r\n1 SEX " << (n % 2 ? "M" : "F")
        << "\r\n1 BIRT\r\n2 DATE " << DateOf(k >> 5, 1800 + static_cast<int>(n % 150))
        << "\r\n2 PLAC " << Pick(kPlaces, k >> 17) << "\r\n";
    if (n % 3 != 0)
      out << "1 DEAT\r\n2 DATE " << DateOf(k >> 9, 1860 + static_cast<int>(n % 150))
          << "\r\n2 PLAC " << Pick(kPlaces, k >> 21) << "\r\n";
    if (n <= couples)
      out << "1 FAMS @F" << (n + 1) / 2 << "@\r\n";
    else if (families > 0)
      out << "1 FAMC @F" << familyOfChild(n) << "@\r\n";
  }
  std::vector<std::vector<uint32_t>> children(families + 1);
  for (uint32_t n = couples + 1; n <= persons && families > 0; ++n)
    children[familyOfChild(n)].push_back(n);
  for (uint32_t f = 1; f <= families; ++f) {
    out << "0 @F" << f << "@ FAM\r\n1 HUSB @I" << 2 * f - 1 << "@\r\n1 WIFE @I" << 2 * f << "@\r\n";
    for (uint32_t c : children[f]) out << "1 CHIL @I" << c << "@\r\n";
    out << "1 MARR\r\n2 DATE " << DateOf(f * 40503u, 1830 + static_cast<int>(f % 150))
        << "\r\n2 PLAC " << Pick(kPlaces, f) << "\r\n";
  }
  out << "0 TRLR\r\n";
}

// The UTF-8 line in code page 437 (every character of the file has a code
// there), the header's CHAR line marked IBMPC.
std::string ToCodePage437(const std::string& line) {
  if (line.starts_with("1 CHAR ")) return "1 CHAR IBMPC\r";
  std::string out;
  for (size_t at = 0; at < line.size();) {
    if (static_cast<unsigned char>(line[at]) < 0x80) {
      out += line[at++];
      continue;
    }
    const int code = text::UnicodeToCp437(text::DecodeUtf8(line, at));
    if (code < 0) Fail("a character without a code page 437 code in: " + line);
    out += static_cast<char>(code);
  }
  return out;
}

// Writes the four files of the benchmark into `dir`, with `scratch` for the
// generated database.
void WriteBenchmarkFiles(const fs::path& dir, uint32_t persons, const fs::path& scratch) {
  const fs::path programs = bench::ProgramDirectory();
  const uint32_t families = static_cast<uint32_t>(uint64_t{persons} * 30000 / 65535);
  const fs::path source = scratch / "source";
  const Timing made =
      bench::RunProgram({(programs / "ksgen").string(), source.string(), "--persons",
                         std::to_string(persons), "--families", std::to_string(families)},
                        scratch);
  const Timing exported = bench::RunProgram(
      {(programs / "ksged").string(), "--export-all", "EXPORT.GED", "--force"}, source);
  std::printf("database of %u persons and %u families generated in %.1f s, exported in %.2f s\n",
              persons, families, made.seconds, exported.seconds);
  RewriteLines(source / "EXPORT.GED", dir / "BENCH.GED",
               [](const std::string& line) { return gedcom::ReplaceForeignCharacters(line); });
  RewriteLines(dir / "BENCH.GED", dir / "UTF8.GED", [](const std::string& line) {
    return line.starts_with("1 CHAR ") ? std::string("1 CHAR UTF-8\r") : line;
  });
  WriteAccentedFile(dir / "ACCENT8.GED", persons, families);
  RewriteLines(dir / "ACCENT8.GED", dir / "ACCENT437.GED", ToCodePage437);
  fs::remove_all(source);
}

using FileSizes = std::map<fs::path, uint64_t>;

// Size of every file under `dir`, by its path relative to `dir`.
FileSizes SizesUnder(const fs::path& dir) {
  FileSizes sizes;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) sizes[fs::relative(entry.path(), dir)] = entry.file_size();
  return sizes;
}

// The files the import created or changed (their sizes now), but for the
// GEDCOM file itself.
FileSizes Written(const FileSizes& before, const FileSizes& after, const std::string& gedcom) {
  FileSizes written;
  for (const auto& [path, size] : after) {
    const auto it = before.find(path);
    if ((it == before.end() || it->second != size) && path != gedcom) written[path] = size;
  }
  return written;
}

uint64_t TotalBytes(const FileSizes& sizes) {
  uint64_t total = 0;
  for (const auto& entry : sizes) total += entry.second;
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  const bool filesOnly = argc > 1 && std::string(argv[1]) == "--files";
  const int first = filesOnly ? 3 : 1;
  const int persons = argc > first ? std::atoi(argv[first]) : 65535;
  const int rounds = !filesOnly && argc > 2 ? std::atoi(argv[2]) : 5;
  if (persons < 2 || persons > 65535 || rounds < 1 || (filesOnly && argc < 3)) {
    std::fprintf(stderr,
                 "usage: import_bench [persons] [rounds]\n"
                 "       import_bench --files DIR [persons]\n");
    return 2;
  }
  std::string pattern = (fs::temp_directory_path() / "ks_import_bench.XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path root = pattern;
  const fs::path files = filesOnly ? fs::absolute(argv[2]) : root / "files";
  fs::create_directories(files);
  WriteBenchmarkFiles(files, static_cast<uint32_t>(persons), root);
  if (filesOnly) {
    fs::remove_all(root);
    return 0;
  }
  const fs::path programs = bench::ProgramDirectory();
  const fs::path empty = root / "empty";
  bench::RunProgram({(programs / "ksgen").string(), empty.string(), "--persons", "0"}, root);
  const FileSizes emptySizes = SizesUnder(empty);

  std::vector<bench::Step> steps;
  std::vector<FileSizes> written(kVariants.size());
  for (size_t v = 0; v < kVariants.size(); ++v) {
    const std::string file = kVariants[v].file;
    const fs::path target = root / "target";
    steps.push_back({kVariants[v].name, [=, &written] {
                       fs::remove_all(target);
                       fs::copy(empty, target, fs::copy_options::recursive);
                       fs::copy_file(files / file, target / file);
                       const Timing t = bench::RunProgram(
                           {(programs / "ksged").string(), "--import", file}, target);
                       written[v] = Written(emptySizes, SizesUnder(target), file);
                       return t;
                     }});
    steps.push_back({"floor", [=, &written] {
                       const fs::path floor = root / "floor";
                       fs::remove_all(floor);
                       return bench::TimeHere([&] {
                         bench::ReadFilesOnce({files / file});
                         for (const auto& [path, size] : written[v]) {
                           fs::create_directories((floor / path).parent_path());
                           bench::WriteFileOfSize(floor / path, size);
                         }
                       });
                     }});
  }
  const std::vector<bench::Series> series =
      bench::RunRounds(rounds, steps, std::to_string(persons) + " persons");
  for (size_t v = 0; v < kVariants.size(); ++v) {
    const Variant& variant = kVariants[v];
    const bench::Series& work = series[2 * v];
    const bench::Series& floor = series[2 * v + 1];
    std::printf("%s: %s, %.1f MB\n", variant.name.c_str(), variant.file.c_str(),
                static_cast<double>(fs::file_size(files / variant.file)) / 1e6);
    bench::PrintMedians("import", work);
    char floorLabel[80];
    std::snprintf(floorLabel, sizeof floorLabel, "floor: read once, create %zu files of %.1f MB",
                  written[v].size(), static_cast<double>(TotalBytes(written[v])) / 1e6);
    bench::PrintMedians(floorLabel, floor);
    bench::PrintRatios("import / floor", work, floor, variant.floorTarget);
    if (variant.sameAs >= 0) {
      const auto other = static_cast<size_t>(variant.sameAs);
      bench::PrintRatios("import / import of " + kVariants[other].file, work, series[2 * other],
                         variant.sameAsTarget);
    }
  }
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return 0;
}
