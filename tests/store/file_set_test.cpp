// The database file set: creation of a new data directory, counts, the open
// rules, record access and its failures, and the 16-slot person cache.
#include "store/file_set.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/dos_error.h"
#include "platform/file_faults.h"
#include "store_fixture.h"
#include "tests/support/full_disk.h"
#include "tests/support/thrown_dos_error.h"

namespace {

using test_support::ThrownDosError;

using namespace store;
using store_test::Bytes;
using store_test::FileImage;

class FileSetTest : public store_test::StoreDirTest {
 protected:
  // NameOrder is set to "1234" as in a newly created record 0, which makes the packed bytes differ
  // from those of a default PersonRecord; a later test relies on that difference.
  static PersonBytes PersonOnDisk(uint16_t n, const std::string& surname) {
    PersonRecord p;
    p.RecordNumber = n;
    p.Surname = surname;
    p.NameOrder = "1234";
    return Pack(p);
  }

  // PERSON.DAT with record 0 and persons 1..count named "P1", "P2", ...
  void WritePersons(int count) const {
    // Record 0 comes first, so person n starts at byte n * 696 and a count of 0 still leaves one
    // whole record in the file.
    Bytes image = FileImage(PersonOnDisk(0, ""));
    for (int n = 1; n <= count; ++n) {
      const PersonBytes p = PersonOnDisk(static_cast<uint16_t>(n), "P" + std::to_string(n));
      image.insert(image.end(), p.begin(), p.end());
    }
    WriteHostFile("PERSON.DAT", image);
  }

  // Person n as the host file holds it.
  PersonRecord StoredPerson(uint16_t n) const {
    // This goes round the store and its cache to show what was really written. The number must lie
    // within the file, because subspan does not check its range.
    const Bytes image = ReadHostFile("PERSON.DAT");
    PersonRecord p;
    Unpack(std::span(image).subspan(static_cast<size_t>(n) * 696, 696), p);
    return p;
  }

  // Changes a person's surname on disk behind the cache's back.
  void RenameOnDisk(uint16_t n, const std::string& surname) const {
    // All 696 bytes of the record are replaced, so every field other than the number, surname and
    // name order falls back to its default. The record must already be in the file.
    Bytes image = ReadHostFile("PERSON.DAT");
    const PersonBytes p = PersonOnDisk(n, surname);
    std::copy(p.begin(), p.end(), image.begin() + static_cast<long>(n) * 696);
    WriteHostFile("PERSON.DAT", image);
  }
};

TEST_F(FileSetTest, NewDataDirectoryGetsBlankPersonAndFamilyFiles) {
  OpenDatabase(Store().settings);
  const Bytes person = ReadHostFile("PERSON.DAT");
  ASSERT_EQ(person.size(), 696u);
  for (size_t i = 0; i < person.size(); ++i) {
    // Only the four NameOrder bytes are set, to the characters "1234": byte 501, for example, must
    // be '2'. Everything else in the new record 0 is zero.
    const uint8_t want = (i >= 500 && i <= 503) ? static_cast<uint8_t>("1234"[i - 500]) : 0;
    ASSERT_EQ(person[i], want) << i;
  }
  EXPECT_EQ(ReadHostFile("FAMILY.DAT"), Bytes(209, 0));
  EXPECT_EQ(PersonCount(), 0);
  EXPECT_EQ(FamilyCount(), 0);
  for (StoreFile index :
       {StoreFile::Pnum, StoreFile::Name, StoreFile::Fnum, StoreFile::FirstName}) {
    EXPECT_TRUE(std::filesystem::exists(DataFile(std::string(InfoOf(index).name))));
    // Unlike the two data files, new index files start with no bytes at all, not even an entry 0,
    // and still count as 0 instead of -1.
    EXPECT_EQ(ReadHostFile(std::string(InfoOf(index).name)).size(), 0u);
    EXPECT_EQ(Count(index), 0);
  }
  PersonRecord blank;
  blank.NameOrder = "1234";
  EXPECT_EQ(Store().CurrentPerson, blank);
  EXPECT_EQ(Store().CurrentFamily.RecordNumber, 0);
}

struct CountCase {
  const char* what;
  StoreFile file;
  size_t bytes;
  // -1 writes no persons here, which the cases about PERSON.DAT itself need because their own file
  // is written next.
  int persons;  // records beyond record 0 in PERSON.DAT
  int32_t count;
};

// The count is the file size divided by the record size, rounded down, less one, and not below 0:
// 696 * 4 + 300 = 3084 bytes hold four whole records, giving 3. The other files count as 0 while
// there are no persons, whatever their size.
TEST_F(FileSetTest, CountsAreWholeRecordsMinusRecordZero) {
  const std::vector<CountCase> cases = {
      {"empty person file", StoreFile::Person, 0, -1, 0},
      {"record 0 only", StoreFile::Person, 696, -1, 0},
      {"three persons and a partial record", StoreFile::Person, 696 * 4 + 300, -1, 3},
      {"families", StoreFile::Family, 209 * 6, 2, 5},
      {"a partial family record", StoreFile::Family, 209 * 2 + 208, 2, 1},
      {"event records", StoreFile::Event1, 185 * 3, 2, 2},
      {"event records without persons", StoreFile::Event1, 185 * 3, 0, 0},
      {"index entries", StoreFile::Name, 23 * 8, 1, 7},
      {"index entries without persons", StoreFile::Fnum, 63 * 8, 0, 0},
      {"an index shorter than one entry", StoreFile::Id, 10, 1, 0},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.what);
    ResetStore();
    Store().settings.DataPath = "DATA\\";
    if (c.persons >= 0) WritePersons(c.persons);
    WriteHostFile(std::string(InfoOf(c.file).name), Bytes(c.bytes, 0));
    // The person file is opened first because the counts of the other files depend on whether it
    // holds persons.
    OpenPersonFile();
    OpenStoreFile(c.file);
    EXPECT_EQ(Count(c.file), c.count);
    EXPECT_EQ(ReadHostFile(std::string(InfoOf(c.file).name)).size(), c.bytes);  // left as found
  }
}

