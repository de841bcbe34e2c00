/*
 * Generates family databases with chosen options and reads them back through the store, to check
 * that persons, families, supplementary records, note files and settings agree. Most tests go
 * through GenerateAndOpen, which writes the files and then reloads the global configuration and
 * store, so that later reads see the new database. Others compare the files byte by byte, follow
 * each listed damage to the link it broke, or expect options that cannot be met to throw.
 */
#include "tools/database_generator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "config/config_state.h"
#include "store/family_record.h"
#include "store/file_set.h"
#include "store/flag_set.h"
#include "store/index_build.h"
#include "store/person_record.h"
#include "store/supplementary.h"
#include "tests/support/program_directory.h"

namespace tools {
namespace {

using ksged_test::ProgramDirectoryTest;

// Generates into the test's program directory and opens the database the
// way the programs do (CONFIG.DAT, the settings file, the file set).
class GeneratedDatabaseTest : public ProgramDirectoryTest {
 protected:
  // The steps build on each other: the configuration names the current database, that name selects
  // the settings, and the settings hold the paths the store is opened with. Configuration and
  // store are global and a test may call this several times, so both are reset before they are
  // filled again.
  GeneratedDatabase GenerateAndOpen(const GeneratorOptions& options) {
    GeneratedDatabase db = GenerateDatabase(options, root_.string());
    config::ResetConfiguration();
    config::ReadConfig();
    config::ConfigState& c = config::Configuration();
    c.Settings = config::ReadSettings(c.Config.CurrentDatabase);
    store::StoreSettings s;
    s.DataPath = c.Settings.DataPath;
    s.PersonNotesPath = c.Settings.PersonNotesPath;
    s.FamilyNotesPath = c.Settings.FamilyNotesPath;
    s.NotesInOneDirectory = c.Config.NotesInOneDirectory != 0;
    store::ResetStore();
    store::OpenDatabase(s);
    return db;
  }
  static store::FamilyRecord Family(uint16_t n) {
    store::FamilyRecord f;
    store::ReadRecord(store::StoreFile::Family, n, f);
    return f;
  }
  static bool NoteFileExists(store::NoteKind kind, uint32_t n) {
    return platform::FileExists(store::NoteFilePath(kind, n));
  }
  // Every file of the program directory with its bytes.
  std::map<std::string, std::vector<uint8_t>> AllFiles() const {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root_))
      if (e.is_regular_file()) {
        // Keys are relative to the root, such as DATA/PERSON.DAT, which is also the form ReadBytes
        // takes.
        const std::string relative = std::filesystem::relative(e.path(), root_).string();
        files[relative] = ReadBytes(relative);
      }
    return files;
  }
};

