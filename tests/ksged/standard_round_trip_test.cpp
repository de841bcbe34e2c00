// The standard export of a generated database, imported by KSGED into an
// empty database, gives back every person and family: names, sex, birth,
// death, burial and marriage with their dates and places, the divorce, and
// every link. What does not come back, and why:
// - the place codes: letters of the product's main program, for which
//   GEDCOM 5.5.1 has no place; the import gives every place line the
//   configuration's default code;
// - the name order (NameOrder): how the product shows a name, with no place
//   in GEDCOM's NAME, whose parts have their own tags; the import gives
//   "1234", the order of every generated person;
// - the form of a stored date beyond what a date says: "01Oct1662" comes
//   back as " 1Oct1662" (the day as GEDCOM writes it, the month as the
//   import writes it), so dates are compared by their 5.5.1 form, which
//   holds day, month, year, double year and the codes "A", "B" and "F"
//   (other date code letters have no place either);
// - a given name holding a blank ("Mary Ann"): the NAME line gives the given
//   names as words, and the import puts them into the first name and the
//   middle names one by one (no generated name holds one).
// Of the supplementary records, the import reads back the two events of the
// database's kinds, the census entries, the address lines and phone, the
// social security number, the source, occupation, education and religion,
// and the immigration's dates and places. It reads the rest as it reads any
// other program's file, and so does not give back:
// - the name change: the import takes a person's first NAME only;
// - the mail-to name (a note of the residence), the issue place, residence
//   and note of the social security number (a note of the SSN), the
//   political party, hobbies, military service, memberships and
//   achievements (EVEN lines with a TYPE): the import reads none of these;
// - the passenger list: an IMMI event, read into the immigration record
//   when the person has no immigration of its own (its arrival date, port
//   and note), not into LIST.DAT;
// - the internal notes: without the dialect's marker they come back as
//   note file lines, as any other program's notes do;
// - the address list switches (no place in GEDCOM, see the README).
// Person 1 carries accented letters in its names and birth place: they come
// back as the same code page 437 letters.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gedcom/date.h"
#include "ksged/import_run.h"
#include "store/family_record.h"
#include "store/person_record.h"
#include "store/supplementary.h"
#include "tests/ksged/standard_file_fixture.h"
#include "tests/support/link_check.h"
#include "tools/database_generator.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

template <class Record, class Unpack>
std::vector<Record> ReadRecords(const fs::path& path, size_t size, Unpack unpack) {
  const std::vector<uint8_t> bytes = ReadAll(path);
  std::vector<Record> records;
  for (size_t at = 0; at + size <= bytes.size(); at += size)
    records.push_back(unpack(std::span(bytes).subspan(at, size)));
  return records;
}

std::string Date(const std::string& date, const std::string& code) {
  return date.size() == 1 ? date : gedcom::FormatStandardDate(date, code);
}

using Fields = std::vector<std::pair<std::string, std::string>>;
using Kind = store::SupplementaryKind;

// Per owner, the first record of a supplementary file.
template <class Record>
std::map<uint16_t, Record> RecordsByOwner(const fs::path& dir, Kind kind) {
  const fs::path path = dir / "DATA" / std::string(store::FileNameOf(kind));
  std::map<uint16_t, Record> byOwner;
  for (const Record& r : ReadRecords<Record>(path, Record::kSize, [](std::span<const uint8_t> b) {
         Record record;
         store::Unpack(b, record);
         return record;
       }))
    if (r.RecordNumber != 0) byOwner.emplace(r.OwnerRecord, r);
  return byOwner;
}

void AddPlaces(Fields& f, const std::string& name, const std::array<std::string, 4>& places) {
  for (size_t k = 0; k < places.size(); ++k)
    f.emplace_back(name + "[" + std::to_string(k + 1) + "]", places[k]);
}