TEST_F(FileSetTest, APartialLastRecordIsNeverReadAsAWholeOne) {
  WritePersons(2);
  const Bytes image = ReadHostFile("PERSON.DAT");
  // The size must be right before the next step, which forms iterators from it.
  ASSERT_EQ(image.size(), 696u * 3);
  // Person 2 lost its last 100 bytes.
  WriteHostFile("PERSON.DAT", Bytes(image.begin(), image.begin() + 696 * 3 - 100));
  // The file now has 1988 bytes, two whole records and 596 bytes over, so only person 1 counts.
  OpenPersonFile();
  EXPECT_EQ(PersonCount(), 1);
  EXPECT_EQ(ReadPerson(1).Surname, "P1");
  PersonBytes bytes{};
  // The two ways of reading report the same lack differently: TryReadRecord returns false, while
  // ReadPerson throws error 100.
  EXPECT_FALSE(TryReadRecord(StoreFile::Person, 2, bytes));
  EXPECT_EQ(ThrownDosError([] { ReadPerson(2); }), 100);
}

TEST_F(FileSetTest, FailuresEndWithTheirDosNumbers) {
  WritePersons(3);
  OpenPersonFile();
  // This is a copy of the slots, not a reference, so it keeps the state from before the failed
  // reads.
  const auto slotsBefore = Store().cache;
  EXPECT_EQ(ThrownDosError([] { ReadPerson(4); }), 100);  // beyond the end of the file
  EXPECT_EQ(ThrownDosError([] { ReadPerson(60000); }), 100);
  EXPECT_EQ(Store().cache[1].key, slotsBefore[1].key);  // a failed read caches nothing
  EXPECT_EQ(Store().cacheCursor, 1);

  std::array<uint8_t, 185> event{};
  EXPECT_EQ(ThrownDosError([&] { ReadRecord(StoreFile::Event1, 1, event); }), 103);  // not open
  EXPECT_EQ(ThrownDosError([&] { WriteRecord(StoreFile::Event1, 1, event); }), 103);

  // A full disk: the write of a record fails with 101.
  std::filesystem::create_symlink("/dev/full", DataFile("EVENT2.DAT"));
  OpenStoreFile(StoreFile::Event2);
  EXPECT_EQ(ThrownDosError([&] { WriteRecord(StoreFile::Event2, 1, event); }), 101);
}

