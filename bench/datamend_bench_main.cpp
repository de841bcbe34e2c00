// Datamend benchmark: mends a database of 65,535 persons, every one with all
// eleven supplementary records, and compares the time with reading every
// file of the database once, side by side in the same run.
//
//   datamend_bench [persons] [rounds] [mend]
//
// With "mend" as the third argument only the mend runs, for profiling.
//
// Baseline: every file of the database read once in 1 MiB blocks. Also
// timed: every record of every file read once through the store's record
// routine, with the block cache and with one host call per record, and the
// mend without the block cache. Prints each time and the ratios to the
// baseline. The machine may be shared with other work: each round reads the
// files just before and just after the mend, and the ratio is the median of
// the rounds' ratios of the mend to the mean of those two reads.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_timing.h"
#include "config/config_state.h"
#include "config/database_settings.h"
#include "datamend/repair_log.h"
#include "datamend/repair_passes.h"
#include "platform/dos_file.h"
#include "platform/dos_fs.h"
#include "store/family_record.h"
#include "store/file_set.h"
#include "store/flag_set.h"
#include "store/person_record.h"
#include "store/supplementary.h"

namespace {

using bench::Median;
using bench::ProcessorSeconds;
using bench::Seconds;

namespace fs = std::filesystem;
using bench::Clock;
using store::StoreFile;
using store::SupplementaryKind;

constexpr uint16_t kAllSupplementaryFlags = 0x0FFE;  // bits 1-11

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

template <class Record>
void Append(std::vector<uint8_t>& out, const Record& record) {
  const auto bytes = store::Pack(record);
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// Couples of consecutive persons, each couple with up to three children
// taken from the persons after them; every person owns one record of every
// supplementary file.
void GenerateDatabase(const fs::path& data, int persons) {
  const int families = persons / 3;
  std::vector<store::PersonRecord> people(static_cast<size_t>(persons) + 1);
  std::vector<store::FamilyRecord> fams(static_cast<size_t>(families) + 1);
  for (int i = 1; i <= persons; ++i) {
    store::PersonRecord& p = people[static_cast<size_t>(i)];
    p.RecordNumber = static_cast<uint16_t>(i);
    p.Surname = "Surname" + std::to_string(i % 977);
    p.FirstName = "Given" + std::to_string(i % 131);
    p.Sex = i % 2 ? "M" : "F";
    p.BirthDate = "12Jan1900";
    p.BirthPlace[0] = "Some Town, Some County";
    p.NameOrder = "1234";
    p.PersonFlags = kAllSupplementaryFlags;
  }
  for (int f = 1; f <= families; ++f) {
    store::FamilyRecord& fam = fams[static_cast<size_t>(f)];
    fam.RecordNumber = static_cast<uint16_t>(f);
    const int husband = 2 * f - 1, wife = 2 * f;
    fam.HusbandRecord = static_cast<uint16_t>(husband);
    fam.WifeRecord = static_cast<uint16_t>(wife);
    fam.MarriageDate = "01Jun1925";
    for (int spouse : {husband, wife}) {
      store::PersonRecord& p = people[static_cast<size_t>(spouse)];
      p.Spouses[p.SpouseCount++] = {static_cast<uint16_t>(spouse == husband ? wife : husband),
                                    static_cast<uint16_t>(f), "01Jun1925", ""};
    }
    for (int k = 0; k < 3; ++k) {
      const int child = 2 * families + 3 * (f - 1) + k + 1;
      if (child > persons || fam.ChildCount >= 3) break;
      fam.Children[static_cast<size_t>(fam.ChildCount++)] = static_cast<uint16_t>(child);
      store::PersonRecord& c = people[static_cast<size_t>(child)];
      c.ParentFamily = static_cast<uint16_t>(f);
      c.FatherRecord = static_cast<uint16_t>(husband);
      c.MotherRecord = static_cast<uint16_t>(wife);
    }
  }
  std::vector<uint8_t> bytes;
  for (const auto& p : people) Append(bytes, p);
  WriteFile(data / "PERSON.DAT", bytes);
  bytes.clear();
  for (const auto& f : fams) Append(bytes, f);
  WriteFile(data / "FAMILY.DAT", bytes);
  for (int k = 0; k < store::kSupplementaryKindCount; ++k) {
    const auto kind = static_cast<SupplementaryKind>(k);
    const size_t size = store::RecordSizeOf(kind);
    bytes.assign(size * (static_cast<size_t>(persons) + 1), 0);
    for (int i = 1; i <= persons; ++i) {
      uint8_t* r = bytes.data() + size * static_cast<size_t>(i);
      r[0] = static_cast<uint8_t>(i), r[1] = static_cast<uint8_t>(i >> 8);
      r[2] = static_cast<uint8_t>(i), r[3] = static_cast<uint8_t>(i >> 8);
      r[4] = 9;
      std::fill(r + 5, r + 14, static_cast<uint8_t>('A' + k));
    }
    WriteFile(data / std::string(store::FileNameOf(kind)), bytes);
  }
}

std::vector<StoreFile> DataFiles() {
  std::vector<StoreFile> files = {StoreFile::Person, StoreFile::Family};
  for (int k = 0; k < store::kSupplementaryKindCount; ++k)
    files.push_back(store::FileOf(static_cast<SupplementaryKind>(k)));
  return files;
}

// Every record of every file once, through the store's record routine.
double ReadRecordByRecord(uint64_t& checksum, bool cached) {
  const auto start = Clock::now();
  store::Store().settings.DataPath = "DATA\\";
  if (!cached) store::Store().recordCache = std::nullopt;
  store::OpenPersonFile();  // the supplementary counts depend on it
  for (StoreFile file : DataFiles()) {
    store::OpenStoreFile(file);
    std::vector<uint8_t> record(store::InfoOf(file).recordSize);
    for (int32_t n = 0; n <= store::Count(file); ++n) {
      store::ReadRecord(file, static_cast<uint16_t>(n), record);
      checksum += record[0];
    }
    store::CloseStoreFile(file);
  }
  store::ResetStore();
  return Seconds(start);
}

// The same bytes in blocks of one mebibyte.
double ReadInBlocks(uint64_t& checksum) {
  const auto start = Clock::now();
  std::vector<uint8_t> block(1 << 20);
  for (StoreFile file : DataFiles()) {
    const std::string path = "DATA\\" + std::string(store::InfoOf(file).name);
    auto f = platform::DosFile::Open(path, platform::OpenMode::Read);
    uint64_t at = 0;
    for (size_t got; (got = f.ReadAt(at, block)) > 0; at += got) checksum += block[0];
  }
  return Seconds(start);
}

double Mend(std::FILE* sink, bool cached, double* processor = nullptr) {
  config::ConfigState& cfg = config::Configuration();
  if (!cached) store::Store().recordCache = std::nullopt;
  cfg.Config.CurrentDatabase = "BENCH";
  cfg.Settings = config::ReadSettings("BENCH");
  datamend::ResetRepairLog(datamend::LogOutput::Stream, sink);
  datamend::ResetRepair(datamend::kFastForm);
  const auto start = Clock::now();
  const double processorStart = ProcessorSeconds();
  const auto outcome = datamend::RunRepairPasses();
  std::fflush(sink);
  const double seconds = Seconds(start);
  if (processor != nullptr) *processor = ProcessorSeconds() - processorStart;
  store::ResetStore();
  if (outcome != datamend::RepairOutcome::Done) std::fprintf(stderr, "the mend did not run\n");
  return seconds;
}

// The lines a mend logs, captured (not timed).
std::vector<std::string> CapturedLog() {
  config::ConfigState& cfg = config::Configuration();
  cfg.Config.CurrentDatabase = "BENCH";
  cfg.Settings = config::ReadSettings("BENCH");
  datamend::ResetRepairLog(datamend::LogOutput::Capture);
  datamend::ResetRepair(datamend::kFastForm);
  datamend::RunRepairPasses();
  store::ResetStore();
  return datamend::RepairLog().lines;
}

// The lines side by side in one buffer, as a writer would find them.
struct LogText {
  std::string bytes;
  std::vector<std::string_view> lines;
  explicit LogText(const std::vector<std::string>& captured) {
    std::vector<size_t> ends;
    for (const std::string& line : captured) ends.push_back((bytes += line).size());
    size_t from = 0;
    for (size_t end : ends) lines.emplace_back(bytes.data() + from, end - from), from = end;
  }
};

// Writing those lines alone, as the mend writes its log, part of any mend.
double WriteLog(const LogText& log, std::FILE* sink) {
  datamend::ResetRepairLog(datamend::LogOutput::Stream, sink);
  const auto start = Clock::now();
  const datamend::LogLineBatch batch;
  for (std::string_view line : log.lines) datamend::LogLine(line);
  std::fflush(sink);
  return Seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
  const int persons = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 65535) : 65535;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;

  std::string pattern = (fs::temp_directory_path() / "ksbench.XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path dir = pattern;
  const fs::path previous = fs::current_path();
  fs::current_path(dir);
  platform::ResetPlatform();
  fs::create_directory(dir / "DATA");
  GenerateDatabase(dir / "DATA", persons);
  config::DatabaseSettings settings = config::NewDatabaseSettings();
  settings.DataPath = "DATA\\";
  config::CreateSettingsFile("BENCH", settings);
  std::FILE* sink = std::fopen("/dev/null", "w");

  uint64_t checksum = 0;
  const bool mendOnly = argc > 3 && std::string_view(argv[3]) == "mend";
  const LogText log(mendOnly ? std::vector<std::string>() : CapturedLog());
  std::vector<double> blocks, records, uncachedRecords, mends, uncachedMends, logs, ratios;
  std::vector<double> processor;
  for (int round = 0; round < rounds && mendOnly; ++round) {
    mends.push_back(Mend(sink, true, &processor.emplace_back()));
  }
  for (int round = 0; round < rounds && !mendOnly; ++round) {
    const double before = ReadInBlocks(checksum);
    mends.push_back(Mend(sink, true));
    const double after = ReadInBlocks(checksum);
    blocks.push_back((before + after) / 2);
    ratios.push_back(mends.back() / blocks.back());
    records.push_back(ReadRecordByRecord(checksum, true));
    uncachedRecords.push_back(ReadRecordByRecord(checksum, false));
    uncachedMends.push_back(Mend(sink, false));
    logs.push_back(WriteLog(log, sink));
  }
  std::fclose(sink);
  fs::current_path(previous);
  fs::remove_all(dir);

  if (mendOnly) {
    std::printf(
        "mend: %.4f s (median of %d rounds, fastest %.4f s; processor time %.4f s, least %.4f s)\n",
        Median(mends), rounds, *std::min_element(mends.begin(), mends.end()), Median(processor),
        *std::min_element(processor.begin(), processor.end()));
    return 0;
  }
  const double b = Median(blocks);
  auto line = [b](const char* what, double seconds) {
    std::printf("  %-44s %7.3f s %8.2f x\n", what, seconds, seconds / b);
  };
  std::printf("datamend: %d persons, all 11 supplementary files, median of %d rounds\n", persons,
              rounds);
  line("read every file once in blocks (baseline)", b);
  line("read every record once, block cache", Median(records));
  line("read every record once, one host call each", Median(uncachedRecords));
  line("mend without the block cache", Median(uncachedMends));
  line("mend (one scan per supplementary file)", Median(mends));
  const std::string logLine =
      "  of it: writing its " + std::to_string(log.lines.size()) + " log lines";
  line(logLine.c_str(), Median(logs));
  std::printf("  ratio mend / reading every file once       %7.2f (target 3; rounds %.2f-%.2f)\n",
              Median(ratios), *std::min_element(ratios.begin(), ratios.end()),
              *std::max_element(ratios.begin(), ratios.end()));
  std::printf("  (checksum %llu)\n", static_cast<unsigned long long>(checksum));
  return 0;
}
