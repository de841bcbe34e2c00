#include "store/index_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/file_faults.h"
#include "store/date_format.h"
#include "store/family_record.h"
#include "store/index_files.h"
#include "store/person_record.h"
#include "tests/store/store_fixture.h"
#include "tests/support/temp_program_dir.h"
#include "text/text_utils.h"
#include "tools/database_generator.h"

namespace {

using store::StoreFile;
using store_test::Bytes;

// One entry of an index file as the test reads it back.
struct Entry {
  uint16_t key = 0;
  uint16_t record = 0;
  std::string text;  // the text, date, ID or family name the entry holds
  std::string marriage, divorce;
  int children = 0;
};

std::vector<Entry> ReadEntries(StoreFile index, const Bytes& file) {
  const store::StoreFileInfo& info = store::InfoOf(index);
  std::vector<Entry> entries;
  for (size_t at = info.recordSize; at + info.recordSize <= file.size(); at += info.recordSize) {
    const std::span<const uint8_t> bytes(file.data() + at, info.recordSize);
    Entry e;
    e.key = store::EntryKeyOf(bytes);
    e.record = store::EntryRecordOf(bytes);
    switch (info.layout) {
      case store::IndexLayout::Number:
        break;
      case store::IndexLayout::Text: {
        store::IndexTextEntry t;
        store::Unpack(bytes, t);
        e.text = t.EntryText;
        break;
      }
      case store::IndexLayout::Date: {
        store::IndexDateEntry d;
        store::Unpack(bytes, d);
        e.text = d.EntryDate;
        break;
      }
      case store::IndexLayout::Id: {
        store::IndexIdEntry d;
        store::Unpack(bytes, d);
        e.text = d.EntryId;
        break;
      }
      case store::IndexLayout::Family: {
        store::IndexFamilyEntry f;
        store::Unpack(bytes, f);
        e.text = f.EntryFamilyName;
        e.marriage = f.EntryMarriageDate;
        e.divorce = f.EntryDivorceDate;
        e.children = f.EntryChildCount;
        break;
      }
    }
    entries.push_back(e);
  }
  return entries;
}

// What the test expects of one index: the records it lists and, for each,
// the text its entry holds; and how two keys order.
struct Expected {
  std::map<uint16_t, std::string> texts;
  bool byDate = false;
  bool byNumber = false;
  std::string Entry::*field = &Entry::text;  // the entry's field that is sorted by
};

// The order of two entries as the search windows rely on it, written here
// on its own: std::string compares as unsigned bytes, a prefix first.
bool InOrder(const Expected& x, const Entry& a, const Entry& b) {
  if (x.byNumber) return a.key < b.key;
  const std::string& fa = a.*x.field;
  const std::string& fb = b.*x.field;
  const std::string ka = x.byDate ? store::DateSortKey(fa) : fa;
  const std::string kb = x.byDate ? store::DateSortKey(fb) : fb;
  return ka <= kb;
}

// Every expectation of the thirteen indexes, made from the data files
// record by record.
std::map<StoreFile, Expected> ExpectedIndexes(const Bytes& persons, const Bytes& families) {
  std::map<StoreFile, Expected> x;
  x[StoreFile::Pnum].byNumber = x[StoreFile::Fnum].byNumber = true;
  for (StoreFile f : {StoreFile::Bday, StoreFile::Deceased, StoreFile::BurCre, StoreFile::Marriage,
                      StoreFile::Divorced})
    x[f].byDate = true;
  x[StoreFile::Marriage].field = &Entry::marriage;
  x[StoreFile::Divorced].field = &Entry::divorce;
  std::map<uint16_t, std::string> surnames;
  for (size_t n = 1; (n + 1) * store::kPersonRecordSize <= persons.size(); ++n) {
    const store::PersonRecord p = store::UnpackPerson(
        std::span(persons).subspan(n * store::kPersonRecordSize, store::kPersonRecordSize));
    if (p.Deleted != 0) continue;
    const auto r = static_cast<uint16_t>(n);
    const std::string surname = text::UpperText(p.Surname);
    surnames[r] = surname;
    x[StoreFile::Pnum].texts[r] = "";
    x[StoreFile::Name].texts[r] = surname;
    if (p.Sex == "M") x[StoreFile::Males].texts[r] = surname;
    if (p.Sex == "F") x[StoreFile::Females].texts[r] = surname;
    x[StoreFile::FirstName].texts[r] = text::UpperText(p.FirstName);
    if (!p.BirthDate.empty()) x[StoreFile::Bday].texts[r] = p.BirthDate.substr(0, 9);
    if (!p.DeathDate.empty()) x[StoreFile::Deceased].texts[r] = p.DeathDate.substr(0, 9);
    if (!p.BurialDate.empty()) x[StoreFile::BurCre].texts[r] = p.BurialDate.substr(0, 9);
    if (!p.IdNumber.empty()) x[StoreFile::Id].texts[r] = p.IdNumber.substr(0, 10);
  }
  for (size_t n = 1; (n + 1) * store::kFamilyRecordSize <= families.size(); ++n) {
    const store::FamilyRecord f = store::UnpackFamily(
        std::span(families).subspan(n * store::kFamilyRecordSize, store::kFamilyRecordSize));
    if (f.Deleted != 0) continue;
    const auto r = static_cast<uint16_t>(n);
    const std::string name =
        (surnames[f.HusbandRecord] + " - " + surnames[f.WifeRecord]).substr(0, 37);
    x[StoreFile::Fnum].texts[r] = name;
    x[StoreFile::Fname].texts[r] = name;
    if (!f.MarriageDate.empty()) x[StoreFile::Marriage].texts[r] = f.MarriageDate.substr(0, 9);
    if (!f.DivorceDate.empty()) x[StoreFile::Divorced].texts[r] = f.DivorceDate.substr(0, 9);
  }
  return x;
}

// The problems of one index file against its expectation; empty = sound.
std::vector<std::string> Problems(StoreFile index, const Bytes& file, const Expected& x) {
  std::vector<std::string> problems;
  const std::string name(store::InfoOf(index).name);
  const size_t size = store::InfoOf(index).recordSize;
  if (file.size() % size != 0 || file.size() < size) problems.push_back(name + ": size");
  if (std::any_of(file.begin(), file.begin() + static_cast<long>(std::min(size, file.size())),
                  [](uint8_t b) { return b != 0; }))
    problems.push_back(name + ": entry 0 is not zero");
  const std::vector<Entry> entries = ReadEntries(index, file);
  std::map<uint16_t, int> seen;
  for (size_t k = 0; k < entries.size(); ++k) {
    const Entry& e = entries[k];
    const std::string at = name + " entry " + std::to_string(k + 1);
    if (++seen[e.record] > 1) problems.push_back(at + ": record listed twice");
    if (e.key != e.record) problems.push_back(at + ": EntryKey is not the record");
    const auto wanted = x.texts.find(e.record);
    if (wanted == x.texts.end())
      problems.push_back(at + ": record " + std::to_string(e.record) + " should not be listed");
    else if (e.*x.field != wanted->second)
      problems.push_back(at + ": holds \"" + e.text + "\", not \"" + wanted->second + "\"");
    if (k > 0 && !InOrder(x, entries[k - 1], e)) problems.push_back(at + ": out of order");
  }
  if (seen.size() != x.texts.size())
    problems.push_back(name + ": " + std::to_string(seen.size()) + " records listed, " +
                       std::to_string(x.texts.size()) + " expected");
  return problems;
}

class IndexBuildTest : public store_test::StoreDirTest {
 protected:
  // A generated database (in the test's directory) with every tenth person
  // and every seventh family marked deleted besides the generator's damage.
  void Generate(uint32_t persons) {
    tools::GeneratorOptions options;
    options.persons = persons;
    options.damage = true;
    options.noteShare = 0;
    options.supplementaryShare = 0;
    tools::GenerateDatabase(options, root_.string());
    MarkDeleted("PERSON.DAT", store::kPersonRecordSize, 10);
    MarkDeleted("FAMILY.DAT", store::kFamilyRecordSize, 7);
  }

