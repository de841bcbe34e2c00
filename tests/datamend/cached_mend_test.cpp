// Mending through the block cache (with the rewrites gathered in runs) gives
// the same files and log as mending with one host call per record, on
// randomly damaged databases: wrong links, deleted records, duplicate owners,
// random bytes and partial last records.
#include <map>
#include <optional>
#include <random>
#include <string>

#include "tests/datamend/datamend_fixture.h"

namespace datamend_test {
namespace {

struct Outcome {
  std::map<std::string, Bytes> files;
  std::vector<std::string> log;
  bool operator==(const Outcome&) const = default;
};

Database RandomLinkedDatabase(std::mt19937& rng) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const int persons = pick(1, 60);
  const int families = pick(0, 25);
  Database db(persons, families);
  auto link = [&](int count) {
    return static_cast<uint16_t>(pick(0, 9) < 2 ? 0 : pick(1, count + 3));
  };
  for (int i = 1; i <= persons; ++i) {
    store::PersonRecord& p = db.Person(i);
    p.FatherRecord = link(persons);
    p.MotherRecord = link(persons);
    p.ParentFamily = link(families);
    p.PersonFlags = static_cast<uint16_t>(rng());
    p.Deleted = pick(0, 4) == 0;
    p.SpouseCount = static_cast<uint8_t>(pick(0, 7));
    for (auto& e : p.Spouses)
      if (pick(0, 1)) e = {link(persons), link(families), "01Jan1900", ""};
    if (pick(0, 4) == 0) p.RecordNumber = static_cast<uint16_t>(pick(0, 80));
  }
  for (int i = 1; i <= families; ++i) {
    store::FamilyRecord& f = db.Family(i);
    f.HusbandRecord = link(persons);
    f.WifeRecord = link(persons);
    for (auto& c : f.Children)
      if (pick(0, 2) == 0) c = link(persons);
    f.Deleted = pick(0, 4) == 0;
  }
  for (size_t k = 0; k < store::kSupplementaryKindCount; ++k) {
    if (pick(0, 5) == 0) continue;
    const auto kind = static_cast<SupplementaryKind>(k);
    const int records = pick(0, 40);
    for (int r = 0; r <= records; ++r)
      db.AddRecord(kind, static_cast<size_t>(r),
                   static_cast<uint16_t>(pick(0, 3) == 0 ? 0 : pick(1, persons + 3)),
                   static_cast<uint16_t>(pick(0, 3) == 0 ? pick(0, 90) : r));
  }
  return db;
}

class CachedMendTest : public DatamendTest {
 protected:
  // Random bytes over some records and a partial record at the end of the
  // person and family files, now and then.
  void Damage(std::mt19937& rng) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (const char* name : {"PERSON.DAT", "FAMILY.DAT"}) {
      Bytes bytes = ReadBytes(DataFile(name));
      if (pick(0, 2) == 0)
        for (int i = pick(1, 20); i > 0 && !bytes.empty(); --i)
          bytes[static_cast<size_t>(pick(0, static_cast<int>(bytes.size()) - 1))] =
              static_cast<uint8_t>(rng());
      if (pick(0, 3) == 0) bytes.resize(bytes.size() + static_cast<size_t>(pick(1, 150)), 0x5A);
      WriteBytes(DataFile(name), bytes);
    }
  }

  Outcome MendWith(const std::map<std::string, Bytes>& start,
                   const std::optional<platform::BlockCacheOptions>& cache) {
    for (const auto& [name, bytes] : start) WriteBytes(DataFile(name), bytes);
    store::Store().recordCache = cache;  // Mend resets the store afterwards
    Mend(datamend::kFastForm);
    Outcome outcome;
    for (const auto& entry : fs::directory_iterator(Path("DATA")))
      outcome.files[entry.path().filename().string()] =
          ReadBytes(DataFile(entry.path().filename().string()));
    outcome.files["TEST.SET"] = ReadBytes("TEST.SET");
    outcome.log = LogLines();
    return outcome;
  }
};

TEST_F(CachedMendTest, SameFilesAndLogAsWithOneHostCallPerRecord) {
  platform::BlockCacheOptions tiny;  // records straddle blocks; runs flush often
  tiny.blockSize = 1000;
  tiny.pageSize = 128;
  tiny.extents = 1;
  tiny.deferLimit = 4000;
  std::mt19937 rng(977);
  int changed = 0;
  for (int round = 0; round < 80; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const Database db = RandomLinkedDatabase(rng);
    fs::remove_all(Path("DATA"));
    WriteDatabase(db);
    Damage(rng);
    std::map<std::string, Bytes> start;
    for (const auto& entry : fs::directory_iterator(Path("DATA")))
      start[entry.path().filename().string()] =
          ReadBytes(DataFile(entry.path().filename().string()));

    const Outcome direct = MendWith(start, std::nullopt);
    ASSERT_EQ(MendWith(start, tiny), direct);
    ASSERT_EQ(MendWith(start, platform::BlockCacheOptions{}), direct);
    if (direct.files.at("PERSON.DAT") != start.at("PERSON.DAT")) ++changed;
  }
  EXPECT_GT(changed, 60);  // the mends did change the files they compare
}

}  // namespace
}  // namespace datamend_test