TEST_F(FileSetTest, AFileThatCannotBeOpenedIsNotReplacedByAnEmptyOne) {
  WritePersons(1);
  OpenPersonFile();
  // A directory under the file's name makes the open fail for a reason other than a missing file.
  // Only a missing file may lead to a new one being created.
  std::filesystem::create_directory(DataFile("CENS.DAT"));
  EXPECT_EQ(ThrownDosError([] { OpenStoreFile(StoreFile::Census); }), 5);
  EXPECT_TRUE(std::filesystem::is_directory(DataFile("CENS.DAT")));
  EXPECT_FALSE(IsStoreFileOpen(StoreFile::Census));
}

// One of PERSON.DAT and FAMILY.DAT missing: a new database when the other
// holds no record, else a damaged one that is refused with nothing created.
TEST_F(FileSetTest, AHalfMissingDatabaseIsOpenedOnlyWhenItIsNew) {
  struct Case {
    const char* present;
    size_t bytes;  // of the present file
    const char* missing;
    int error;  // of OpenDatabase; 0 when it opens
  };
  const Case cases[] = {
      {"PERSON.DAT", 2 * 696, "FAMILY.DAT", 2},
      {"FAMILY.DAT", 3 * 209, "PERSON.DAT", 2},
      {"FAMILY.DAT", 209 + 100, "PERSON.DAT", 0},  // record 0 and a part of one
      {"PERSON.DAT", 0, "FAMILY.DAT", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.missing) + " missing, " + std::to_string(c.bytes) + " bytes of " +
                 c.present);
    ResetStore();
    Store().settings.DataPath = "DATA\\";
    // The directory is emptied for each case, since files created by an earlier successful open
    // would hide what is missing now.
    std::filesystem::remove_all(DataFile(""));
    std::filesystem::create_directory(DataFile(""));
    // The bytes are nonzero so that replacing the file with a blank one of the same size would
    // show in the comparison at the end.
    const Bytes present(c.bytes, 3);
    WriteHostFile(c.present, present);

    // The damage is looked for before OpenDatabase, which may create the missing file. With 209 +
    // 100 bytes only record 0 is whole, so nothing is reported and the open goes ahead.
    const auto damage = FindDatabaseDamage("DATA\\");
    EXPECT_EQ(damage.has_value(), c.error != 0);
    if (damage) {
      EXPECT_EQ(DescribeDamage(*damage),
                std::string(c.missing) + " is missing while " + c.present + " holds records");
    }
    EXPECT_EQ(ThrownDosError([] { OpenDatabase(Store().settings); }), c.error);
    EXPECT_EQ(std::filesystem::exists(DataFile(c.missing)), c.error == 0);
    // An index file would show that creation had begun before the refusal.
    EXPECT_EQ(std::filesystem::exists(DataFile("PNUM.NDX")), c.error == 0);
    EXPECT_EQ(ReadHostFile(c.present), present);
  }
  // FAMILY.DAT that cannot be read may hold records: PERSON.DAT is not made.
  ResetStore();
  Store().settings.DataPath = "DATA\\";
  std::filesystem::remove_all(DataFile(""));
  // This creates the data directory and, inside it, a directory called FAMILY.DAT, which exists
  // but cannot be opened as a file.
  std::filesystem::create_directories(DataFile("FAMILY.DAT"));
  EXPECT_EQ(ThrownDosError([] { OpenDatabase(Store().settings); }), 5);
  EXPECT_FALSE(std::filesystem::exists(DataFile("PERSON.DAT")));
}