  void MarkDeleted(const std::string& file, size_t size, size_t every) {
    Bytes bytes = ReadHostFile(file);
    for (size_t n = every; (n + 1) * size <= bytes.size(); n += every)
      bytes[n * size + size - 1] = 1;
    WriteHostFile(file, bytes);
  }

  store::IndexRebuild Rebuild() {
    store::OpenPersonFile();
    store::OpenFamilyFile();
    return store::RebuildIndexes();
  }

  std::map<StoreFile, Bytes> IndexFiles() const {
    std::map<StoreFile, Bytes> files;
    for (StoreFile index : store::kRebuiltIndexes)
      files[index] = ReadHostFile(std::string(store::InfoOf(index).name));
    return files;
  }
};

// Every index holds exactly the live records it should, with their keys, in
// order; checked for a small database and one with more persons than a scan
// reads at once.
TEST_F(IndexBuildTest, EveryIndexListsTheLiveRecordsInOrder) {
  for (uint32_t persons : {60u, 3000u}) {
    SCOPED_TRACE(persons);
    Generate(persons);
    const store::IndexRebuild rebuild = Rebuild();
    store::ResetStore();
    store::Store().settings.DataPath = "DATA\\";
    EXPECT_EQ(rebuild.persons, static_cast<int32_t>(persons));
    const auto expected = ExpectedIndexes(ReadHostFile("PERSON.DAT"), ReadHostFile("FAMILY.DAT"));
    const auto files = IndexFiles();
    for (size_t k = 0; k < store::kRebuiltIndexes.size(); ++k) {
      const StoreFile index = store::kRebuiltIndexes[k];
      const std::vector<std::string> problems =
          Problems(index, files.at(index), expected.at(index));
      EXPECT_TRUE(problems.empty())
          << problems.front() << " (and " << problems.size() - 1 << " more)";
      EXPECT_EQ(rebuild.entries[k], expected.at(index).texts.size()) << store::InfoOf(index).name;
    }
    // Deleted persons were there to be left out, and the large database
    // has entries in every index.
    EXPECT_LT(expected.at(StoreFile::Pnum).texts.size(), persons);
    if (persons > 1000) {
      for (StoreFile index : store::kRebuiltIndexes)
        EXPECT_FALSE(expected.at(index).texts.empty()) << store::InfoOf(index).name;
    }
  }
}

// Keys as the search windows compare them, on records made for the case.
TEST_F(IndexBuildTest, KeysOfHandMadeRecords) {
  const auto person = [](const std::string& surname, const std::string& first,
                         const std::string& sex, const std::string& birth, const std::string& id) {
    store::PersonRecord p;
    p.Surname = surname;
    p.FirstName = first;
    p.Sex = sex;
    p.BirthDate = birth;
    p.IdNumber = id;
    return store::Pack(p);
  };
  store::PersonRecord deleted;
  deleted.Surname = "Gone";
  deleted.BirthDate = "01Jan1800";
  deleted.Deleted = 1;
  const std::string high = std::string("\x80\x9A\xE1", 3) + "Z";  // code page 437 bytes
  WriteHostFile("PERSON.DAT",
                store_test::FileImage(store::PersonBytes{},
                                      person("smithe", "anna", "F", "05Mar1901", "ABCDEFGHIJKLMNO"),
                                      person("Smith", "Bob", "m", "Y", ""),
                                      person("Smith", "Carl", "M", "  Xxx1901", "7"),
                                      store::Pack(deleted), person(high, "\x01\x1F", "F", "", "")));
  store::FamilyRecord f;
  f.HusbandRecord = 3;
  f.WifeRecord = 1;
  f.MarriageDate = "12Jun19251926";
  f.ChildCount = 30;
  store::FamilyRecord noHusband;
  noHusband.WifeRecord = 5;
  noHusband.DivorceDate = "Y";
  store::FamilyRecord deletedSpouse;
  deletedSpouse.HusbandRecord = 4;
  deletedSpouse.WifeRecord = 60000;  // beyond the persons
  WriteHostFile("FAMILY.DAT",
                store_test::FileImage(store::FamilyBytes{}, store::Pack(f), store::Pack(noHusband),
                                      store::Pack(deletedSpouse)));
  Rebuild();
  const auto files = IndexFiles();
  const auto listed = [&](StoreFile index) {
    std::vector<std::string> out;
    for (const Entry& e : ReadEntries(index, files.at(index)))
      out.push_back(std::to_string(e.record) + ":" +
                    (index == StoreFile::Marriage   ? e.marriage
                     : index == StoreFile::Divorced ? e.divorce
                                                    : e.text));
    return out;
  };
  const std::string upperHigh = text::UpperText(high);
  struct Case {
    StoreFile index;
    std::vector<std::string> entries;
  };
  const std::vector<Case> cases = {
      {StoreFile::Name, {"2:SMITH", "3:SMITH", "1:SMITHE", "5:" + upperHigh}},
      {StoreFile::Males, {"3:SMITH"}},  // "m" is not "M"
      {StoreFile::Females, {"1:SMITHE", "5:" + upperHigh}},
      {StoreFile::FirstName, {"5:\x01\x1F", "1:ANNA", "2:BOB", "3:CARL"}},
      // "Y" has no year: it sorts first; a month that is none sorts before January.
      {StoreFile::Bday, {"2:Y", "3:  Xxx1901", "1:05Mar1901"}},
      {StoreFile::Id, {"3:7", "1:ABCDEFGHIJ"}},
      {StoreFile::Pnum, {"1:", "2:", "3:", "5:"}},
      {StoreFile::Fname, {"3: - ", "2: - " + upperHigh, "1:SMITH - SMITHE"}},
      {StoreFile::Marriage, {"1:12Jun1925"}},
      {StoreFile::Divorced, {"2:Y"}},
  };
  for (const Case& c : cases) EXPECT_EQ(listed(c.index), c.entries) << store::InfoOf(c.index).name;
  const std::vector<Entry> fnum = ReadEntries(StoreFile::Fnum, files.at(StoreFile::Fnum));
  ASSERT_EQ(fnum.size(), 3u);
  EXPECT_EQ(fnum[0].children, 30);
  EXPECT_EQ(fnum[0].marriage, "12Jun1925");
}

// A family name of two long surnames is cut to 37 characters; an index
// open in the store is open again afterwards, with the new count.
TEST_F(IndexBuildTest, FamilyNameIsCutTo37) {
  store::PersonRecord husband, wife;
  husband.Surname = std::string(18, 'h');
  wife.Surname = std::string(18, 'w');
  store::FamilyRecord f;
  f.HusbandRecord = 1;
  f.WifeRecord = 2;
  WriteHostFile("PERSON.DAT", store_test::FileImage(store::PersonBytes{}, store::Pack(husband),
                                                    store::Pack(wife)));
  WriteHostFile("FAMILY.DAT", store_test::FileImage(store::FamilyBytes{}, store::Pack(f)));
  store::OpenPersonFile();
  store::OpenStoreFile(StoreFile::Name);  // open while the files are replaced
  Rebuild();
  EXPECT_TRUE(store::IsStoreFileOpen(StoreFile::Name));
  EXPECT_EQ(store::Count(StoreFile::Name), 2);
  const std::vector<Entry> fname = ReadEntries(StoreFile::Fname, ReadHostFile("FNAME.NDX"));
  ASSERT_EQ(fname.size(), 1u);
  EXPECT_EQ(fname[0].text, std::string(18, 'H') + " - " + std::string(16, 'W'));
}

// A failure before every new file is written (a full disk on any of them)
// or at the first rename leaves the old index files as they were, and no
// new file behind.
TEST_F(IndexBuildTest, AFailureLeavesTheOldIndexFiles) {
  struct Case {
    const char* name;
    platform::FileCallKind kind;
    const char* file;  // the host file whose call fails
    int error;
    int dosError;
  };
  const std::vector<Case> cases = {
      {"disk full on the first file", platform::FileCallKind::Write, "PNUM.NDX", ENOSPC, 101},
      {"disk full on the last file", platform::FileCallKind::Write, "DIVORCED.NDX", ENOSPC, 101},
      {"the first rename fails", platform::FileCallKind::Rename, "PNUM.NDX", EIO, 0},
  };
  Generate(200);
  Rebuild();
  store::ResetStore();
  store::Store().settings.DataPath = "DATA\\";
  MarkDeleted("PERSON.DAT", store::kPersonRecordSize, 3);  // the next rebuild differs
  const auto before = IndexFiles();
  const auto namesBefore = test_support::HostNames(root_ / "DATA");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      platform::FileFaultScope fault([&](const platform::FileCall& call) {
        const bool match = call.kind == c.kind && call.hostPath.find(c.file) != std::string::npos;
        const bool newFile = call.hostPath.find(".ks") != std::string::npos;
        return match && (c.kind == platform::FileCallKind::Rename || newFile) ? c.error : 0;
      });
      try {
        Rebuild();
        ADD_FAILURE() << "the rebuild went through";
      } catch (const platform::DosError& error) {
        if (c.dosError != 0) {
          EXPECT_EQ(error.Number(), c.dosError);
        }
      }
    }
    store::ResetStore();
    store::Store().settings.DataPath = "DATA\\";
    EXPECT_EQ(IndexFiles(), before);
    EXPECT_EQ(test_support::HostNames(root_ / "DATA"), namesBefore);
  }
  // Without the fault the new set is written.
  Rebuild();
  EXPECT_NE(IndexFiles().at(StoreFile::Pnum), before.at(StoreFile::Pnum));
}

}  // namespace