// Spouses and children agree with their families in both directions, as the
// store reads them; returns the number of generations below the founders.
int ExpectLinkedBothWays(uint16_t persons, uint32_t families) {
  int maxGeneration = 0;
  // Indexed by record number, hence one element more than there are persons. Persons without a
  // parent family stay at 0.
  std::vector<int> generation(persons + 1u, 0);
  for (uint16_t n = 1; n <= persons; ++n) {
    const store::PersonRecord p = store::ReadPerson(n);
    EXPECT_EQ(p.RecordNumber, n);
    EXPECT_TRUE(p.Sex == "M" || p.Sex == "F");
    EXPECT_FALSE(p.Surname.empty());
    EXPECT_EQ(p.NameOrder, "1234");
    EXPECT_EQ(p.BirthDate.size(), 9u) << p.BirthDate;
    if (p.ParentFamily != 0) {
      store::FamilyRecord f;
      store::ReadRecord(store::StoreFile::Family, p.ParentFamily, f);
      EXPECT_EQ(p.FatherRecord, f.HusbandRecord);
      EXPECT_EQ(p.MotherRecord, f.WifeRecord);
      // Only the first ChildCount entries of Children are in use, so a child found behind them
      // does not count as listed.
      const auto end = f.Children.cbegin() + f.ChildCount;
      EXPECT_NE(std::find(f.Children.cbegin(), end, n), end) << "child " << n;
      // The father's value must already be known, which holds when fathers have smaller record
      // numbers than their children. A father with a larger number would still read as 0 and the
      // result would come out too low. The mother's generation is not considered.
      generation[n] = generation[f.HusbandRecord] + 1;
      maxGeneration = std::max(maxGeneration, generation[n]);
    }
    int inUse = 0;
    for (const store::SpouseEntry& e : p.Spouses) {
      // A family number of 0 marks an unused entry. The loop goes on after it, so used entries
      // need not stand together at the front.
      if (e.SpouseFamily == 0) continue;
      ++inUse;
      store::FamilyRecord f;
      store::ReadRecord(store::StoreFile::Family, e.SpouseFamily, f);
      EXPECT_TRUE(f.HusbandRecord == n || f.WifeRecord == n);
      // Seen from the husband the entry must name the wife, and seen from the wife the husband.
      EXPECT_EQ(e.SpouseRecord, f.HusbandRecord == n ? f.WifeRecord : f.HusbandRecord);
      // Only the first nine characters of the family's dates are compared, the same length that
      // the birth date has above.
      EXPECT_EQ(e.SpouseMarriageDate, f.MarriageDate.substr(0, 9));
      EXPECT_EQ(e.SpouseDivorceDate, f.DivorceDate.substr(0, 9));
    }
    EXPECT_EQ(p.SpouseCount, inUse);
  }
  // The second pass starts from the families, since a family whose members do not point back to it
  // would go unnoticed when only the persons are followed.
  for (uint16_t f = 1; f <= families; ++f) {
    store::FamilyRecord family;
    store::ReadRecord(store::StoreFile::Family, f, family);
    const store::PersonRecord husband = store::ReadPerson(family.HusbandRecord);
    const store::PersonRecord wife = store::ReadPerson(family.WifeRecord);
    EXPECT_EQ(husband.Sex, "M");
    EXPECT_EQ(wife.Sex, "F");
    // Brother and sister must not be married. Two founders both have parent family 0, so without
    // this condition their marriage would fail the comparison.
    if (husband.ParentFamily != 0) {
      EXPECT_NE(husband.ParentFamily, wife.ParentFamily) << "family " << f;
    }
    for (int k = 0; k < family.ChildCount; ++k)
      EXPECT_EQ(store::ReadPerson(family.Children[k]).ParentFamily, f);
  }
  return maxGeneration;
}

TEST_F(GeneratedDatabaseTest, PersonsAndFamiliesAreLinkedBothWays) {
  GeneratorOptions options;
  options.persons = 500;
  const GeneratedDatabase db = GenerateAndOpen(options);
  ASSERT_EQ(store::PersonCount(), 500);
  ASSERT_EQ(store::FamilyCount(), static_cast<int32_t>(db.families));
  ASSERT_GT(db.families, 100u);
  EXPECT_GE(ExpectLinkedBothWays(500, db.families), 4) << "several generations";
}

// A families target is met exactly, above and below the share the tree
// grows by itself, with the same links and generations.
TEST_F(GeneratedDatabaseTest, AFamiliesTargetIsMetExactly) {
  // 250 families for 500 persons is one for every two persons, the highest ratio accepted;
  // RejectsInvalidOptions has 51 for 100 refused.
  for (const auto& [persons, families] : {std::pair{500u, 250u}, std::pair{500u, 180u},
                                          std::pair{500u, 221u}, std::pair{3000u, 1373u}}) {
    GeneratorOptions options;
    options.persons = persons;
    options.families = families;
    const GeneratedDatabase db = GenerateAndOpen(options);
    EXPECT_EQ(db.persons, persons);
    ASSERT_EQ(db.families, families);
    ASSERT_EQ(store::PersonCount(), static_cast<int32_t>(persons));
    ASSERT_EQ(store::FamilyCount(), static_cast<int32_t>(families));
    EXPECT_GE(ExpectLinkedBothWays(static_cast<uint16_t>(persons), families), 4) << families;
    const auto first = AllFiles();
    // Generating again over the existing files must reproduce them, and comparing the whole maps
    // also finds a file that was added or has gone.
    GenerateDatabase(options, root_.string());
    EXPECT_EQ(AllFiles(), first) << "the same bytes for the same options";
  }
  // A target that is too low is refused rather than missed: 20 families for 300 persons throws.
  GeneratorOptions tooFew;
  tooFew.persons = 300;
  tooFew.families = 20;
  EXPECT_THROW(GenerateDatabase(tooFew, root_.string()), std::invalid_argument);
}