// Write-protected media: a job that only reads gets the database opened for
// reading, writes fail with the cause, and no missing file is made.
TEST_F(FileSetTest, ReadOnlyMediaAreOpenedForReadingWhenTheJobOnlyReads) {
  WritePersons(2);
  WriteHostFile("FAMILY.DAT", Bytes(2 * 209, 0));
  WriteHostFile("EVENT1.DAT", Bytes(3 * 185, 0));
  // The path is made canonical because the fault below compares it as a prefix of the host path.
  // It is captured by reference and so has to be declared before the scope that uses it.
  const std::string data = std::filesystem::canonical(DataFile("")).string();
  // While this scope lives, every open under the data directory in a mode other than Read fails
  // with EROFS. The test files are therefore written before it.
  const platform::FileFaultScope readOnly([&data](const platform::FileCall& call) {
    return call.kind == platform::FileCallKind::Open && call.hostPath.starts_with(data) &&
                   call.mode != platform::OpenMode::Read
               ? EROFS
               : 0;
  });
  const Bytes persons = ReadHostFile("PERSON.DAT");

  // Without the second argument the open demands write access, so the protection ends it with 150
  // instead of falling back to reading.
  EXPECT_EQ(ThrownDosError([] { OpenDatabase(Store().settings); }), 150);
  // The failed open may leave state behind, so the store starts afresh; the reset also drops the
  // data path, which has to be set again.
  ResetStore();
  Store().settings.DataPath = "DATA\\";

  OpenDatabase(Store().settings, DatabaseAccess::ReadWhenProtected);
  EXPECT_EQ(PersonCount(), 2);
  EXPECT_EQ(FamilyCount(), 1);
  EXPECT_EQ(ReadPerson(2).Surname, "P2");
  EXPECT_TRUE(IsStoreFileReadOnly(StoreFile::Person));
  EXPECT_EQ(ThrownDosError([] { WritePerson(ReadPerson(1)); }), 150);
  EXPECT_EQ(ThrownDosError([] { TruncateStoreFile(StoreFile::Person, 1); }), 150);
  // The missing index files stay missing: closed, without records.
  EXPECT_FALSE(IsStoreFileOpen(StoreFile::Pnum));
  EXPECT_EQ(Count(StoreFile::Pnum), 0);
  EXPECT_FALSE(std::filesystem::exists(DataFile("PNUM.NDX")));
  {
    // The guards live in their own block so that both files are closed before the checks and
    // CloseDatabase below.
    StoreFileGuard event1(StoreFile::Event1);
    EXPECT_EQ(Event1Count(), 2);
    EXPECT_TRUE(IsStoreFileReadOnly(StoreFile::Event1));
    StoreFileGuard census(StoreFile::Census);
    // A file that is missing on protected media reads as empty rather than failing, and the next
    // check shows that none was made.
    EXPECT_EQ(CensusCount(), 0);
  }
  EXPECT_FALSE(std::filesystem::exists(DataFile("CENS.DAT")));
  CloseDatabase();
  EXPECT_EQ(ReadHostFile("PERSON.DAT"), persons);
}

TEST_F(FileSetTest, WritingBeyondTheCountRaisesIt) {
  OpenDatabase(Store().settings);
  PersonRecord p;
  p.RecordNumber = 1;
  p.Surname = "Ames";
  WritePerson(p);
  EXPECT_EQ(PersonCount(), 1);
  // Number 3 skips 2, and the count follows the highest record in the file, not the number of
  // writes. Filling in record 2 afterwards leaves the count at 3 and the file at four records,
  // record 0 included.
  p.RecordNumber = 3;
  WritePerson(p);
  EXPECT_EQ(PersonCount(), 3);
  p.RecordNumber = 2;
  WritePerson(p);
  EXPECT_EQ(PersonCount(), 3);
  EXPECT_EQ(ReadHostFile("PERSON.DAT").size(), 696u * 4);

  FamilyRecord f;
  f.RecordNumber = 1;
  f.HusbandRecord = 1;
  WriteRecord(StoreFile::Family, 1, f);
  EXPECT_EQ(FamilyCount(), 1);
  FamilyRecord back;
  ReadRecord(StoreFile::Family, 1, back);
  EXPECT_EQ(back.HusbandRecord, 1);
}

TEST_F(FileSetTest, PersonsSurviveTheTripThroughTheFile) {
  OpenDatabase(Store().settings);
  PersonRecord p;
  p.RecordNumber = 1;
  p.Sex = "F";
  p.IdNumber = "ID-000000000015";
  p.Surname = "Lovelace";
  p.BirthDate = "10Dec1815";
  p.BirthPlace[3] = "England";
  p.PersonFlags = 0x1003;
  p.SpouseCount = 1;
  p.Spouses[0] = {2, 1, "08Jul1835", ""};
  p.Deleted = 0;
  WritePerson(p);
  // Without this the read below would be answered from the slot and would not test packing and
  // unpacking.
  ClearPersonCache();
  EXPECT_EQ(ReadPerson(1), p);
}

