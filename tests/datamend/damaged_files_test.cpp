// Damaged input of every kind: the passes must end, never crash, and leave
// the two supplementary forms in agreement.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "datamend_fixture.h"
#include "tools/database_generator.h"

namespace datamend_test {
namespace {

// A test writes the sound database, damages its files on disk, and calls BothFormsAgree, which
// mends the same damage twice and compares files and logs.
class DamagedFilesTest : public DatamendTest {
 protected:
  // A small sound database with every supplementary file present.
  static Database Fixture() {
    Database db(12, 4);
    // Persons 3 and 5 are children here and spouses in the later marriages, so damage can hit one
    // person's links as a child and as a parent.
    db.Marry(1, 1, 2, {3, 4, 5});
    db.Marry(2, 3, 6, {7});
    db.Marry(3, 5, 8);
    for (size_t k = 0; k < store::kSupplementaryKindCount; ++k)
      for (int owner : {1, 3, 7, 12}) db.GiveRecord(static_cast<SupplementaryKind>(k), owner);
    return db;
  }
  static std::vector<std::string> DataFiles() {
    std::vector<std::string> names = {"PERSON.DAT", "FAMILY.DAT"};
    for (size_t k = 0; k < store::kSupplementaryKindCount; ++k)
      names.emplace_back(store::FileNameOf(static_cast<SupplementaryKind>(k)));
    return names;
  }
  // A missing file gets no entry, so two snapshots also differ when a file exists in just one of
  // them.
  std::map<std::string, Bytes> TakeFiles() {
    std::map<std::string, Bytes> out;
    for (const std::string& name : DataFiles())
      if (Exists(DataFile(name))) out[name] = ReadBytes(DataFile(name));
    return out;
  }
  // Mends the files as they lie with both forms; returns whether they agree.
  bool BothFormsAgree() {
    // Mending changes the files in place. The damaged bytes are therefore kept first and written
    // back before the second run, so that both forms start from the same input.
    const auto damaged = TakeFiles();
    Mend(datamend::kReferenceForm);
    const auto literal = TakeFiles();
    const auto literalLog = LogLines();
    for (const auto& [name, bytes] : damaged) WriteBytes(DataFile(name), bytes);
    Mend(datamend::kFastForm);
    // The fast form ran last, so its files are the ones left on disk for the caller to inspect.
    return TakeFiles() == literal && LogLines() == literalLog;
  }
};

TEST_F(DamagedFilesTest, RandomBytesOverEveryDataFile) {
  // The fixed seed repeats the same damage on each run, so the round number in the trace is enough
  // to find a failure again.
  std::mt19937 rng(7);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    WriteDatabase(Fixture());
    for (const std::string& name : DataFiles()) {
      Bytes bytes = ReadBytes(DataFile(name));
      // Random bytes over a random stretch, sometimes over everything.
      const size_t from = round % 4 == 0 ? 0 : rng() % (bytes.size() + 1);
      // Every fourth round replaces the whole file; the others change about a third of the bytes
      // from the chosen start. That start may equal the file size, which leaves the file as it
      // was.
      for (size_t i = from; i < bytes.size(); ++i)
        if (round % 4 == 0 || rng() % 3 == 0) bytes[i] = static_cast<uint8_t>(rng());
      WriteBytes(DataFile(name), bytes);
    }
    ASSERT_TRUE(BothFormsAgree());
    // Whatever was read, the records left are numbered and record 0 is blank.
    const auto persons = PersonsOnDisk();
    ASSERT_FALSE(persons.empty());
    EXPECT_EQ(store::Pack(persons[0]), store::PersonBytes{});
    // Starts at 1 because record 0 is the blank one; from there on a record's number equals its
    // position.
    for (size_t i = 1; i < persons.size(); ++i) EXPECT_EQ(persons[i].RecordNumber, i);
  }
}

TEST_F(DamagedFilesTest, TruncatedAndEmptyFiles) {
  for (const std::string& victim : DataFiles()) {
    // Person records are 696 bytes long, so 100 ends inside record 0 and 800 leaves one whole
    // record and 104 bytes of the next.
    for (int cut : {0, 1, 3, 4, 100, 800}) {
      SCOPED_TRACE(victim + " cut to " + std::to_string(cut));
      WriteDatabase(Fixture());
      Bytes bytes = ReadBytes(DataFile(victim));
      // The minimum keeps resize from padding a file that is already shorter than the cut.
      bytes.resize(std::min<size_t>(bytes.size(), static_cast<size_t>(cut)));
      WriteBytes(DataFile(victim), bytes);
      ASSERT_TRUE(BothFormsAgree());
    }
  }
}

// 65535 is the largest 16-bit link, far above the 12 persons and 4 families of the fixture.
TEST_F(DamagedFilesTest, LinksOf65535) {
  Database db = Fixture();
  for (auto* p : {&db.Person(1), &db.Person(4)}) {
    p->FatherRecord = p->MotherRecord = p->ParentFamily = 65535;
    p->Spouses[0] = {65535, 65535, "", ""};
    // Unlike the first entry, this one names no spouse, so its family link is the bad part.
    p->Spouses[1] = {0, 65535, "", ""};
  }
  db.Family(2).HusbandRecord = db.Family(2).WifeRecord = 65535;
  db.Family(2).Children.fill(65535);
  db.AddRecord(SupplementaryKind::Ssn, 6, 65535, 65535);
  WriteDatabase(db);

  ASSERT_TRUE(BothFormsAgree());

  const auto persons = PersonsOnDisk();
  EXPECT_EQ(persons[1].FatherRecord, 0);
  EXPECT_EQ(persons[1].ParentFamily, 0);
  EXPECT_EQ(persons[1].SpouseCount, 0);
  const auto family = FamiliesOnDisk().at(2);
  EXPECT_EQ(family.HusbandRecord, 0);
  EXPECT_EQ(family.ChildCount, 0);
  // The wrong stored number is replaced by the record's position in the file.
  EXPECT_EQ(NumberOf(RecordsOnDisk(SupplementaryKind::Ssn).at(6)), 6);
}

// The generator's damage of every kind, in databases of a few sizes: one run
// mends it for good (the fixture's Mend checks a second run and the links).
TEST_F(DamagedFilesTest, GeneratedDamageOfEveryKindIsMendedInOneRun) {
  for (uint32_t persons : {40u, 300u, 1000u}) {
    SCOPED_TRACE(std::to_string(persons) + " persons");
    // Clears the files of the previous size so that they cannot mix with the new database.
    fs::remove_all(Path("DATA"));
    tools::GeneratorOptions options;
    options.persons = persons;
    options.seed = persons;
    options.damage = true;
    const tools::GeneratedDatabase generated = tools::GenerateDatabase(options, Path(".").string());
    // Proves that there is broken data to mend; without it the checks below could pass on a sound
    // database.
    ASSERT_FALSE(test_support::LinkProblems(Path("DATA")).empty());

    ASSERT_EQ(Mend(), datamend::RepairOutcome::Done);

    const auto mended = PersonsOnDisk();
    const auto families = FamiliesOnDisk();
    for (const tools::Damage& d : generated.damages) {
      // The family is looked up before the kind of damage is known, so detail must be a valid
      // family index for every kind; at() throws if it is not.
      const store::FamilyRecord& f = families.at(static_cast<size_t>(d.detail));
      if (d.kind == tools::DamageKind::DeletedSpouse) {
        EXPECT_NE(f.HusbandRecord, d.record);
        EXPECT_NE(f.WifeRecord, d.record);
        // The other spouse keeps the family, with no partner named.
        const uint16_t other = f.HusbandRecord != 0 ? f.HusbandRecord : f.WifeRecord;
        // The deleted spouse's link is cleared, so the remaining non-zero link is the survivor.
        // Zero would mean that both were lost, and record 0 would be examined instead.
        ASSERT_NE(other, 0);
        const store::PersonRecord& survivor = mended.at(other);
        EXPECT_TRUE(std::any_of(survivor.Spouses.begin(), survivor.Spouses.end(), [&](auto& e) {
          return e.SpouseFamily == d.detail && e.SpouseRecord == 0;
        }));
      } else if (d.kind == tools::DamageKind::DeletedChild) {
        EXPECT_EQ(std::find(f.Children.begin(), f.Children.end(), d.record), f.Children.end());
      }
    }
  }
}

TEST_F(DamagedFilesTest, PartialLastPersonRecordIsCutAway) {
  WriteDatabase(Fixture());
  Bytes bytes = ReadBytes(DataFile("PERSON.DAT"));
  bytes.resize(bytes.size() + 100, 0xAA);
  WriteBytes(DataFile("PERSON.DAT"), bytes);

  Mend();

  // Thirteen records are the blank record 0 and 12 persons, 9048 bytes; the 100 added bytes must
  // be gone.
  EXPECT_EQ(ReadBytes(DataFile("PERSON.DAT")).size(), 13u * 696);
}

}  // namespace
}  // namespace datamend_test