// A supplementary record exists exactly where its flag is set, and a note
// file exactly where bit 0 (or FamilyHasNotes) says so.
TEST_F(GeneratedDatabaseTest, FlagsMatchRecordsAndNoteFiles) {
  for (bool oneDirectory : {false, true}) {
    // The first round leaves NOTES/P0 behind, and the second, with all notes in one directory,
    // expects it not to exist. Removing a directory that is not there yet does no harm.
    std::filesystem::remove_all(Path("NOTES"));
    GeneratorOptions options;
    options.persons = 300;
    options.supplementaryShare = 0.5;
    options.noteShare = 0.3;
    options.notesInOneDirectory = oneDirectory;
    const GeneratedDatabase db = GenerateAndOpen(options);
    uint32_t withRecords = 0, personNotes = 0, familyNotes = 0;
    for (int k = 0; k < store::kSupplementaryKindCount; ++k) {
      const auto kind = static_cast<store::SupplementaryKind>(k);
      store::StoreFileGuard open(store::FileOf(kind));
      EXPECT_EQ(store::Count(store::FileOf(kind)),
                static_cast<int32_t>(db.supplementaryRecords[k]));
      // Counts the records of each owner. A person without any reads as 0, so the comparison below
      // finds a missing record, an unflagged one and a second one for the same person.
      std::map<uint16_t, int> recordsOf;
      std::vector<uint8_t> bytes(store::RecordSizeOf(kind));
      for (int32_t r = 1; r <= store::Count(store::FileOf(kind)); ++r) {
        store::ReadRecord(store::FileOf(kind), static_cast<uint16_t>(r), bytes);
        ++recordsOf[store::OwnerOf(bytes)];
      }
      for (uint16_t n = 1; n <= 300; ++n) {
        const bool flag = store::TestFlag(store::ReadPerson(n).PersonFlags, store::FlagBitOf(kind));
        EXPECT_EQ(recordsOf[n], flag ? 1 : 0) << "kind " << k << " person " << n;
      }
    }
    for (uint16_t n = 1; n <= 300; ++n) {
      const uint16_t flags = store::ReadPerson(n).PersonFlags;
      // The mask covers bits 1 to 11 and leaves out bit 0, the note flag. The sum counts persons,
      // not records, so someone with several kinds adds only 1.
      withRecords += (flags & 0x0FFE) != 0;
      const bool note = store::TestFlag(flags, store::kFlagNoteFile);
      personNotes += note;
      EXPECT_EQ(NoteFileExists(store::NoteKind::Person, n), note) << n;
    }
    for (uint16_t f = 1; f <= db.families; ++f) {
      const bool note = Family(f).FamilyHasNotes != 0;
      familyNotes += note;
      EXPECT_EQ(NoteFileExists(store::NoteKind::Family, f), note) << f;
    }
    // Of 300 persons a share of 0.5 makes about 150 with a record, and 0.3 about 90 with a note.
    // The margins allow for chance, while the counts the generator returns must match exactly.
    EXPECT_NEAR(withRecords, 150, 40);
    EXPECT_NEAR(personNotes, 90, 35);
    EXPECT_EQ(personNotes, db.personNoteFiles);
    EXPECT_EQ(familyNotes, db.familyNoteFiles);
    // The subdirectory P0 belongs to the layout that spreads the notes over several directories.
    EXPECT_EQ(Exists("NOTES/P0"), !oneDirectory);
  }
}

TEST_F(GeneratedDatabaseTest, AllFlagsGivesEveryPersonEveryRecordInOwnerOrder) {
  GeneratorOptions options;
  options.persons = 120;
  options.allFlags = true;
  GenerateAndOpen(options);
  for (uint16_t n = 1; n <= 120; ++n)
    EXPECT_EQ(store::ReadPerson(n).PersonFlags & 0x0FFE, 0x0FFE) << n;
  for (int k = 0; k < store::kSupplementaryKindCount; ++k) {
    const auto kind = static_cast<store::SupplementaryKind>(k);
    store::StoreFileGuard open(store::FileOf(kind));
    ASSERT_EQ(store::Count(store::FileOf(kind)), 120);
    std::vector<uint8_t> record(store::RecordSizeOf(kind));
    for (uint16_t r = 1; r <= 120; ++r) {
      store::ReadRecord(store::FileOf(kind), r, record);
      // With one record for each person, owner order means that record r belongs to person r in
      // every kind.
      EXPECT_EQ(store::OwnerOf(record), r);
      // The record begins with its own number in two bytes, low byte first: record 120 starts with
      // 0x78 and 0x00.
      EXPECT_EQ(record[0] | record[1] << 8, r) << "RecordNumber";
    }
  }
}