// An empty slot has key 0, which is also the number of record 0. After clearing, a read of person
// 0 therefore matches an empty slot and returns its blank record, with no disk read and no move of
// the cursor.
TEST_F(FileSetTest, AfterClearingTheCacheRecordZeroComesFromTheCache) {
  WritePersons(2);
  OpenPersonFile();
  ClearPersonCache();
  EXPECT_EQ(ReadPerson(0), PersonRecord{});  // on disk it holds NameOrder "1234"
  EXPECT_EQ(Store().cacheCursor, 1);
}

TEST_F(FileSetTest, SeventeenDifferentPersonsEvictTheFirst) {
  WritePersons(20);
  OpenPersonFile();
  // Sixteen different persons just fill the slots, so nothing has been evicted yet.
  for (uint16_t n = 1; n <= 16; ++n) ReadPerson(n);
  // The disk and the slot now disagree, so the surname that comes back tells which of them
  // answered.
  RenameOnDisk(1, "Changed1");
  EXPECT_EQ(ReadPerson(1).Surname, "P1");  // still cached after 16 reads
  // Person 1 was hit a moment ago and is still the one evicted: slots are replaced in turn, not by
  // least recent use.
  ReadPerson(17);
  RenameOnDisk(2, "Changed2");
  // Person 2 has to be checked before person 1, because reading person 1 again is a miss and takes
  // the next slot in turn, the one that holds person 2.
  EXPECT_EQ(ReadPerson(2).Surname, "P2");        // the second is still cached
  EXPECT_EQ(ReadPerson(1).Surname, "Changed1");  // the 17th read evicted the first
}

TEST_F(FileSetTest, ReplacementFollowsTheCursorAndAHitMovesNothing) {
  WritePersons(5);
  OpenPersonFile();
  ReadPerson(3);
  // The cursor names the slot the next miss will fill. It starts at 1, so person 3 went to slot 1
  // and the cursor moved on to 2.
  EXPECT_EQ(Store().cacheCursor, 2);
  EXPECT_EQ(Store().cache[1].key, 3);
  ReadPerson(3);
  EXPECT_EQ(Store().cacheCursor, 2);
  ReadPerson(4);
  EXPECT_EQ(Store().cacheCursor, 3);
  EXPECT_EQ(Store().cache[2].key, 4);
}

TEST_F(FileSetTest, ACachedReadIsTheSlotItselfAndFollowsItsWrites) {
  WritePersons(5);
  OpenPersonFile();
  // The reference points into the cache, so it shows this person only until enough other reads
  // reuse the slot.
  const PersonRecord& cached = ReadCachedPerson(3);
  EXPECT_EQ(&cached, &Store().cache[1].person);
  EXPECT_EQ(cached.Surname, "P3");
  EXPECT_EQ(&ReadCachedPerson(3), &cached);  // a hit reads no file and moves nothing
  EXPECT_EQ(Store().cacheCursor, 2);
  // The edit is made on a copy, so the change seen through the reference below can only come from
  // WritePerson updating the slot.
  PersonRecord edited = cached;
  edited.Surname = "Edited";
  WritePerson(edited);
  EXPECT_EQ(cached.Surname, "Edited");
  EXPECT_EQ(ReadPerson(3), cached);
}

// UpdatePerson changes the cached record in place and writes it unless the
// disk holds its bytes already: a change is written, an unchanged record is
// not (the disk, changed behind the cache's back, keeps what it holds), and
// a record whose bytes pack differently (a reserved byte set) is written.
// UpdatePersonBytes does the same on the bytes Pack makes of the record.
using PersonUpdate = std::function<void(uint16_t, const std::function<void(PersonRecord&)>&)>;

// Gives both ways of updating behind one signature, so that each test runs the same cases on
// either. The list is static because a reference to it is returned.
const std::vector<std::pair<const char*, PersonUpdate>>& UpdateForms() {
  static const std::vector<std::pair<const char*, PersonUpdate>> forms = {
      {"record", [](uint16_t n, const auto& change) { UpdatePerson(n, change); }},
      {"bytes", [](uint16_t n, const auto& change) {
         UpdatePersonBytes(n, [&change](PersonBytesView bytes) {
           PersonRecord p = UnpackPerson(bytes);
           change(p);
           const PersonBytes packed = Pack(p);
           // The comparison must come before the copy, which makes both sides equal. The result
           // tells UpdatePersonBytes whether the change altered anything.
           const bool changed = !std::equal(packed.begin(), packed.end(), bytes.begin());
           std::copy(packed.begin(), packed.end(), bytes.begin());
           return changed;
         });
       }}};
  return forms;
}

