// Gramps (the Debian package, run headless) reads the standard export of a
// generated database of 2,000 persons with every supplementary record and
// note files without a single warning, and holds what the database holds:
// the numbers of persons, families, births, deaths, burials and
// cremations, marriages, divorces and census events, counted in Gramps' own
// GEDCOM export of what it imported, with the accented letters of names and
// places as they were. scripts/install-deps installs Gramps; without it the
// test fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "store/family_record.h"
#include "store/person_record.h"
#include "store/supplementary.h"
#include "tests/ksged/standard_file_fixture.h"
#include "tests/support/shell_command.h"
#include "text/cp437.h"

namespace {

namespace fs = std::filesystem;
using standard_test::Lines;
using test_support::ShellQuote;

constexpr std::string_view kNoErrors = "GEDCOM import report: No errors detected";

size_t CountPrefix(const Lines& lines, std::string_view prefix) {
  return static_cast<size_t>(std::count_if(
      lines.begin(), lines.end(), [prefix](const auto& l) { return l.starts_with(prefix); }));
}

size_t CountRecords(const Lines& lines, std::string_view tag) {
  const std::string end = "@ " + std::string(tag);
  return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&end](const auto& l) {
    return l.starts_with("0 @") && l.ends_with(end);
  }));
}

bool Contains(const Lines& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(),
                     [&text](const std::string& l) { return l.find(text) != std::string::npos; });
}

// What the database holds, counted from its files.
struct Counts {
  size_t persons = 0, families = 0, births = 0, deaths = 0, burials = 0, cremations = 0;
  size_t marriages = 0, divorces = 0, censuses = 0;
};

bool AnyPlace(const std::array<std::string, 4>& places) {
  return std::any_of(places.begin(), places.end(), [](const auto& p) { return !p.empty(); });
}

Counts DatabaseCounts(const fs::path& dir) {
  Counts c;
  const auto persons = test_support::ReadHostBytes(dir / "DATA/PERSON.DAT");
  for (size_t at = store::kPersonRecordSize; at + store::kPersonRecordSize <= persons.size();
       at += store::kPersonRecordSize) {
    const store::PersonRecord p =
        store::UnpackPerson(std::span(persons).subspan(at, store::kPersonRecordSize));
    if (p.Deleted != 0) continue;
    ++c.persons;
    c.births += !p.BirthDate.empty() || AnyPlace(p.BirthPlace);
    c.deaths += !p.DeathDate.empty() || AnyPlace(p.DeathPlace);
    const bool buried = !p.BurialDate.empty() || AnyPlace(p.BurialPlace);
    (p.BurialKind == "C" ? c.cremations : c.burials) += buried;
  }
  const auto families = test_support::ReadHostBytes(dir / "DATA/FAMILY.DAT");
  for (size_t at = store::kFamilyRecordSize; at + store::kFamilyRecordSize <= families.size();
       at += store::kFamilyRecordSize) {
    const store::FamilyRecord f =
        store::UnpackFamily(std::span(families).subspan(at, store::kFamilyRecordSize));
    if (f.Deleted != 0) continue;
    ++c.families;
    c.marriages +=
        f.MarriageDateCode != "U" && (!f.MarriageDate.empty() || AnyPlace(f.MarriagePlace));
    c.divorces += !f.DivorceDate.empty() && f.DivorceDateCode != "N" && f.DivorceDateCode != "S";
  }
  const auto census = test_support::ReadHostBytes(dir / "DATA/CENS.DAT");
  for (size_t at = store::CensusRecord::kSize; at + store::CensusRecord::kSize <= census.size();
       at += store::CensusRecord::kSize) {
    store::CensusRecord r;
    store::Unpack(std::span(census).subspan(at, store::CensusRecord::kSize), r);
    c.censuses += static_cast<size_t>(std::count_if(r.CensusYear.begin(), r.CensusYear.end(),
                                                    [](const auto& y) { return !y.empty(); }));
  }
  return c;
}

class GrampsImport : public standard_test::StandardFileTest {};

TEST_F(GrampsImport, ReadsTheStandardExportOf2000PersonsWithoutAWarning) {
  if (test_support::RunShell("command -v gramps >/dev/null 2>&1").code != 0)
    FAIL() << "Gramps is not installed (scripts/install-deps installs the Debian package gramps)";
  tools::GeneratorOptions options;
  options.persons = 2000;
  options.allFlags = true;
  options.noteShare = 0.2;
  const tools::GeneratedDatabase generated = Generate(options);
  ASSERT_GT(generated.personNoteFiles, 0u);
  ASSERT_GT(generated.familyNoteFiles, 0u);
  ExportStandard("STD.GED");

  // Gramps keeps its trees under its home directory: a fresh one of the test.
  const fs::path home = dir_->Path("gramps-home");
  fs::create_directories(home);
  const fs::path exported = dir_->Path("GRAMPS.GED");
  const std::string command =
      "HOME=" + ShellQuote(home.string()) + " GRAMPSHOME=" + ShellQuote(home.string()) +
      " gramps -C Standard -i " + ShellQuote((source_ / "STD.GED").string()) + " -e " +
      ShellQuote(exported.string()) + " </dev/null 2>&1";
  const test_support::ShellResult gramps = test_support::RunShell(command);
  ASSERT_EQ(gramps.code, 0) << gramps.output;
  EXPECT_NE(gramps.output.find(kNoErrors), std::string::npos) << gramps.output.substr(0, 4000);

  const Lines lines = ReadLines(exported);
  const Counts db = DatabaseCounts(source_);
  EXPECT_EQ(CountRecords(lines, "INDI"), db.persons);
  EXPECT_EQ(CountRecords(lines, "FAM"), db.families);
  EXPECT_EQ(CountPrefix(lines, "1 BIRT"), db.births);
  EXPECT_EQ(CountPrefix(lines, "1 DEAT"), db.deaths);
  EXPECT_EQ(CountPrefix(lines, "1 BURI"), db.burials);
  EXPECT_EQ(CountPrefix(lines, "1 CREM"), db.cremations);
  EXPECT_EQ(CountPrefix(lines, "1 MARR"), db.marriages);
  EXPECT_EQ(CountPrefix(lines, "1 DIV"), db.divorces);
  EXPECT_EQ(CountPrefix(lines, "1 CENS"), db.censuses);
  EXPECT_GT(db.divorces, 0u);
  EXPECT_GT(db.cremations, 0u);
  // Accented letters of names and places, as Gramps writes them in UTF-8.
  EXPECT_TRUE(Contains(lines, "1 NAME " + text::Cp437ToUtf8(standard_test::kAccentedFirstName) +
                                  " /" + text::Cp437ToUtf8(standard_test::kAccentedSurname) + "/"));
  EXPECT_TRUE(Contains(lines, "PLAC " + text::Cp437ToUtf8(standard_test::kAccentedTown)));
  EXPECT_TRUE(Contains(lines, "/M\xC3\xBCller/"));         // a generated surname
  EXPECT_TRUE(Contains(lines, "Fran\xC3\xA7ois family"));  // a source title
  // The note line of 300 accented letters, written in CONC lines.
  EXPECT_TRUE(Contains(lines, text::Cp437ToUtf8(standard_test::kLongAccentedLine.substr(0, 40))));
}

}  // namespace
