// The standard GEDCOM 5.5.1 export of records built in the test: where each
// stored field goes, the family events by their codes, and links that name
// only exported records, on both sides.
#include "ksged/standard_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ksged/export_header.h"
#include "ksged/standard_individual.h"
#include "tests/ksged/export_test_fixture.h"
#include "text/cp437.h"

namespace {

using gedcom_test::Lines;
using store::SupplementaryKind;

// Each test stores its records with Put and AddSupplementary, exports a selection (person numbers,
// then family numbers) and compares lines of the file read back. ExportStandard does the run from
// creating OUT.GED to reading it, and RecordOf cuts one record out of the result, so a test can
// compare a record without regard to what surrounds it.
class StandardExportTest : public gedcom_test::GedcomDirTest {
 protected:
  Lines ExportStandard(const ksged::ExportSelection& selection) {
    // The counts in GedcomExport() then cover this run alone, which the link test relies on when
    // it checks them.
    ksged::ResetExportCounters();
    ksged::CreateExportFile("OUT.GED", gedcom::LineCharset::Utf8);
    ksged::WriteStandardGedcom(selection);
    ksged::WriteTrailer();
    return gedcom_test::SplitCrLf(ReadHostFile("OUT.GED"));
  }
  // The lines of the record whose first line is `first`, up to the next record.
  static Lines RecordOf(const Lines& file, const std::string& first) {
    auto at = std::find(file.begin(), file.end(), first);
    // A record that is not in the file gives an empty list; the check that there is no second
    // source record uses this.
    if (at == file.end()) return {};
    // The search starts one line further on, because the record's own first line also begins with
    // level 0. The trailer ends the last record in the same way.
    auto end = std::find_if(at + 1, file.end(), [](const std::string& l) { return l[0] == '0'; });
    return Lines(at, end);
  }
  static std::string Utf8(std::string_view cp437) { return text::Cp437ToUtf8(cp437); }
  // A husband or wife of 0 means none. The record is only built here; the test stores it with Put.
  static store::FamilyRecord Family(uint16_t n, uint16_t husband = 0, uint16_t wife = 0) {
    store::FamilyRecord f;
    f.RecordNumber = n;
    f.HusbandRecord = husband;
    f.WifeRecord = wife;
    return f;
  }
};

TEST_F(StandardExportTest, PersonFieldsGoToTheirStandardTags) {
  // ENGA has no standard tag for an individual, so this event must come out as EVEN with the
  // configured name as its TYPE.
  config::Configuration().Settings.Event2Name = "Engagement";
  config::Configuration().Settings.Event2Tag = "ENGA";
  store::PersonRecord husband = NewPerson(2);
  // Byte 81 hex is u with diaeresis in code page 437; the expected lines pass through Utf8 because
  // the export is written in that character set.
  husband.Surname = "M\x81ller";
  husband.Sex = "M";
  husband.Spouses[0].SpouseFamily = 1;
  husband.Spouses[0].SpouseRecord = 1;
  Put(husband);
  store::PersonRecord p = NewPerson(1);
  p.FirstName = "Mary Ann";
  p.Middle2 = "Jo";
  // Slashes enclose the surname in a NAME line, so the one inside it becomes a blank there, while
  // SURN keeps it.
  p.Surname = "Smith/Jones";
  p.Suffix = "Jr";
  p.TitleOrNickname = "Dr";
  // GEDCOM doubles an "@" in a text, hence A@@1 in the REFN line.
  p.IdNumber = "A@1";
  p.Sex = "F";
  p.BirthDate = "05Jan1900";
  p.BirthDateCode = "A";
  p.BirthPlace = {"Boston", "", "MA", ""};
  // "Y" stands for an event known to have happened without a date, and gives DEAT Y with no DATE
  // line.
  p.DeathDate = "Y";
  p.BurialKind = "C";
  p.BurialPlace = {"Oak Hill", "", "", ""};
  // The flag shows in two places: as ADOP Y and as PEDI adopted below the FAMC link.
  store::SetFlag(p.PersonFlags, store::kFlagAdopted, true);
  p.ParentFamily = 2;
  p.Spouses[0].SpouseFamily = 1;
  p.Spouses[0].SpouseRecord = 2;
  store::SetFlag(p.PersonFlags, store::kFlagNoteFile, true);
  Put(p);
  Put(Family(1, 2, 1));
  store::FamilyRecord parents = Family(2);
  parents.Children[0] = 1;
  Put(parents);
  store::EventRecord baptism;
  // Day, month, year and a second year for a double-dated event: 1730 and 1731 become 1730/31.
  baptism.EventDate = "12Jan17301731";
  baptism.EventPlace = {"St. Mary's", "Boston", "", ""};
  AddSupplementary(SupplementaryKind::Event1, 1, baptism);
  store::EventRecord engagement;
  // The two blanks hold the place of an unknown day, so only month and year are written.
  engagement.EventDate = "  Mar1921";
  engagement.EventNote = "At home";
  AddSupplementary(SupplementaryKind::Event2, 1, engagement);
  store::NameChangeRecord change;
  change.ChangeDate = "01Jun1922";
  change.NewFirstName = "Mary";
  change.NewSurname = "M\x81ller";
  AddSupplementary(SupplementaryKind::NameChange, 1, change);
  store::SourceRecord source;
  source.SourceText = "Family bible";
  AddSupplementary(SupplementaryKind::Source, 1, source);
  // The same text is stored for both persons, and must give one SOUR record, not two.
  AddSupplementary(SupplementaryKind::Source, 2, source);
  store::NotesRecord notes;
  // The empty line between two texts is kept as a bare CONT, the empty one at the end is dropped.
  notes.NoteLine = {"First", "", "Third", ""};
  AddSupplementary(SupplementaryKind::Notes, 1, notes);
  // "1 NOTE " takes 7 characters, so 248 letters fill a line of 255 and the other 52 follow in
  // CONC. The blank lines at the end of the file give no CONT.
  WriteHostFile("NOTES/P0/P1.NOT", std::string(300, 'n') + "\r\n\r\n");

  const Lines file = ExportStandard({{1, 2}, {1, 2}});
  const Lines expected = {
      "0 @I1@ INDI",
      "1 NAME Mary Ann Jo /Smith Jones/ Jr",
      "2 TYPE birth",
      "2 GIVN Mary Ann Jo",
      "2 SURN Smith/Jones",
      "2 NSFX Jr",
      Utf8("1 NAME Mary /M\x81ller/"),
      "2 TYPE married",
      "2 GIVN Mary",
      Utf8("2 SURN M\x81ller"),
      "2 NOTE Legal change of name, 1 JUN 1922",
      "1 TITL Dr",
      "1 SEX F",
      "1 REFN A@@1",
      "1 BIRT",
      "2 DATE ABT 5 JAN 1900",
      "2 PLAC Boston, , MA",
      "1 BAPM",
      "2 DATE 12 JAN 1730/31",
      "2 PLAC St. Mary's, Boston",
      "1 EVEN",
      "2 TYPE Engagement",
      "2 DATE MAR 1921",
      "2 NOTE At home",
      "1 DEAT Y",
      "1 CREM",
      "2 PLAC Oak Hill",
      "1 ADOP Y",
      "1 SOUR @S1@",
      "1 NOTE First",
      "2 CONT",
      "2 CONT Third",
      "1 NOTE " + std::string(248, 'n'),
      "2 CONC " + std::string(52, 'n'),
      "1 FAMC @F2@",
      "2 PEDI adopted",
      "1 FAMS @F1@",
  };
  // The whole record is compared, so a line too many or in another order fails as well.
  EXPECT_EQ(RecordOf(file, "0 @I1@ INDI"), expected);
  // Both persons cite the one source record.
  EXPECT_EQ(RecordOf(file, "0 @I2@ INDI").back(), "1 FAMS @F1@");
  EXPECT_EQ(RecordOf(file, "0 @S1@ SOUR"), (Lines{"0 @S1@ SOUR", "1 TITL Family bible"}));
  EXPECT_TRUE(RecordOf(file, "0 @S2@ SOUR").empty());
  EXPECT_EQ(RecordOf(file, "0 @SUBM1@ SUBM").size(), 2u);
  EXPECT_EQ(file.back(), "0 TRLR");
}

TEST_F(StandardExportTest, EventTagsOfTheDatabaseKinds) {
  // An empty second value means that there is no standard tag for an individual. The lower-case
  // "chr" shows that case does not matter.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"BAPT", "BAPM"}, {"chr", "CHR"}, {"BARM", "BARM"}, {"BAPL", "BAPL"},
      {"ENGA", ""},     {"XYZ", ""},    {"", ""},
  };
  for (const auto& [tag, standard] : cases)
    EXPECT_EQ(ksged::StandardIndividualEventTag(tag), standard) << tag;
}

