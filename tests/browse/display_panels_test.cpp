/*
 * Checks how names are composed and how the person and family panels look on screen. The name
 * tests call the composing functions on a record held in memory. The panel tests build a Database,
 * adjust its records, let Open write them to the data files, then read one record back and draw
 * it. They compare cells of the headless grid by column and row. Changes to the records must come
 * before Open, because the panels get the names of relatives from the store and not from the
 * Database.
 */
#include "browse/display_panels.h"

#include <gtest/gtest.h>

#include <string>

#include "browse/display_name.h"
#include "config/palette.h"
#include "store/flag_set.h"
#include "tests/browse/browse_fixture.h"
#include "tui/screen.h"

namespace browse_test {
namespace {

TEST(PersonDisplayNameTest, ComposesThePartsInTheRecordsOrder) {
  struct Case {
    const char* order;
    const char* first;
    const char* middle1;
    const char* middle2;
    const char* suffix;
    const char* title;
    std::string name;
    std::string withTitle;
  };
  // Digits 1 to 4 place the first name, Middle1, Middle2 and the surname; other characters add
  // nothing. A blank follows a part unless the fourth character of the order placed it: "14" puts
  // the surname second and ends in a blank, "19x4" puts it fourth and does not. An empty order
  // falls back to first name, middle name, surname. Middle2 is left out when Middle1 is empty, as
  // Paul is in the second case.
  const Case cases[] = {
      {"4123", "John", "", "", "", "", "Smith John ", "Smith John "},
      {"1234", "John", "", "Paul", "", "", "John Smith", "John Smith"},
      {"1234", "John", "Karl", "Paul", "", "", "John Karl Paul Smith", "John Karl Paul Smith"},
      {"", "John", "Karl", "", "", "", "John Karl Smith", "John Karl Smith"},
      {"1234", "John", "", "", "Jr", "Doc", "John Smith Jr", "John Smith Jr (Doc)"},
      {"14", "John", "Karl", "", "", "", "John Smith ", "John Smith "},
      {"19x4", "John", "Karl", "", "", "", "John Smith", "John Smith"},
  };
  for (const Case& c : cases) {
    store::PersonRecord p;
    p.NameOrder = c.order;
    p.FirstName = c.first;
    p.Middle1 = c.middle1;
    p.Middle2 = c.middle2;
    p.Surname = "Smith";
    p.Suffix = c.suffix;
    p.TitleOrNickname = c.title;
    EXPECT_EQ(browse::PersonDisplayName(p), c.name) << "order " << c.order;
    EXPECT_EQ(browse::PersonDisplayNameWithTitle(p), c.withTitle) << "order " << c.order;
  }
}

TEST(PersonDisplayNameTest, StopsAtNinetyCharacters) {
  store::PersonRecord p;
  p.NameOrder = "1234";
  p.FirstName = p.Middle1 = p.Middle2 = p.Surname = std::string(18, 'A');
  p.Suffix = "Jr";
  // Four parts of 18 make 72, the three blanks between them 75, and " Jr" 78, so nothing is cut
  // yet.
  EXPECT_EQ(browse::PersonDisplayName(p).size(), 78u);
  p.FirstName = std::string(40, 'B');  // longer than a stored field can be
  p.Surname = std::string(40, 'C');
  // Uncut, this name would have 40 + 18 + 18 + 40 characters, three blanks and " Jr", 122 in all.
  EXPECT_EQ(browse::PersonDisplayName(p).size(), 90u);
}

class PanelTest : public BrowseTest {};

TEST_F(PanelTest, PersonPanelShowsEveryFieldAtItsPlace) {
  Database db = Database::Of(3, 1);
  store::PersonRecord& p = db.Person(3);
  p.Sex = "M";
  p.IdNumber = "ID-77";
  p.Surname = "Smith";
  p.FirstName = "John";
  p.Middle1 = "Karl";
  p.Middle2 = "Otto";
  p.TitleOrNickname = "Doc";
  p.Suffix = "Jr";
  p.NameOrder = "4123";
  // Two years in a row are a double date, drawn as 1730/1731.
  p.BirthDate = "12Jan17301731";
  p.BirthDateCode = "A";
  p.BirthPlace = {"Town", "County", "State", "Land"};
  p.BirthPlaceCode = {"1", "2", "3", "4"};
  p.DeathDate = "05Mar1801";
  p.DeathDateCode = "B";
  p.DeathPlace[0] = "Deathville";
  p.BurialKind = "C";
  p.BurialDate = "07Mar1801";
  p.BurialPlace[3] = "Ash field";
  store::SetFlag(p.PersonFlags, store::kFlagNameChange, true);
  store::SetFlag(p.PersonFlags, store::kFlagAdopted, true);
  store::SetFlag(p.PersonFlags, store::kFlagNoteFile, true);
  // Sets ParentFamily, FatherRecord and MotherRecord of person 3, which the Fam#, Father and
  // Mother cells show.
  db.Marry(1, 1, 2, {3});
  Open(db);
  browse::DrawPersonPanel(store::ReadPerson(3));
  struct Expect {
    int column, row;
    std::string text;
  };
  // Only as many cells as the text has are compared, so whatever follows it on the row is not
  // checked. The four lines of a place take four rows: BirthPlace[0] is on row 8 and BirthPlace[3]
  // on row 11, with its code in column 78.
  const Expect expected[] = {
      {3, 4, "Person record #:"},
      {30, 4, "Fam#: 1"},
      {45, 4, "Sex: M"},
      {58, 4, "ID#: ID-77"},
      {3, 6, "NAME (later changed)"},
      {4, 7, "Last : Smith"},
      {33, 7, "Jr"},
      {4, 8, "First: John"},
      {34, 8, "4123"},
      {4, 9, "Mid 1: Karl"},
      {4, 10, "Mid 2: Otto"},
      {4, 11, "Title/Nickname: Doc"},
      {42, 6, "BIRTH"},
      {43, 7, "Date : 12-Jan-1730/1731"},
      {72, 7, "Code: A"},
      {43, 8, "Place: Town"},
      {50, 11, "Land"},
      {78, 11, "4"},
      {4, 14, "Date : 05-Mar-1801"},
      {33, 14, "Code: B"},
      {4, 15, "Place: Deathville"},
      {43, 14, "Buried/Cremated?: C (B/C)"},
      {43, 15, "Date : 07-Mar-1801"},
      {50, 19, "Ash field"},
      {3, 19, "Adopted"},
      {54, 21, "External notes exist."},
      {3, 20, "Father 1      P1 Fam"},
      {3, 21, "Mother 2      P2 Fam"},
  };
  for (const Expect& e : expected)
    EXPECT_EQ(At(e.column, e.row, e.text.size()), e.text) << "at " << e.column << "," << e.row;
  const config::PaletteState& pal = config::Palette();
  // The father's name starts in column 17: label and number take seven cells each from column 3.
  EXPECT_EQ(AttrAt(17, 20), tui::MakeAttr(pal.AccentB, pal.ValueBg));
  // The surname fills columns 11 to 15, so column 20 is blank but must keep the colours of the
  // box.
  EXPECT_EQ(AttrAt(20, 7), tui::MakeAttr(pal.ValueFg, pal.ValueBg)) << "an empty value box";
  // Column 36 holds the digit of "Fam#: 1", which starts in column 30.
  EXPECT_EQ(AttrAt(36, 4), tui::MakeAttr(pal.White, pal.Blue));
}

TEST_F(PanelTest, SpouseSummaryCountsMarriagesAndUnmarriedPartners) {
  struct Case {
    const char* what;
    std::vector<std::string> codes;  // one family per entry: its MarriageDateCode
    std::vector<std::string> dates;  // the entries' marriage dates
    std::string divorce;             // the last entry's divorce date
    std::string spouse, married, marker, unmarried;
  };
  // The spouse line and the marker describe the last entry only, while the two counts cover all
  // entries: a family with code U counts as an unmarried partner, the others as marriages. Blanks
  // at the end of an expected text check that nothing else stands in those cells.
  const Case cases[] = {
      {"one unmarried partner",
       {"U"},
       {""},
       "",
       "Spouse 2      P2 Fam ",
       "No known marriage.",
       "(not married)",
       "1 unmarried partner(s)"},
      {"two marriages, the last divorced",
       {"", ""},
       {"01Jan1900", "02Feb1910"},
       "03Mar1920",
       "Spouse 3      P3 Fam ",
       "Married 2 times.",
       "(Divorced)    ",
       "                      "},
      {"a marriage and an unmarried partner",
       {"", "U"},
       {"01Jan1900", ""},
       "",
       "Spouse 3      P3 Fam ",
       "Married 1 time.",
       "(not married)",
       "1 unmarried partner(s)"},
  };
  for (const Case& c : cases) {
    Database db = Database::Of(4, 2);
    for (size_t k = 0; k < c.codes.size(); ++k) {
      // Entry k goes into slot k of person 1 as family k + 1 with spouse k + 2, so with two codes
      // the last spouse is person 3. Marry does not set the date code, hence the next line.
      db.Marry(static_cast<int>(k + 1), 1, static_cast<int>(k + 2), {}, c.dates[k]);
      db.Family(static_cast<int>(k + 1)).MarriageDateCode = c.codes[k];
    }
    // The divorce date is set in the person's own spouse entry; the family record keeps none.
    db.Person(1).Spouses[c.codes.size() - 1].SpouseDivorceDate = c.divorce;
    Open(db);
    browse::DrawPersonPanel(store::ReadPerson(1));
    EXPECT_EQ(At(3, 22, c.spouse.size()), c.spouse) << c.what;
    EXPECT_EQ(At(54, 22, c.married.size() + 1), c.married + " ") << c.what;
    EXPECT_EQ(At(17, 23, c.marker.size()), c.marker) << c.what;
    EXPECT_EQ(At(54, 23, c.unmarried.size()), c.unmarried) << c.what;
  }
}

TEST_F(PanelTest, LastSpouseUnknownShowsOnlyTheMarker) {
  Database db = Database::Of(2, 1);
  db.Marry(1, 1, 0);
  db.Family(1).MarriageDateCode = "U";
  Open(db);
  browse::DrawPersonPanel(store::ReadPerson(1));
  // The 77 cells reach column 79, so neither a spouse nor a count of marriages may appear on this
  // row. On the next row the marker still stands in its usual column, 3 + 14 = 17.
  EXPECT_EQ(At(3, 22, 77), std::string(77, ' '));
  EXPECT_EQ(At(3, 23, 30), "              (not married)   ");
}

TEST_F(PanelTest, FamilyPanelShowsSpousesDatesAndChildSlots) {
  Database db = Database::Of(30, 1);
  db.Person(1).Suffix = "Jr";
  db.Person(1).TitleOrNickname = "Doc";
  db.Person(1).BirthDate = "01Feb1850";
  db.Person(2).DeathDate = "Y";
  db.Marry(1, 1, 2, {}, "10Oct1875");
  store::FamilyRecord& f = db.Family(1);
  f.MarriageDateCode = "A";
  f.DivorceDate = "Y";
  f.MarriagePlace[0] = "Chapel";
  f.FamilyHasNotes = 1;
  // The gaps between the children tell slot numbers from a running count: the second child must
  // appear as 17, not as 2. These slots are written without Marry, so ChildCount and the
  // children's links back to the family have to be set by hand as well.
  f.Children[0] = 3;
  f.Children[16] = 20;  // slot 17
  f.Children[23] = 30;  // slot 24
  f.ChildCount = 3;
  for (int child : {3, 20, 30}) {
    db.Person(child).ParentFamily = 1;
    db.Person(child).FatherRecord = 1;
    db.Person(child).MotherRecord = 2;
  }
  db.Person(20).FirstName = "Seventeenthchild";
  db.Person(1).Spouses[1] = {0, 1, "", ""};  // a second entry makes him "+"
  db.Person(1).SpouseCount = 2;
  Open(db);
  store::FamilyRecord family;
  store::ReadRecord(store::StoreFile::Family, 1, family);
  browse::DrawFamilyPanel(family);
  struct Expect {
    int column, row;
    std::string text;
  };
  // The 24 slots stand in three columns of eight rows: slot 9 heads the second, slot 17 the third,
  // and slot 24 is on row 14 + 7 = 21. Free slots show their number too. A first name is cut to 15
  // characters and a date of Y reads Yes. The husband's two spouse entries give him the plus sign;
  // the wife has one entry and gets a blank.
  const Expect expected[] = {
      {3, 4, "Family record number :"},
      {56, 5, "Born:"},
      {3, 6, "Husb1      P1 Fam Jr (Doc)"},
      {55, 6, "+01-Feb-1850"},
      {3, 7, "Wife2      P2 Fam"},
      {55, 7, " "},
      {68, 7, "Yes"},
      {3, 9, "Married? : 10-Oct-1875"},
      {32, 9, "Code: A"},
      {41, 9, "Marriage: Chapel"},
      {3, 10, "Divorced?: Yes"},
      {3, 13, "CHILDREN :  3"},
      {4, 14, "1 3     P3"},
      {55, 14, "17 20    Seventeenthchil "},
      {55, 21, "24 30    P30"},
      {29, 14, " 9"},
      {29, 15, "10"},
      {53, 22, "Notes are on disk."},
  };
  for (const Expect& e : expected)
    EXPECT_EQ(At(e.column, e.row, e.text.size()), e.text) << "at " << e.column << "," << e.row;
}

TEST_F(PanelTest, LinksToMissingRecordsShowNoPerson) {
  Database db = Database::Of(2, 1);
  db.Person(1).FatherRecord = 900;
  // A SpouseCount of 9 and the ChildCount of 200 below exceed the 7 and 24 slots, so a loop
  // bounded by the count alone would run past the array.
  db.Person(1).SpouseCount = 9;
  for (auto& entry : db.Person(1).Spouses) entry = {800, 700, "", ""};
  db.Family(1).HusbandRecord = 901;
  db.Family(1).Children = {};
  db.Family(1).Children[0] = 999;
  db.Family(1).ChildCount = 200;
  Open(db);
  browse::DrawPersonPanel(store::ReadPerson(1));
  // A missing father keeps his number beside a blank name, and so does the missing child in slot
  // 1. A missing husband or last spouse shows no number either.
  EXPECT_EQ(At(3, 20, 16), "Father 900      ");
  EXPECT_EQ(At(3, 22, 20), std::string(20, ' '));
  store::FamilyRecord family;
  store::ReadRecord(store::StoreFile::Family, 1, family);
  browse::DrawFamilyPanel(family);
  EXPECT_EQ(At(3, 6, 14), "Husb          ");
  EXPECT_EQ(At(4, 14, 12), "1 999       ");
}

}  // namespace
}  // namespace browse_test