TEST_F(GeneratedDatabaseTest, SameSeedSameBytesOtherSeedOtherTree) {
  GeneratorOptions options;
  options.persons = 400;
  options.seed = 42;
  GenerateDatabase(options, root_.string());
  const auto first = AllFiles();
  // With the old files gone, the comparison can only succeed on bytes that the second run has
  // written itself.
  std::filesystem::remove_all(Path("DATA"));
  std::filesystem::remove_all(Path("NOTES"));
  GenerateDatabase(options, root_.string());
  EXPECT_EQ(AllFiles(), first);
  options.seed = 43;
  GenerateDatabase(options, root_.string());
  EXPECT_NE(ReadBytes("DATA/PERSON.DAT"), first.at("DATA/PERSON.DAT"));
  // 400 persons and the blank record 0 make 401 records.
  EXPECT_EQ(ReadBytes("DATA/PERSON.DAT").size(), 401 * store::kPersonRecordSize);
}

// A change of the shares keeps the family tree.
TEST_F(GeneratedDatabaseTest, SharesDoNotChangeTheTree) {
  GeneratorOptions options;
  options.persons = 250;
  const GeneratedDatabase a = GenerateAndOpen(options);
  // The persons are copied into memory because the second generation overwrites the files they
  // come from.
  std::vector<store::PersonRecord> before;
  for (uint16_t n = 1; n <= 250; ++n) before.push_back(store::ReadPerson(n));
  options.supplementaryShare = 0.9;
  options.noteShare = 0;
  const GeneratedDatabase b = GenerateAndOpen(options);
  EXPECT_EQ(a.families, b.families);
  for (uint16_t n = 1; n <= 250; ++n) {
    store::PersonRecord p = store::ReadPerson(n);
    // The flags are the one field that the shares may change. Setting them equal lets the
    // comparison of whole records cover all the other fields.
    p.PersonFlags = before[n - 1].PersonFlags;
    EXPECT_EQ(p, before[n - 1]) << n;
  }
}

TEST_F(GeneratedDatabaseTest, ProgramFilesAndSettings) {
  GeneratorOptions options;
  options.persons = 30;
  options.databaseName = "FAMTREE";
  options.description = "Test tree";
  options.needsReindex = false;
  options.deletedPersons = 3;
  GenerateAndOpen(options);
  const config::ConfigState& c = config::Configuration();
  EXPECT_EQ(c.Config.CurrentDatabase, "FAMTREE");
  EXPECT_EQ(c.Config.ConfigVersion, 115);
  EXPECT_EQ(c.Settings.DataPath, "DATA\\");
  EXPECT_EQ(c.Settings.Description, "Test tree");
  EXPECT_EQ(c.Settings.NeedsReindex, 0);
  EXPECT_EQ(c.Settings.DeletedPersons, 3);
  EXPECT_EQ(c.Settings.Event1Name, "Baptism");
  EXPECT_EQ(ReadBytes("CONFIG.DAT").size(), 540u);
  EXPECT_EQ(ReadBytes("FAMTREE.SET").size(), 280u);
  const std::vector<uint8_t> events = ReadBytes("EVENTS.DAT");
  // The name is padded to 17 characters, followed by a four-letter code and a CR LF line end.
  const std::string firstLine = "Bar Mitzvah      BARM\r\n";
  EXPECT_EQ(std::string(events.begin(), events.begin() + firstLine.size()), firstLine);
  // Indexed: every index file has a zero entry 0 and PNUM.NDX lists all 30
  // persons; record 0 of PERSON.DAT is blank.
  for (store::StoreFile index : store::kRebuiltIndexes) {
    const store::StoreFileInfo& info = store::InfoOf(index);
    const std::vector<uint8_t> bytes = ReadBytes("DATA/" + std::string(info.name));
    ASSERT_GE(bytes.size(), info.recordSize) << info.name;
    // As many zero bytes as the entry is long means that entry 0 is zero throughout.
    EXPECT_EQ(std::count(bytes.begin(), bytes.begin() + info.recordSize, 0),
              static_cast<long>(info.recordSize))
        << info.name;
  }
  // Entry 0 and 30 persons make 31 entries of four bytes, 124 bytes in all.
  EXPECT_EQ(ReadBytes("DATA/PNUM.NDX").size(), 31u * 4);
  const std::vector<uint8_t> person0 = ReadBytes("DATA/PERSON.DAT");
  // Blank does not mean all zero: record 0 holds the text 1234, the value NameOrder has in every
  // generated person. These four characters leave 692 zero bytes of the 696.
  EXPECT_EQ(std::string(person0.begin() + 500, person0.begin() + 504), "1234");
  EXPECT_EQ(std::count(person0.begin(), person0.begin() + 696, 0), 692);
}