TEST_F(StandardExportTest, FamilyEventsFollowTheMarriageAndDivorceCodes) {
  struct Case {
    std::string marriageDate, marriageCode, divorceDate, divorceCode;
    Lines events;  // the lines after HUSB and WIFE
  };
  // MARR has no "Y" even for the date "Y", since the PLAC line below it already states the event;
  // DIV with nothing below it needs the "Y". Code U replaces MARR by a note and an EVEN, N turns
  // DIV into ANUL, and S into an EVEN of type Separated.
  const std::vector<Case> cases = {
      {"10Jun1920", "", "", "", {"1 MARR", "2 DATE 10 JUN 1920", "2 PLAC Leeds"}},
      {"Y", "", "Y", "", {"1 MARR", "2 PLAC Leeds", "1 DIV Y"}},
      {"10Jun1920",
       "B",
       "  Mar1930",
       "A",
       {"1 MARR", "2 DATE BEF 10 JUN 1920", "2 PLAC Leeds", "1 DIV", "2 DATE ABT MAR 1930"}},
      {"",
       "U",
       "",
       "",
       {"1 NOTE This couple did not marry.", "1 EVEN", "2 TYPE Unmarried couple", "2 PLAC Leeds"}},
      {"10Jun1920",
       "",
       "     1921",
       "N",
       {"1 MARR", "2 DATE 10 JUN 1920", "2 PLAC Leeds", "1 ANUL", "2 DATE 1921"}},
      {"10Jun1920",
       "",
       "Y",
       "S",
       {"1 MARR", "2 DATE 10 JUN 1920", "2 PLAC Leeds", "1 EVEN", "2 TYPE Separated"}},
  };
  Put(NewPerson(1));
  Put(NewPerson(2));
  for (const Case& c : cases) {
    store::FamilyRecord f = Family(1, 1, 2);
    f.MarriageDate = c.marriageDate;
    f.MarriageDateCode = c.marriageCode;
    f.MarriagePlace = {"Leeds", "", "", ""};
    f.DivorceDate = c.divorceDate;
    f.DivorceDateCode = c.divorceCode;
    // Family 1 is overwritten for each case, and exported anew.
    Put(f);
    Lines expected = {"0 @F1@ FAM", "1 HUSB @I1@", "1 WIFE @I2@"};
    expected.insert(expected.end(), c.events.begin(), c.events.end());
    EXPECT_EQ(RecordOf(ExportStandard({{1, 2}, {1}}), "0 @F1@ FAM"), expected)
        << c.marriageCode << c.divorceCode;
  }
}