TEST_F(FileSetTest, UpdatePersonWritesOnlyBytesTheDiskDoesNotHold) {
  struct Case {
    const char* name;
    bool reservedByteSet;
    std::function<void(PersonRecord&)> change;
    std::string surnameOnDisk;  // after the update
    std::string surnameCached;
  };
  const std::vector<Case> cases = {
      {"changed", false, [](PersonRecord& p) { p.Surname = "Changed"; }, "Changed", "Changed"},
      {"unchanged", false, [](PersonRecord&) {}, "Elsewhere", "P3"},
      {"unchanged, packs otherwise", true, [](PersonRecord&) {}, "P3", "P3"},
  };
  for (const auto& [form, update] : UpdateForms()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(form) + ": " + c.name);
      ResetStore();
      Store().settings.DataPath = "DATA\\";
      WritePersons(5);
      if (c.reservedByteSet) {
        Bytes image = ReadHostFile("PERSON.DAT");
        // Unpacking drops this byte and packing writes 0 there, so the record differs from its
        // disk bytes although no field was changed.
        image[3 * 696 + 680] = 0x77;
        WriteHostFile("PERSON.DAT", image);
      }
      OpenPersonFile();
      // The person has to be in the cache before the disk copy is renamed, or the update would
      // start from "Elsewhere".
      ASSERT_EQ(ReadCachedPerson(3).Surname, "P3");
      // Renaming writes a whole packed record and would zero the reserved byte, so that case goes
      // without it.
      if (!c.reservedByteSet) RenameOnDisk(3, "Elsewhere");
      update(3, c.change);
      EXPECT_EQ(ReadCachedPerson(3).Surname, c.surnameCached);
      // The database is closed first so that the host file is read in its final state.
      CloseDatabase();
      EXPECT_EQ(StoredPerson(3).Surname, c.surnameOnDisk);
      EXPECT_EQ(ReadHostFile("PERSON.DAT")[3 * 696 + 680], 0)
          << "reserved bytes are written as zero";
    }
  }
}

// The numbers of a person come from the disk (or its slot) without a text
// and without touching the cache.
TEST_F(FileSetTest, ReadPersonNumbersLeavesTextsAndTheCacheAsTheyAre) {
  // Person 2 is left uncached and person 4 is read into a slot, so the loop covers both the disk
  // and the cache as a source.
  WritePersons(5);
  PersonRecord linked;
  linked.RecordNumber = 2;
  linked.Surname = "Linked";
  linked.FatherRecord = 7;
  linked.Spouses[1].SpouseFamily = 3;
  linked.Deleted = 1;
  Bytes image = ReadHostFile("PERSON.DAT");
  const PersonBytes bytes = Pack(linked);
  std::copy(bytes.begin(), bytes.end(), image.begin() + 2 * 696);
  WriteHostFile("PERSON.DAT", image);
  OpenPersonFile();
  ReadCachedPerson(4);
  for (const uint16_t n : {uint16_t{2}, uint16_t{4}}) {
    SCOPED_TRACE(n);
    const auto slotsBefore = Store().cache;
    const int cursorBefore = Store().cacheCursor;
    PersonRecord numbers;
    // A marker in the text field shows that only the numbers are filled in and the caller's texts
    // stay.
    numbers.Surname = "kept";
    ReadPersonNumbers(n, numbers);
    EXPECT_EQ(numbers.Surname, "kept");
    EXPECT_EQ(numbers.RecordNumber, n);
    EXPECT_EQ(numbers.FatherRecord, n == 2 ? 7 : 0);
    EXPECT_EQ(numbers.Spouses[1].SpouseFamily, n == 2 ? 3 : 0);
    EXPECT_EQ(numbers.Deleted, n == 2 ? 1 : 0);
    EXPECT_EQ(Store().cacheCursor, cursorBefore);
    for (size_t i = 0; i < slotsBefore.size(); ++i)
      EXPECT_EQ(Store().cache[i].key, slotsBefore[i].key);
  }
}

