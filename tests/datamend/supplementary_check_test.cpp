/*
 * Plants person flags and supplementary records that contradict each other, runs the repair in its
 * reference and its fast form, and checks which flags, owners and record numbers survive. A flag
 * bit claims that the person has a record in the matching file, and the owner word in a record
 * names the person; the repair brings the two into line. SupplementaryCheckTest spells out the
 * expected result for both forms. BothFormsAgreeTest expects nothing in particular but requires
 * the same files and log from both, by taking a Snapshot after each run on the same random
 * database and comparing the two.
 */
#include "datamend/supplementary_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <random>

#include "datamend_fixture.h"
#include "platform/file_faults.h"

namespace datamend_test {
namespace {

using datamend::RepairForm;
using ::testing::ElementsAre;

constexpr RepairForm kBothForms[] = {datamend::kReferenceForm, datamend::kFastForm};

// Goes by linksInMemory alone, which is enough to tell the two constants apart in a failure
// message.
const char* FormName(const RepairForm& form) {
  return form.linksInMemory ? "fast" : "reference";
}

class SupplementaryCheckTest : public DatamendTest {
 protected:
  // Lines logged for person n's record, without the pass's other lines.
  std::vector<std::string> LinesOfPerson(int n) const {
    std::vector<std::string> out;
    // Switched by each "Checking " line, for persons and families alike, so steps of another
    // record are left out. The whole line is compared, which keeps #1 from matching #10.
    bool inside = false;
    for (const std::string& line : LogLines()) {
      if (line.starts_with("Checking "))
        inside = line == "Checking PERSON.DAT record #" + std::to_string(n);
      else if (inside && line.starts_with(" - "))
        out.push_back(line);
    }
    return out;
  }
};

TEST_F(SupplementaryCheckTest, EveryFlagBitLogsItsFileInOrder) {
  for (const RepairForm& form : kBothForms) {
    SCOPED_TRACE(FormName(form));
    Database db(1, 0);
    // The value also sets bits 0 and 12, which have no file here. Clearing bits 1-11 (0x0FFE) of
    // 0x1FFF leaves the 0x1001 expected below.
    db.Person(1).PersonFlags = 0x1FFF;  // bits 0-12
    WriteDatabase(db);
    Mend(form);
    EXPECT_THAT(
        LinesOfPerson(1),
        ElementsAre(
            " - Verifying link to Baptism info", " - Verifying link to Christening file",
            " - Verifying link to Census file", " - Verifying link to Last Known Address file",
            " - Verifying link to Name Change file", " - Verifying link to Immigration file",
            " - Verifying link to Passenger List file",
            " - Verifying link to Social Security Number file", " - Verifying link to Source file",
            " - Verifying link to Miscelaneous Info file",
            " - Verifying link to Interal Notes file"));
    // No file exists: bits 1-11 are cleared, the note file and adopted bits stay,
    // and no file is created.
    EXPECT_EQ(PersonsOnDisk().at(1).PersonFlags, 0x1001);
    for (size_t k = 0; k < store::kSupplementaryKindCount; ++k)
      EXPECT_FALSE(Exists(DataFile(store::FileNameOf(static_cast<SupplementaryKind>(k)))));
  }
}

TEST_F(SupplementaryCheckTest, TwoEventRecordsOfPersonFiveAtEightAndTwenty) {
  for (const RepairForm& form : kBothForms) {
    SCOPED_TRACE(FormName(form));
    Database db(6, 0);
    // AddRecord takes a position and an owner, with 0 for nobody. Filling 1 to 20 first lets the
    // next two lines give 8 and 20 to person 5; with record 0 the file holds 21 records.
    for (size_t pos = 1; pos <= 20; ++pos) db.AddRecord(SupplementaryKind::Event1, pos, 0);
    db.AddRecord(SupplementaryKind::Event1, 8, 5);
    db.AddRecord(SupplementaryKind::Event1, 20, 5);
    store::SetFlag(db.Person(5).PersonFlags, 1, true);
    WriteDatabase(db);
    const Bytes before = ReadBytes(DataFile("EVENT1.DAT"));

    Mend(form);

    const auto records = RecordsOnDisk(SupplementaryKind::Event1);
    ASSERT_EQ(records.size(), 21u);  // nothing written past the end
    // The first record in file order stays the person's. The later one loses its owner but is not
    // removed, and the flag stays because one record is left.
    EXPECT_EQ(OwnerOf(records[8]), 5);
    EXPECT_EQ(OwnerOf(records[20]), 0);
    EXPECT_TRUE(store::TestFlag(PersonsOnDisk().at(5).PersonFlags, 1));
    // Only the owner word of record 20 changed.
    Bytes expected = before;
    // Record 20 starts at byte 20 * 185 = 3700 and its owner word at byte 2 of the record. Owner 5
    // has a zero high byte, so clearing the low byte at 3702 is the whole difference.
    expected[20 * 185 + 2] = 0;
    EXPECT_EQ(ReadBytes(DataFile("EVENT1.DAT")), expected);
  }
}

TEST_F(SupplementaryCheckTest, CensusBitWithoutCensusFileIsClearedAndNoFileCreated) {
  for (const RepairForm& form : kBothForms) {
    SCOPED_TRACE(FormName(form));
    Database db(2, 0);
    // A sound Address link next to the broken Census one shows that clearing bit 3 leaves bit 4
    // alone.
    db.GiveRecord(SupplementaryKind::Address, 2);
    store::SetFlag(db.Person(2).PersonFlags, 3, true);
    WriteDatabase(db);
    Mend(form);
    const uint16_t flags = PersonsOnDisk().at(2).PersonFlags;
    EXPECT_FALSE(store::TestFlag(flags, 3));
    EXPECT_TRUE(store::TestFlag(flags, 4));
    EXPECT_FALSE(Exists(DataFile("CENS.DAT")));
  }
}

TEST_F(SupplementaryCheckTest, RecordNumbersAreRepairedOnlyInFilesThatAPersonNeeds) {
  for (const RepairForm& form : kBothForms) {
    SCOPED_TRACE(FormName(form));
    Database db(3, 0);
    // The last argument is the stored number. The three Source records carry 9, 1 and 17 and have
    // to come out as 0, 1 and 2, record 0 included.
    db.AddRecord(SupplementaryKind::Source, 0, 0, 9);
    db.AddRecord(SupplementaryKind::Source, 1, 3, 1);
    db.AddRecord(SupplementaryKind::Source, 2, 1, 17);
    db.AddRecord(SupplementaryKind::Misc, 1, 0, 4);  // no person has the Misc bit
    store::SetFlag(db.Person(1).PersonFlags, 9, true);
    store::SetFlag(db.Person(2).PersonFlags, 9, true);  // no record of person 2
    WriteDatabase(db);
    const Bytes miscBefore = ReadBytes(DataFile("MISC.DAT"));

    Mend(form);

    const auto source = RecordsOnDisk(SupplementaryKind::Source);
    EXPECT_EQ(NumberOf(source[0]), 0);
    EXPECT_EQ(NumberOf(source[1]), 1);
    EXPECT_EQ(NumberOf(source[2]), 2);
    // Byte 50 of record 2 still has its filler, 2 * 7 + 50 = 64, so correcting the number did not
    // rewrite the rest of the record.
    EXPECT_EQ(source[2][50], static_cast<uint8_t>(2 * 7 + 50));  // the rest kept
    const auto persons = PersonsOnDisk();
    EXPECT_TRUE(store::TestFlag(persons[1].PersonFlags, 9));
    EXPECT_FALSE(store::TestFlag(persons[2].PersonFlags, 9));
    // Record 1 of this file keeps its wrong number 4: no person's flag leads to the file, so the
    // repair leaves it alone.
    EXPECT_EQ(ReadBytes(DataFile("MISC.DAT")), miscBefore);
  }
}

TEST_F(SupplementaryCheckTest, RecordZeroNeverCountsAsAPersonsRecord) {
  // The reserved record 0 naming person 1 must not take the place of the
  // person's real record 3, nor keep the flag up without a record.
  for (const RepairForm& form : kBothForms) {
    SCOPED_TRACE(FormName(form));
    Database db(2, 0);
    db.AddRecord(SupplementaryKind::Notes, 0, 1);
    db.AddRecord(SupplementaryKind::Notes, 0, 2);
    db.AddRecord(SupplementaryKind::Notes, 3, 1);
    store::SetFlag(db.Person(1).PersonFlags, 11, true);
    store::SetFlag(db.Person(2).PersonFlags, 11, true);
    WriteDatabase(db);
    Mend(form);
    const auto notes = RecordsOnDisk(SupplementaryKind::Notes);
    EXPECT_EQ(OwnerOf(notes[3]), 1);
    const auto persons = PersonsOnDisk();
    // Both persons had bit 11 set. Person 1 has record 3 to show for it, person 2 nothing beyond
    // record 0, so their flags part here.
    EXPECT_TRUE(store::TestFlag(persons[1].PersonFlags, 11));
    EXPECT_FALSE(store::TestFlag(persons[2].PersonFlags, 11));
  }
}

TEST_F(SupplementaryCheckTest, FileShorterThanOneRecordHoldsNoRecord) {
  for (const RepairForm& form : kBothForms) {
    SCOPED_TRACE(FormName(form));
    Database db(1, 0);
    store::SetFlag(db.Person(1).PersonFlags, 6, true);
    WriteDatabase(db);
    // Written after WriteDatabase so that these bytes are what the repair meets. Read as two words
    // they would be number 1 and owner 1, so a check that accepted a partial record would wrongly
    // keep the flag.
    WriteBytes(DataFile("IMMI.DAT"), Bytes{1, 0, 1, 0, 9});
    Mend(form);
    EXPECT_FALSE(store::TestFlag(PersonsOnDisk().at(1).PersonFlags, 6));
    // The incomplete record is neither padded, corrected nor cut off.
    EXPECT_EQ(ReadBytes(DataFile("IMMI.DAT")), (Bytes{1, 0, 1, 0, 9}));
  }
}

// A file that exists but cannot be opened for reading and writing says
// nothing about the links: the flags stay, the log names the file once.
TEST_F(SupplementaryCheckTest, FileThatExistsButCannotBeOpenedKeepsTheFlags) {
  struct Case {
    const char* name;
    // Puts something in the place of CENS.DAT that exists but cannot be opened for writing, either
    // by its nature or through the fault below.
    void (*make)(const fs::path& file);
    int fault;  // errno of every open of the file but for reading (0: none)
    const char* reason;
  };
  // The first two fail in the real file system and need no injected error. The other two write an
  // ordinary file and have its opening fail with the given errno.
  const Case cases[] = {
      {"a directory", [](const fs::path& f) { fs::create_directory(f); }, 0,
       "DOS ERROR: File access denied"},
      {"a link that loops", [](const fs::path& f) { fs::create_symlink(f.filename(), f); }, 0,
       "DOS ERROR: Path not found"},
      {"no permission", [](const fs::path& f) { test_support::WriteHostFile(f, Bytes(508, 0)); },
       EACCES, "DOS ERROR: File access denied"},
      {"write-protected media",
       [](const fs::path& f) { test_support::WriteHostFile(f, Bytes(508, 0)); }, EROFS,
       "CRITICAL ERROR: Disk is write-protected"},
  };
  for (const Case& c : cases) {
    for (const RepairForm& form : kBothForms) {
      SCOPED_TRACE(std::string(c.name) + ", " + FormName(form));
      // The previous round left a directory, a link or a file under the name CENS.DAT, which would
      // get in the way of the next one.
      fs::remove_all(Path("DATA"));
      Database db(3, 0);
      for (int n : {1, 3}) store::SetFlag(db.Person(n).PersonFlags, 3, true);
      WriteDatabase(db);
      c.make(Path(DataFile("CENS.DAT")));
      // The path is not made canonical, because resolving a link that loops would itself fail.
      const std::string host = Path(DataFile("CENS.DAT")).string();
      const platform::FileFaultScope faults([&](const platform::FileCall& call) {
        return call.kind == platform::FileCallKind::Open && call.hostPath == host &&
                       call.mode != platform::OpenMode::Read
                   ? c.fault
                   : 0;
      });

      Mend(form);

      const auto persons = PersonsOnDisk();
      EXPECT_TRUE(store::TestFlag(persons[1].PersonFlags, 3));
      EXPECT_TRUE(store::TestFlag(persons[3].PersonFlags, 3));
      const std::string line = "ERROR! - CENS.DAT cannot be opened: " + std::string(c.reason);
      // Persons 1 and 3 both have the Census bit, so a count of 1 proves that the second one does
      // not repeat the message.
      EXPECT_EQ(std::count(LogLines().begin(), LogLines().end(), line), 1) << line;
      // Logged where the first person's check met the file.
      const auto at = std::find(LogLines().begin(), LogLines().end(), line);
      // The range below reaches two lines back from the match and needs a real position. It covers
      // four lines: two before the error, the error itself and the one after it.
      ASSERT_NE(at, LogLines().end());
      EXPECT_EQ(std::vector<std::string>(at - 2, at + 2),
                (std::vector<std::string>{"Checking PERSON.DAT record #1",
                                          " - Verifying link to Census file", line,
                                          "   The links to it are kept as they are."}));
      // Counts files and not persons: two flags lead to the same unreadable file.
      EXPECT_EQ(datamend::Repair().counts.unreadableFiles, 1);
    }
  }
}

// ---- Both forms give the same files and log on damaged databases ----

struct Snapshot {
  // Contents by bare file name. The map is sorted, so the first difference reported is the same on
  // each run.
  std::map<std::string, Bytes> files;
  std::vector<std::string> log;
};

// Names the first difference between two snapshots, or returns "same". It walks the files of a, so
// one found only in b goes unnoticed here and the caller compares the number of files as well.
std::string Describe(const Snapshot& a, const Snapshot& b) {
  for (const auto& [name, bytes] : a.files) {
    auto it = b.files.find(name);
    if (it == b.files.end()) return name + " missing";
    if (it->second != bytes) {
      // Ends at the first differing byte. If one file is merely the beginning of the other, that
      // is the length of the shorter one.
      size_t at = 0;
      while (at < bytes.size() && at < it->second.size() && bytes[at] == it->second[at]) ++at;
      return name + " differs at byte " + std::to_string(at);
    }
  }
  return a.log == b.log ? "same" : "logs differ";
}

// A database with random links, flags, deleted records, duplicate owners,
// wrong record numbers and owners beyond the persons.
Database RandomDatabase(std::mt19937& rng) {
  // Both bounds are included, and lo must not exceed hi.
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const int persons = pick(1, 40);
  const int families = pick(0, 15);
  Database db(persons, families);
  // Three draws in ten give no link, one in ten a number one to five beyond the records, the rest
  // a number in range. With 40 persons the bad ones are 41 to 45.
  auto link = [&](int count) {
    const int r = pick(0, 9);
    if (r < 3) return 0;
    if (r == 9) return pick(count + 1, count + 5);
    // With no families count is 0, and max keeps the range valid. The link then becomes 1, which
    // is beyond the families too.
    return pick(1, std::max(count, 1));
  };
  for (int i = 1; i <= persons; ++i) {
    store::PersonRecord& p = db.Person(i);
    p.FatherRecord = static_cast<uint16_t>(link(persons));
    p.MotherRecord = static_cast<uint16_t>(link(persons));
    p.ParentFamily = static_cast<uint16_t>(link(families));
    // Keeps the low 16 bits of the draw, so each flag bit is set or clear at random, whether or
    // not a record backs it.
    p.PersonFlags = static_cast<uint16_t>(rng());
    p.Deleted = pick(0, 5) == 0;
    // Drawn independently of the entries filled below, so the count often disagrees with them.
    p.SpouseCount = static_cast<uint8_t>(pick(0, 7));
    for (auto& e : p.Spouses)
      if (pick(0, 1))
        e = {static_cast<uint16_t>(link(persons)), static_cast<uint16_t>(link(families)),
             "01Jan1900", ""};
    // One person in five gets a random number, which may happen to be the right one.
    if (pick(0, 4) == 0) p.RecordNumber = static_cast<uint16_t>(pick(0, 60));
  }
  for (int i = 1; i <= families; ++i) {
    store::FamilyRecord& f = db.Family(i);
    f.HusbandRecord = static_cast<uint16_t>(link(persons));
    f.WifeRecord = static_cast<uint16_t>(link(persons));
    for (auto& c : f.Children)
      if (pick(0, 3) == 0) c = static_cast<uint16_t>(link(persons));
    f.Deleted = pick(0, 5) == 0;
  }
  for (size_t k = 0; k < store::kSupplementaryKindCount; ++k) {
    if (pick(0, 5) == 0) continue;  // some files are missing
    const auto kind = static_cast<SupplementaryKind>(k);
    const int records = pick(0, 30);
    // Runs from 0 to records inclusive, so a file that exists has at least its record 0, and that
    // one can get an owner as well.
    for (int r = 0; r <= records; ++r) {
      // Owners crowd on a few persons so that duplicates are common.
      const int owner = pick(0, 3) == 0 ? 0 : pick(1, std::min(persons + 3, 12));
      const int number = pick(0, 3) == 0 ? pick(0, 70) : r;
      db.AddRecord(kind, static_cast<size_t>(r), static_cast<uint16_t>(owner),
                   static_cast<uint16_t>(number));
    }
  }
  return db;
}

class BothFormsAgreeTest : public DatamendTest {
 protected:
  Snapshot MendAndTake(const Database& db, const RepairForm& form) {
    // Writing the database again undoes what the previous form did, so both start from the same
    // bytes.
    WriteDatabase(db);
    for (size_t k = 0; k < store::kSupplementaryKindCount; ++k) {
      const auto kind = static_cast<SupplementaryKind>(k);
      // A file left over from an earlier round would otherwise take part although this database
      // has no such kind. Removing one that is not there does no harm.
      if (!db.supplementary.contains(kind)) fs::remove(Path(DataFile(store::FileNameOf(kind))));
    }
    Mend(form);
    Snapshot shot;
    // Takes whatever is in the directory and not a fixed list, so a file created by one form alone
    // shows up. The settings lie outside DATA and are added separately.
    for (const auto& entry : fs::directory_iterator(Path("DATA")))
      shot.files[entry.path().filename().string()] =
          ReadBytes("DATA/" + entry.path().filename().string());
    shot.files["TEST.SET"] = ReadBytes("TEST.SET");
    shot.log = LogLines();
    return shot;
  }
};

TEST_F(BothFormsAgreeTest, OnRandomlyDamagedDatabases) {
  // The fixed seed repeats the same databases on each run. The standard does not fix how
  // uniform_int_distribution maps its draws, so another standard library may produce different
  // ones.
  std::mt19937 rng(20240611);
  int filesChanged = 0;
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const Database db = RandomDatabase(rng);
    const Snapshot literal = MendAndTake(db, datamend::kReferenceForm);
    const Snapshot fast = MendAndTake(db, datamend::kFastForm);
    ASSERT_EQ(Describe(literal, fast), "same");
    // Covers what Describe leaves out: a file that only the fast form produced.
    ASSERT_EQ(literal.files.size(), fast.files.size());
    // The damage must reach the supplementary files, or the comparison proves little.
    for (const auto& [kind, records] : db.supplementary) {
      // Joins the generated records into the file as it was before the repair. The reference
      // result is enough for this comparison, since the fast one has just been found equal.
      Bytes original;
      for (const Bytes& r : records) original.insert(original.end(), r.begin(), r.end());
      if (literal.files.at(std::string(store::FileNameOf(kind))) != original) ++filesChanged;
    }
  }
  // More than 300 changed files in 150 rounds means over two a round on average. If changes to the
  // generator make the damage too mild, this fails although the two forms still agree.
  EXPECT_GT(filesChanged, 300);
}

}  // namespace
}  // namespace datamend_test
