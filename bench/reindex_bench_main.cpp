// Index rebuild benchmark: `datamend --reindex` on a generated database of
// 65,535 persons, side by side in the same run with a baseline that does the
// least any rebuild must do.
//
//   reindex_bench [persons] [rounds]
//
// Baseline: PERSON.DAT and FAMILY.DAT read once in 1 MiB blocks, the
// thirteen key lists taken from the records' bytes at their offsets
// (record numbers, surnames, first names, dates, IDs, family dates), each
// sorted in memory with std::sort, and files of the thirteen indexes' entry
// sizes written. Each round times the baseline just before and just after
// the rebuild; the ratio is the median of the rounds' ratios of the rebuild
// to the mean of those two.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "datamend/reindex_command.h"
#include "platform/dos_file.h"
#include "platform/dos_fs.h"
#include "store/family_record.h"
#include "store/file_set.h"
#include "store/index_build.h"
#include "store/person_record.h"
#include "tools/database_generator.h"

namespace {

using bench::Clock;
using bench::Median;
using bench::Seconds;
namespace fs = std::filesystem;

struct Key {
  std::string text;
  uint16_t record;
  bool operator<(const Key& o) const {
    return text < o.text || (text == o.text && record < o.record);
  }
};

std::vector<uint8_t> ReadInBlocks(const std::string& dosPath) {
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> block(1 << 20);
  auto f = platform::DosFile::Open(dosPath, platform::OpenMode::Read);
  uint64_t at = 0;
  for (size_t got; (got = f.ReadAt(at, block)) > 0; at += got)
    bytes.insert(bytes.end(), block.begin(), block.begin() + static_cast<long>(got));
  return bytes;
}

// The text of a zero-filled field.
std::string Field(const uint8_t* record, size_t offset, size_t width) {
  const auto* start = reinterpret_cast<const char*>(record + offset);
  return std::string(start, strnlen(start, width));
}

// Reads both files, sorts the thirteen key lists, writes the files' bytes.
double Baseline(uint64_t& checksum) {
  const auto start = Clock::now();
  const std::vector<uint8_t> persons = ReadInBlocks("DATA\\PERSON.DAT");
  const std::vector<uint8_t> families = ReadInBlocks("DATA\\FAMILY.DAT");
  using store::StoreFile;
  struct KeyField {
    StoreFile index;
    size_t offset, width;
  };
  // The persons' lists: record number, surname (all, males, females), first
  // name, the three dates and the ID; then the families': record number, the
  // husband's number as a stand-in for the name, the two dates.
  const KeyField personKeys[] = {
      {StoreFile::Pnum, 0, 0},       {StoreFile::Name, 18, 18},      {StoreFile::Males, 18, 18},
      {StoreFile::Females, 18, 18},  {StoreFile::FirstName, 36, 18}, {StoreFile::Bday, 113, 9},
      {StoreFile::Deceased, 239, 9}, {StoreFile::BurCre, 366, 9},    {StoreFile::Id, 3, 10}};
  const KeyField familyKeys[] = {{StoreFile::Fnum, 0, 0},
                                 {StoreFile::Fname, 2, 2},
                                 {StoreFile::Marriage, 7, 9},
                                 {StoreFile::Divorced, 143, 9}};
  std::vector<std::vector<Key>> lists(std::size(personKeys) + std::size(familyKeys));
  std::vector<StoreFile> files;
  const size_t personCount = persons.size() / store::kPersonRecordSize;
  for (auto& list : lists) list.reserve(personCount);
  for (size_t n = 1; n < personCount; ++n) {
    const uint8_t* r = persons.data() + n * store::kPersonRecordSize;
    for (size_t k = 0; k < std::size(personKeys); ++k) {
      const KeyField& key = personKeys[k];
      if ((key.index == StoreFile::Males && r[2] != 'M') ||
          (key.index == StoreFile::Females && r[2] != 'F'))
        continue;
      std::string text = Field(r, key.offset, key.width);
      if (key.width == 9 && text.empty()) continue;  // no date
      lists[k].push_back({std::move(text), static_cast<uint16_t>(n)});
    }
  }
  for (size_t n = 1; n < families.size() / store::kFamilyRecordSize; ++n) {
    const uint8_t* r = families.data() + n * store::kFamilyRecordSize;
    for (size_t k = 0; k < std::size(familyKeys); ++k) {
      std::string text = Field(r, familyKeys[k].offset, familyKeys[k].width);
      if (familyKeys[k].width == 9 && text.empty()) continue;
      lists[std::size(personKeys) + k].push_back({std::move(text), static_cast<uint16_t>(n)});
    }
  }
  for (const KeyField& key : personKeys) files.push_back(key.index);
  for (const KeyField& key : familyKeys) files.push_back(key.index);
  for (size_t k = 0; k < lists.size(); ++k) {
    std::sort(lists[k].begin(), lists[k].end());
    const size_t size = store::InfoOf(files[k]).recordSize;
    std::vector<uint8_t> file(size * (lists[k].size() + 1), 0);
    for (size_t e = 0; e < lists[k].size(); ++e) {
      const Key& key = lists[k][e];
      std::memcpy(file.data() + size * (e + 1) + 2, &key.record, 2);
      std::memcpy(file.data() + size * (e + 1) + 4, key.text.data(),
                  std::min(key.text.size(), size - 4));
    }
    platform::ReplaceWholeFile("DATA\\BASE" + std::to_string(k) + ".TMP", file);
    checksum += file.size();
  }
  return Seconds(start);
}

double Reindex(std::FILE* sink) {
  const auto start = Clock::now();
  const int code = datamend::RunReindex("BENCH", sink, stderr);
  const double seconds = Seconds(start);
  if (code != 0) std::fprintf(stderr, "the rebuild failed: %d\n", code);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const uint32_t persons = argc > 1 ? static_cast<uint32_t>(std::stoul(argv[1])) : 65535;
  const int rounds = argc > 2 ? std::stoi(argv[2]) : 7;
  std::string pattern = (fs::temp_directory_path() / "ks_reindex_bench_XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path root = pattern;
  tools::GeneratorOptions options;
  options.persons = persons;
  options.databaseName = "BENCH";
  options.noteShare = 0;
  options.supplementaryShare = 0;
  const tools::GeneratedDatabase db = tools::GenerateDatabase(options, root.string());
  fs::current_path(root);
  platform::ResetPlatform();
  std::FILE* sink = std::fopen("/dev/null", "w");
  uint64_t checksum = 0;
  std::vector<double> ratios, rebuilds, baselines;
  Baseline(checksum);  // warms the page cache
  Reindex(sink);
  for (int round = 0; round < rounds; ++round) {
    const double before = Baseline(checksum);
    const double rebuild = Reindex(sink);
    const double after = Baseline(checksum);
    rebuilds.push_back(rebuild);
    baselines.push_back((before + after) / 2);
    ratios.push_back(rebuild / ((before + after) / 2));
  }
  std::fclose(sink);
  std::printf("reindex of %u persons, %u families (median of %d rounds)\n", db.persons, db.families,
              rounds);
  std::printf("  baseline (read, std::sort of 13 key lists, write): %.4f s\n", Median(baselines));
  std::printf("  datamend --reindex:                               %.4f s\n", Median(rebuilds));
  std::printf("  ratio: %.2f (target 3)   [checksum %llu]\n", Median(ratios),
              static_cast<unsigned long long>(checksum));
  fs::current_path(root.parent_path());
  fs::remove_all(root);
  return 0;
}