// Each damage listed is there to be found.
TEST_F(GeneratedDatabaseTest, DamageBreaksTheLinksItLists) {
  GeneratorOptions options;
  options.persons = 200;
  options.damage = true;
  const GeneratedDatabase db = GenerateAndOpen(options);
  std::set<DamageKind> kinds;
  for (const Damage& d : db.damages) {
    kinds.insert(d.kind);
    const auto n = static_cast<uint16_t>(d.record);
    // The record is a person number, except for ChildBeyondCount, where it is a family number. The
    // detail depends on the kind: a flag bit, a family number or an index into Children.
    switch (d.kind) {
      case DamageKind::FlagWithoutRecord: {
        // Bit 0 is the note flag, so the supplementary kinds start at bit 1 and bit 1 belongs to
        // kind 0.
        const auto kind = static_cast<store::SupplementaryKind>(d.detail - 1);
        EXPECT_TRUE(store::TestFlag(store::ReadPerson(n).PersonFlags, d.detail));
        EXPECT_FALSE(store::FindSupplementaryNumber(kind, n).has_value());
        break;
      }
      case DamageKind::RecordWithoutFlag: {
        const auto kind = static_cast<store::SupplementaryKind>(d.detail - 1);
        EXPECT_FALSE(store::TestFlag(store::ReadPerson(n).PersonFlags, d.detail));
        EXPECT_TRUE(store::FindSupplementaryNumber(kind, n).has_value());
        break;
      }
      case DamageKind::NoteFlagWithoutFile:
        EXPECT_TRUE(store::TestFlag(store::ReadPerson(n).PersonFlags, store::kFlagNoteFile));
        EXPECT_FALSE(NoteFileExists(store::NoteKind::Person, n));
        break;
      case DamageKind::ChildWithoutParentFamily:
        EXPECT_EQ(store::ReadPerson(n).ParentFamily, 0);
        // The father is still named, so the link is only half gone and the two fields contradict
        // each other.
        EXPECT_NE(store::ReadPerson(n).FatherRecord, 0);
        break;
      case DamageKind::SpouseEntryMissing:
        // The family still names the husband, but none of his spouse entries names the family.
        EXPECT_EQ(Family(static_cast<uint16_t>(d.detail)).HusbandRecord, n);
        for (const store::SpouseEntry& e : store::ReadPerson(n).Spouses)
          EXPECT_NE(e.SpouseFamily, d.detail);
        break;
      case DamageKind::ChildBeyondCount:
        EXPECT_GT(Family(n).Children[d.detail], store::PersonCount());
        // The bad child is the last one counted, so a reader that goes by ChildCount reaches it:
        // at index 3 the count is 4.
        EXPECT_EQ(Family(n).ChildCount, d.detail + 1);
        break;
      case DamageKind::DeletedSpouse: {
        const store::FamilyRecord f = Family(static_cast<uint16_t>(d.detail));
        EXPECT_NE(store::ReadPerson(n).Deleted, 0);
        EXPECT_TRUE(f.HusbandRecord == n || f.WifeRecord == n);
        break;
      }
      case DamageKind::DeletedChild: {
        const store::FamilyRecord f = Family(static_cast<uint16_t>(d.detail));
        EXPECT_NE(store::ReadPerson(n).Deleted, 0);
        // The search covers the whole array, without regard to ChildCount.
        EXPECT_NE(std::find(f.Children.begin(), f.Children.end(), n), f.Children.end());
        break;
      }
    }
  }
  // One for each case of the switch. Without this check an empty damage list would pass, since the
  // loop would test nothing.
  EXPECT_EQ(kinds.size(), 8u);
}

TEST(DatabaseGenerator, RejectsInvalidOptions) {
  // The options must be refused before this directory matters, because a failure of another type
  // would not satisfy the expected invalid_argument.
  const std::string nowhere = "/nonexistent/never";
  GeneratorOptions tooMany;
  tooMany.persons = 65536;
  GeneratorOptions longName;
  longName.databaseName = "TOOLONGNAME";
  GeneratorOptions badShare;
  badShare.noteShare = 1.5;
  GeneratorOptions tooManyFamilies;
  tooManyFamilies.persons = 100;
  tooManyFamilies.families = 51;
  // Each set breaks one limit: 65536 does not fit a 16-bit record number, the name has 11
  // characters where a DOS file name allows 8, a share lies above 1, and 51 families are more than
  // half of 100 persons.
  for (const GeneratorOptions& o : {tooMany, longName, badShare, tooManyFamilies})
    EXPECT_THROW(GenerateDatabase(o, nowhere), std::invalid_argument);
}

}  // namespace
}  // namespace tools