// What the round trip keeps of a person.
Fields PersonFields(const store::PersonRecord& p) {
  Fields f = {{"Surname", p.Surname},
              {"FirstName", p.FirstName},
              {"Middle1", p.Middle1},
              {"Middle2", p.Middle2},
              {"Suffix", p.Suffix},
              {"TitleOrNickname", p.TitleOrNickname},
              {"Sex", p.Sex},
              {"IdNumber", p.IdNumber},
              {"BirthDate", Date(p.BirthDate, p.BirthDateCode)},
              {"DeathDate", Date(p.DeathDate, p.DeathDateCode)},
              {"BurialKind", p.BurialKind},
              {"BurialDate", Date(p.BurialDate, p.BurialDateCode)},
              {"FatherRecord", std::to_string(p.FatherRecord)},
              {"MotherRecord", std::to_string(p.MotherRecord)},
              {"ParentFamily", std::to_string(p.ParentFamily)},
              {"SpouseCount", std::to_string(p.SpouseCount)}};
  AddPlaces(f, "BirthPlace", p.BirthPlace);
  AddPlaces(f, "DeathPlace", p.DeathPlace);
  AddPlaces(f, "BurialPlace", p.BurialPlace);
  for (size_t k = 0; k < p.Spouses.size(); ++k) {
    const std::string slot = "Spouses[" + std::to_string(k + 1) + "].";
    f.emplace_back(slot + "SpouseFamily", std::to_string(p.Spouses[k].SpouseFamily));
    f.emplace_back(slot + "SpouseRecord", std::to_string(p.Spouses[k].SpouseRecord));
  }
  return f;
}

Fields FamilyFields(const store::FamilyRecord& r) {
  Fields f = {{"HusbandRecord", std::to_string(r.HusbandRecord)},
              {"WifeRecord", std::to_string(r.WifeRecord)},
              {"MarriageDate", Date(r.MarriageDate, r.MarriageDateCode)},
              {"DivorceDate", Date(r.DivorceDate, r.DivorceDateCode)},
              {"ChildCount", std::to_string(r.ChildCount)}};
  AddPlaces(f, "MarriagePlace", r.MarriagePlace);
  for (size_t k = 0; k < r.Children.size(); ++k)
    f.emplace_back("Children[" + std::to_string(k + 1) + "]", std::to_string(r.Children[k]));
  return f;
}

void ExpectSame(const std::string& what, const Fields& expected, const Fields& actual) {
  ASSERT_EQ(expected.size(), actual.size()) << what;
  for (size_t k = 0; k < expected.size(); ++k)
    EXPECT_EQ(expected[k].second, actual[k].second) << what << ", " << expected[k].first;
}

// The supplementary records of each person, as far as the import reads them.
template <class Record, class FieldsOf>
void ExpectSameRecords(const fs::path& source, const fs::path& target, Kind kind, FieldsOf fields) {
  const auto before = RecordsByOwner<Record>(source, kind);
  const auto after = RecordsByOwner<Record>(target, kind);
  ASSERT_GT(before.size(), 20u) << store::FileNameOf(kind);
  for (const auto& [owner, record] : before) {
    const auto back = after.find(owner);
    ASSERT_NE(back, after.end()) << store::FileNameOf(kind) << " of person " << owner;
    ExpectSame(std::string(store::FileNameOf(kind)) + " of person " + std::to_string(owner),
               fields(record), fields(back->second));
  }
}

void ExpectSupplementaryBack(const fs::path& source, const fs::path& target) {
  const auto event = [](const store::EventRecord& e) {
    Fields f = {{"EventDate", Date(e.EventDate, e.EventDateCode)}, {"EventNote", e.EventNote}};
    AddPlaces(f, "EventPlace", e.EventPlace);
    return f;
  };
  ExpectSameRecords<store::EventRecord>(source, target, Kind::Event1, event);
  ExpectSameRecords<store::EventRecord>(source, target, Kind::Event2, event);
  ExpectSameRecords<store::CensusRecord>(source, target, Kind::Census, [](const auto& c) {
    Fields f;
    for (int k = 0; k < store::CensusRecord::kEntries; ++k)
      f.insert(f.end(), {{"CensusYear", c.CensusYear[k]}, {"CensusPlace", c.CensusPlace[k]}});
    return f;
  });
  ExpectSameRecords<store::AddressRecord>(source, target, Kind::Address, [](const auto& a) {
    return Fields{{"AddressLine[1]", a.AddressLine[0]},
                  {"AddressLine[2]", a.AddressLine[1]},
                  {"AddressLine[3]", a.AddressLine[2]},
                  {"Phone", a.Phone}};
  });
  ExpectSameRecords<store::SsnRecord>(source, target, Kind::Ssn, [](const auto& r) {
    return Fields{{"SsNumber", r.SsNumber}};
  });
  ExpectSameRecords<store::SourceRecord>(source, target, Kind::Source, [](const auto& r) {
    return Fields{{"SourceText", r.SourceText}};
  });
  ExpectSameRecords<store::MiscRecord>(source, target, Kind::Misc, [](const auto& m) {
    return Fields{
        {"Occupation", m.Occupation}, {"Education", m.Education}, {"Religion", m.Religion}};
  });
  ExpectSameRecords<store::ImmigrationRecord>(source, target, Kind::Immigration, [](const auto& m) {
    return Fields{{"ImmigrationDate", Date(m.ImmigrationDate, m.ImmigrationDateCode)},
                  {"ImmigratedTo", m.ImmigratedTo},
                  {"EmigratedFrom", m.EmigratedFrom},
                  {"NaturalizationDate", Date(m.NaturalizationDate, m.NaturalizationDateCode)}};
  });
}