// A change that reads other persons loses its slot: the update fails and the
// record comes from the disk again, unchanged.
TEST_F(FileSetTest, UpdatePersonFailsWhenTheChangeReadsOtherPersons) {
  for (const auto& [form, update] : UpdateForms()) {
    SCOPED_TRACE(form);
    ResetStore();
    Store().settings.DataPath = "DATA\\";
    WritePersons(20);
    OpenPersonFile();
    EXPECT_THROW(update(3,
                        [](PersonRecord& p) {
                          p.Surname = "Lost";
                          // Persons 4 to 20 are 17 reads, one more than there are slots, so the
                          // slot being changed is certain to be reused while the change is still
                          // running.
                          for (uint16_t n = 4; n <= 20; ++n) ReadCachedPerson(n);
                        }),
                 std::logic_error);
    // Neither the cache nor the file may keep "Lost", since the edit was made in a slot that no
    // longer belonged to person 3.
    EXPECT_EQ(ReadPerson(3).Surname, "P3");
    CloseDatabase();
    EXPECT_EQ(StoredPerson(3).Surname, "P3");
  }
}

TEST_F(FileSetTest, WritingAnUncachedPersonLeavesEverySlotUnchanged) {
  WritePersons(5);
  OpenPersonFile();
  ReadPerson(1);
  ReadPerson(2);
  std::vector<CacheSlot> before(Store().cache.begin(), Store().cache.end());
  PersonRecord p = ReadPerson(2);
  // The copy of person 2 is renumbered to 5, a person in no slot. Writing it must neither add a
  // slot for 5 nor alter the one for 2.
  p.RecordNumber = 5;
  p.Surname = "Fifth";
  WritePerson(p);
  EXPECT_EQ(std::vector<CacheSlot>(Store().cache.begin(), Store().cache.end()).size(),
            before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(Store().cache[i].key, before[i].key);
    EXPECT_EQ(Store().cache[i].person, before[i].person);
  }
  EXPECT_EQ(Store().cacheCursor, 3);

  p = ReadPerson(1);
  p.Surname = "Edited";
  WritePerson(p);
  // The disk now says something else, so "Edited" can only come from the slot.
  RenameOnDisk(1, "Elsewhere");
  EXPECT_EQ(ReadPerson(1).Surname, "Edited");  // the cached copy was updated
}

TEST_F(FileSetTest, APersonIsCachedUnderTheNumberItWasReadAs) {
  // Record 5 wrongly claims to be record 7: reading 7 must not return it.
  WritePersons(8);
  Bytes image = ReadHostFile("PERSON.DAT");
  const PersonBytes wrong = PersonOnDisk(7, "Misnumbered");
  std::copy(wrong.begin(), wrong.end(), image.begin() + 5 * 696);
  WriteHostFile("PERSON.DAT", image);
  OpenPersonFile();

  PersonRecord p = ReadPerson(5);
  // The number stored in the record is passed on as it is, although it disagrees with the
  // position.
  EXPECT_EQ(p.RecordNumber, 7);
  // If slots were keyed by the number inside the record, this would hit the slot of person 5 and
  // return "Misnumbered".
  EXPECT_EQ(ReadPerson(7).Surname, "P7");
  p.RecordNumber = 5;  // the repair: renumber and write back
  // WritePerson picks the position from RecordNumber, so without the renumbering this would
  // overwrite the real person 7.
  WritePerson(p);
  EXPECT_EQ(ReadPerson(5).RecordNumber, 5);
  ClearPersonCache();
  EXPECT_EQ(ReadPerson(5).Surname, "Misnumbered");
  EXPECT_EQ(ReadPerson(7).Surname, "P7");
}

TEST_F(FileSetTest, CloseDatabaseSavesTheMarginsAndEmptiesTheCache) {
  // The margins file lies one level above the data directory.
  WriteHostFile("../MARGINS.DAT", Bytes(100, 0));
  OpenDatabase(Store().settings);
  Store().marginsRecord[0] = 42;
  Store().marginsRecord[99] = 7;
  // This flag decides whether closing saves the margins; the next test leaves it unset and expects
  // no file.
  Store().marginsLoaded = true;
  int historiesCleared = 0;
  Store().clearHistories = [&] { ++historiesCleared; };
  ReadPerson(0);
  PersonRecord p;
  p.RecordNumber = 1;
  WritePerson(p);
  ReadPerson(1);
  CloseDatabase();
  const Bytes margins = ReadHostFile("../MARGINS.DAT");
  ASSERT_EQ(margins.size(), 100u);
  EXPECT_EQ(margins[0], 42);
  EXPECT_EQ(margins[99], 7);
  EXPECT_EQ(historiesCleared, 1);
  EXPECT_FALSE(IsStoreFileOpen(StoreFile::Person));
  EXPECT_FALSE(IsStoreFileOpen(StoreFile::Pnum));
  // Key 0 marks an empty slot, so nothing of this database can answer a read in the next one.
  for (const CacheSlot& slot : Store().cache) EXPECT_EQ(slot.key, 0);
}

