// The FAM record: members, marriage, divorce, place codes and family notes.
#include <functional>

#include "export_test_fixture.h"

namespace gedcom_test {
namespace {

// The tests store a family record with Put, export it by number with ExportFamily and compare the
// complete list of lines, so an extra or misplaced line fails as surely as a wrong one. The export
// options are shared state: cases change them through Options(), and the table test resets them
// before each case. The note tests also write a note file under NOTES before they export.
class GedcomFamilyTest : public GedcomDirTest {};

struct FamCase {
  std::string name;
  // Runs after the options are reset and the record has number 3, but before Put, so it can change
  // the options as well as the record.
  std::function<void(GedcomFamilyTest&, store::FamilyRecord&)> setup;
  Lines expected;  // the whole FAM record
};

TEST_F(GedcomFamilyTest, FamilyRecordRules) {
  const std::vector<FamCase> cases = {
      {"husband only, children in slots 1 and 3, did not marry",
       [](GedcomFamilyTest&, store::FamilyRecord& f) {
         f.HusbandRecord = 12;
         f.Children[0] = 20;
         f.Children[2] = 21;
         // The count of 1 disagrees with the two filled slots on purpose: both CHIL lines are
         // expected, so the slots decide and not the count.
         f.ChildCount = 1;
         f.MarriageDateCode = "U";
       },
       {"0 @F3@ FAM", "1 HUSB @I12@", "1 CHIL @I20@", "1 CHIL @I21@",
        "1 COMM This couple did not marry.", "1 DIV N"}},
      {"both spouses, marriage date and place with codes, links beyond the files",
       [](GedcomFamilyTest&, store::FamilyRecord& f) {
         f.HusbandRecord = 1;
         f.WifeRecord = 65535;
         f.Children[23] = 40000;
         f.MarriageDate = "05JUN1920";
         f.MarriageDateCode = "A";
         // An empty part in the middle keeps its comma and a trailing one is dropped. The comma
         // inside "Essex, MA" becomes "_", since a comma separates the parts: "Salem,,Essex_ MA".
         f.MarriagePlace = {"Salem", "", "Essex, MA", ""};
         // Codes are written in four columns with a blank for an empty one, so C, two empty codes
         // and K give "C  K".
         f.MarriagePlaceCode = {"C", "", "", "K"};
       },
       {"0 @F3@ FAM", "1 HUSB @I1@", "1 WIFE @I65535@", "1 CHIL @I40000@", "1 MARR",
        "2 DATE ABT  5 JUN 1920", "2 DATA KINSTEAD DATE CODE: A", "2 PLAC Salem,,Essex_ MA",
        "3 DATA KINSTEAD PLACE CODES: C  K", "1 DIV N"}},
      {"marriage place without a date, empty place codes",
       [](GedcomFamilyTest&, store::FamilyRecord& f) {
         f.MarriagePlace = {"", "Boston", "", ""};
       },
       {"0 @F3@ FAM", "1 MARR", "2 PLAC ,Boston", "3 DATA KINSTEAD PLACE CODES:     ", "1 DIV N"}},
      {"married without a date, divorced without a date",
       [](GedcomFamilyTest&, store::FamilyRecord& f) {
         f.MarriageDate = "Y";
         f.DivorceDate = "Y";
         f.DivorceDateCode = "N";
       },
       {"0 @F3@ FAM", "1 MARR", "1 DIV Y"}},
      {"divorce date with its code; no unique data",
       [](GedcomFamilyTest& t, store::FamilyRecord& f) {
         t.Options().ExportUniqueData = false;
         f.MarriagePlace = {"Paris", "", "", ""};
         // The leading zero of the day becomes a blank, hence two blanks after DATE. Code S adds
         // no qualifier and appears only in the unique data.
         f.DivorceDate = "05MAR1950";
         f.DivorceDateCode = "S";
       },
       {"0 @F3@ FAM", "1 MARR", "2 PLAC Paris", "1 DIV Y", "2 DATE  5 MAR 1950"}},
      {"divorce date with unique data",
       [](GedcomFamilyTest&, store::FamilyRecord& f) {
         f.DivorceDate = "05MAR1950";
         f.DivorceDateCode = "S";
       },
       {"0 @F3@ FAM", "1 DIV Y", "2 DATE  5 MAR 1950", "2 DATA KINSTEAD DATE CODE: S"}},
      {"foreign characters in marriage places, when asked",
       [](GedcomFamilyTest& t, store::FamilyRecord& f) {
         t.Options().ReplaceForeignChars = true;
         t.Options().ExportUniqueData = false;
         f.MarriagePlace = {"K\x94ln", "", "", "\x9A"};
       },
       {"0 @F3@ FAM", "1 MARR", "2 PLAC Koln,,,U", "1 DIV N"}},
  };
  for (const FamCase& c : cases) {
    SCOPED_TRACE(c.name);
    ksged::ResetExportOptions();
    store::FamilyRecord f;
    f.RecordNumber = 3;
    c.setup(*this, f);
    Put(f);
    EXPECT_EQ(ExportFamily(3), c.expected);
  }
}

TEST_F(GedcomFamilyTest, FamilyNoteFile) {
  store::FamilyRecord f;
  f.RecordNumber = 250;
  f.FamilyHasNotes = 1;
  Put(f);
  // A line longer than a GEDCOM line goes on in a CONC line.
  WriteHostFile("NOTES/F2/F250.NOT", "first\r\n\r\n  third " + std::string(250, 'w') + "\r\n");
  // With "2 CONT " (7) and "  third " (8), 240 of the 250 letters fill the line to 255 characters;
  // the other 10 follow in CONC.
  EXPECT_EQ(ExportFamily(250),
            (Lines{"0 @F250@ FAM", "1 DIV N", "1 NOTE first", "2 CONT ",
                   "2 CONT   third " + std::string(240, 'w'), "2 CONC " + std::string(10, 'w')}));
  WriteHostFile("NOTES/F2/F250.NOT", "first\r\n\r\n  third\r\n");
  Options().StripBlankLines = true;
  EXPECT_EQ(ExportFamily(250),
            (Lines{"0 @F250@ FAM", "1 DIV N", "1 NOTE first", "2 CONT   third"}));
  Options().ExportExternalNotes = false;
  EXPECT_EQ(ExportFamily(250), (Lines{"0 @F250@ FAM", "1 DIV N"}));
}

TEST_F(GedcomFamilyTest, MissingFamilyNoteFileChangesNothing) {
  store::FamilyRecord f;
  f.RecordNumber = 7;
  f.FamilyHasNotes = 1;
  Put(f);
  const std::string before = ReadHostFile("DATA/FAMILY.DAT");
  EXPECT_EQ(ExportFamily(7), (Lines{"0 @F7@ FAM", "1 DIV N"}));
  // A missing family note file leaves FAMILY.DAT as it was, unlike a missing person note file,
  // whose flag is cleared in PERSON.DAT.
  EXPECT_EQ(ReadHostFile("DATA/FAMILY.DAT"), before);
  EXPECT_TRUE(fs::is_directory(Path("NOTES/F0")));
}

}  // namespace
}  // namespace gedcom_test