class StandardRoundTrip : public standard_test::StandardFileTest {};

TEST_F(StandardRoundTrip, EveryPersonAndFamilyComesBackWithItsEventsAndLinks) {
  tools::GeneratorOptions options;
  options.persons = 300;
  options.seed = 5;
  options.supplementaryShare = 0.6;
  options.noteShare = 0.3;
  const tools::GeneratedDatabase generated = Generate(options);
  ExportStandard("STD.GED");
  const fs::path target = dir_->Path("target");
  tools::GeneratorOptions empty;
  empty.persons = 0;
  tools::GenerateDatabase(empty, target.string());
  fs::copy_file(source_ / "STD.GED", target / "STD.GED");
  Enter(target);
  std::ostringstream out, err;
  ASSERT_EQ(ksged::ImportCommand(std::vector<std::string>{"STD.GED", "--suffixes", "n"}, out, err),
            0)
      << err.str();
  const std::vector<std::string> problems = test_support::LinkProblems(target / "DATA");
  EXPECT_TRUE(problems.empty()) << test_support::JoinProblems(problems);

  const auto persons = [](const fs::path& dir) {
    return ReadRecords<store::PersonRecord>(dir / "DATA/PERSON.DAT", store::kPersonRecordSize,
                                            store::UnpackPerson);
  };
  const auto families = [](const fs::path& dir) {
    return ReadRecords<store::FamilyRecord>(dir / "DATA/FAMILY.DAT", store::kFamilyRecordSize,
                                            store::UnpackFamily);
  };
  const auto sourcePersons = persons(source_), targetPersons = persons(target);
  const auto sourceFamilies = families(source_), targetFamilies = families(target);
  // An empty database takes the records in the file's order: the same numbers.
  ASSERT_EQ(targetPersons.size(), generated.persons + 1);
  ASSERT_EQ(targetFamilies.size(), generated.families + 1);
  for (size_t n = 1; n < sourcePersons.size(); ++n)
    ExpectSame("person " + std::to_string(n), PersonFields(sourcePersons[n]),
               PersonFields(targetPersons[n]));
  for (size_t n = 1; n < sourceFamilies.size(); ++n)
    ExpectSame("family " + std::to_string(n), FamilyFields(sourceFamilies[n]),
               FamilyFields(targetFamilies[n]));
  EXPECT_EQ(targetPersons[1].Surname, standard_test::kAccentedSurname);
  EXPECT_EQ(targetPersons[1].BirthPlace[0], standard_test::kAccentedTown);
  // The test covers what it names: cremations and burials, divorces, dates
  // with a code.
  const auto count = [&](auto test) {
    return std::count_if(sourcePersons.begin() + 1, sourcePersons.end(), test);
  };
  EXPECT_GT(count([](const store::PersonRecord& p) { return p.BurialKind == "C"; }), 0);
  EXPECT_GT(count([](const store::PersonRecord& p) { return p.BurialKind == "B"; }), 0);
  EXPECT_GT(count([](const store::PersonRecord& p) { return p.BirthDateCode == "A"; }), 0);
  EXPECT_TRUE(std::any_of(sourceFamilies.begin() + 1, sourceFamilies.end(),
                          [](const store::FamilyRecord& f) { return !f.DivorceDate.empty(); }));
  ExpectSupplementaryBack(source_, target);
}

}  // namespace