TEST_F(FileSetTest, CloseDatabaseLeavesMarginsAloneWhenNoneWereLoaded) {
  OpenDatabase(Store().settings);
  CloseDatabase();
  EXPECT_FALSE(std::filesystem::exists(root_ / "MARGINS.DAT"));
}

TEST_F(FileSetTest, TruncateKeepsRecordZeroAndSetsTheCount) {
  WritePersons(6);
  OpenPersonFile();
  // The argument counts records beyond record 0: 4 leaves five records in the file, and 0 leaves
  // record 0 alone.
  TruncateStoreFile(StoreFile::Person, 4);
  EXPECT_EQ(PersonCount(), 4);
  EXPECT_EQ(ReadHostFile("PERSON.DAT").size(), 696u * 5);
  TruncateStoreFile(StoreFile::Person, 0);
  EXPECT_EQ(ReadHostFile("PERSON.DAT").size(), 696u);
}

TEST_F(FileSetTest, TheGuardClosesOnlyWhatItOpened) {
  WritePersons(1);
  OpenPersonFile();
  {
    StoreFileGuard guard(StoreFile::Misc);
    EXPECT_TRUE(IsStoreFileOpen(StoreFile::Misc));
  }
  EXPECT_FALSE(IsStoreFileOpen(StoreFile::Misc));
  OpenStoreFile(StoreFile::Misc);
  { StoreFileGuard guard(StoreFile::Misc); }
  // The file was open before the guard was made, so the end of the guard must not close it for the
  // code that opened it.
  EXPECT_TRUE(IsStoreFileOpen(StoreFile::Misc));
}

}  // namespace

namespace {

// A disk that fills up in the middle of a person record leaves PERSON.DAT
// with whole records only, whether the records went to the file one at a
// time or gathered in one long write; the records stored before stay.
TEST_F(FileSetTest, AFullDiskLeavesWholeRecordsOnly) {
  // The settings are copied because ResetStore clears them on each pass.
  const StoreSettings settings = Store().settings;
  for (const bool gathered : {false, true}) {
    SCOPED_TRACE(gathered ? "gathered writes" : "one write a record");
    ResetStore();
    WritePersons(2);
    // Without a FAMILY.DAT the open would refuse the database as damaged, since PERSON.DAT holds
    // records.
    WriteHostFile("FAMILY.DAT", Bytes(209, 0));
    OpenDatabase(settings);
    if (gathered) DeferStoreWrites(StoreFile::Person);
    int error = 0;
    {
      // The limit of 2188 bytes is three records of 696 and 100 bytes of a fourth; the eight
      // writes below need 5568.
      test_support::FullDisk disk(3 * 696 + 100);  // persons 3 to 5, and part of person 6
      try {
        for (uint16_t n = 3; n <= 10; ++n) {
          PersonRecord p;
          p.RecordNumber = n;
          p.Surname = "N" + std::to_string(n);
          WritePerson(p);
        }
        // Gathered writes may reach the disk only here, so the flush belongs inside the try block
        // with the writes.
        FlushStoreFile(StoreFile::Person);
      } catch (const platform::DosError& e) {
        error = e.Number();
      }
      EXPECT_TRUE(disk.Filled());
    }
    EXPECT_EQ(error, 101);
    // Six whole records remain: record 0, the two stored before and persons 3 to 5. The 100 bytes
    // of person 6 must be gone.
    EXPECT_EQ(ReadHostFile("PERSON.DAT").size(), 696u * 6);
    EXPECT_EQ(StoredPerson(2).Surname, "P2");
    EXPECT_EQ(StoredPerson(5).Surname, "N5");
    // The close must not try the failed records again now that there is room.
    CloseStoreFile(StoreFile::Person);
    EXPECT_EQ(ReadHostFile("PERSON.DAT").size(), 696u * 6) << "the close adds nothing";
  }
}

}  // namespace