// Person 3 is not exported, person 4 is named by family 1 as a child but
// names no parent family, person 1 names family 2, which is not exported,
// and family 1 does not name person 5, who names it as its parents. The
// selection names person 4 and family 1 twice: each is written once.
TEST_F(StandardExportTest, LinksNameOnlyExportedRecordsOnBothSides) {
  store::PersonRecord husband = NewPerson(1);
  // The family left out of the selection stands in the first slot, so the export must pass over it
  // and still find family 1 in the second.
  husband.Spouses[0].SpouseFamily = 2;
  husband.Spouses[1].SpouseFamily = 1;
  Put(husband);
  store::PersonRecord wife = NewPerson(2);
  wife.Spouses[0].SpouseFamily = 1;
  Put(wife);
  Put(NewPerson(3));
  Put(NewPerson(4));
  store::PersonRecord stray = NewPerson(5);
  stray.ParentFamily = 1;
  Put(stray);
  store::FamilyRecord f = Family(1, 1, 2);
  f.Children[0] = 3;
  // Slot 1 stays unset, so a child after a gap must still be found.
  f.Children[2] = 4;
  Put(f);
  Put(Family(2, 1));
  const Lines file = ExportStandard({{1, 2, 4, 5, 4}, {1, 1}});
  EXPECT_EQ(std::count(file.begin(), file.end(), "0 @I4@ INDI"), 1);
  EXPECT_EQ(std::count(file.begin(), file.end(), "0 @F1@ FAM"), 1);
  EXPECT_EQ(RecordOf(file, "0 @F1@ FAM"),
            (Lines{"0 @F1@ FAM", "1 HUSB @I1@", "1 WIFE @I2@", "1 CHIL @I4@"}));
  EXPECT_EQ(RecordOf(file, "0 @I1@ INDI").back(), "1 FAMS @F1@");
  EXPECT_EQ(RecordOf(file, "0 @I4@ INDI").back(), "1 FAMC @F1@");
  // "FAM" matches both FAMC and FAMS, so person 5 may have no family link of either kind.
  for (const std::string& line : RecordOf(file, "0 @I5@ INDI"))
    EXPECT_EQ(line.find("FAM"), std::string::npos) << line;
  for (const std::string& line : file) {
    EXPECT_EQ(line.find("@I3@"), std::string::npos) << line;
    EXPECT_EQ(line.find("@F2@"), std::string::npos) << line;
  }
  // Five person entries with number 4 twice make four records, and the repeated family counts
  // once.
  EXPECT_EQ(ksged::GedcomExport().PersonsExported, 4);
  EXPECT_EQ(ksged::GedcomExport().FamiliesExported, 1);
}

}  // namespace
