// A GEDCOM file of about 2,000 persons in the style of another program's
// UTF-8 export (note records, source citations at levels 2 to 4, alternate
// names and second births, calendar escapes, ranges and phrases, deaths
// without a date, census dates, children listed by two families,
// identifiers beginning with INDI and FAM), generated with what every
// record must become, is imported into an empty database: everything the
// database can hold is there.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ksged/import_state.h"
#include "store/flag_set.h"
#include "tests/ksged/import_test_fixture.h"
#include "tests/support/link_check.h"

namespace import_test {
namespace {

constexpr int kFounderFamilies = 200;
// The three constants depend on each other: 400 founders and 4 children for each of 2 * 200
// families make 400 + 1600 = 2000. With more persons PlanFamilies would index past the last
// family.
constexpr int kPersons = 2000;
constexpr int kChildrenPerFamily = 4;

// One text in two encodings: utf8 goes into the import file, cp437 is what the database must hold.
struct Text {
  std::string utf8;
  std::string cp437;
};
// Code page 437 has no L with a stroke, so the fifth name is expected with a plain L.
const std::array<Text, 6> kGivenNames = {{{"J\xC3\xB6hn", "J\x94hn"},
                                          {"M\xC3\xA1ria", "M\xA0ria"},
                                          {"Zo\xC3\xAB", "Zo\x89"},
                                          {"Ren\xC3\xA9", "Ren\x82"},
                                          {"\xC5\x81ukasz", "Lukasz"},
                                          {"Anna", "Anna"}}};
// The literals of the third surname are split because a hex escape takes in all hex digits that
// follow, and the letter a is one.
const std::array<Text, 4> kSurnames = {{{"M\xC3\xBCller", "M\x81ller"},
                                        {"Smith", "Smith"},
                                        {"Garc\xC3\xAD"
                                         "a",
                                         "Garc\xA1"
                                         "a"},
                                        {"Nowak", "Nowak"}}};
// The stored form is the part before the first comma, since the tests compare place field 0 alone.
const std::array<Text, 3> kPlaces = {{{"Z\xC3\xBCrich, Z\xC3\xBCrich, Schweiz", "Z\x81rich"},
                                      {"Leeds, Yorkshire, England", "Leeds"},
                                      {"Krak\xC3\xB3w, Polska", "Krak\xA2w"}}};

// A date as the other program writes it, and what the field stores.
struct DateForm {
  std::string value;
  std::string date;
  // A stands for an approximate date, B for before, F for after; an exact date has no code.
  std::string code;
};
// Ten forms take turns by the last digit of k, and the year moves with k. For k = 13 the line is
// BET 1713 AND 1723, stored as the year 1713 with code A.
DateForm DateOf(int k) {
  const std::string y = std::to_string(1700 + k % 200);
  const std::string z = std::to_string(1710 + k % 200);
  switch (k % 10) {
    case 0:
      return {"12 MAR " + y, "12Mar" + y, ""};
    case 1:
      return {"ABT " + y, "     " + y, "A"};
    // Of a range or period only the first year is kept, and the code A marks it as inexact.
    case 2:
      return {"@#DJULIAN@ 24 APR " + y, "24Apr" + y, ""};
    case 3:
      return {"BET " + y + " AND " + z, "     " + y, "A"};
    case 4:
      return {"FROM " + y + " TO " + z, "     " + y, "A"};
    case 5:
      return {"EST " + y, "     " + y, "A"};
    // The phrase in parentheses is dropped, and a day of one digit gets a blank in front to fill
    // two places.
    case 6:
      return {"INT 5 MAY " + y + " (from the register)", " 5May" + y, "A"};
    case 7:
      return {"BEF 3 JUN " + y, " 3Jun" + y, "B"};
    case 8:
      return {"AFT " + y, "     " + y, "F"};
    // A phrase without a date stores nothing, so such an event is not counted as a birth, death or
    // marriage in Expected().
    default:
      return {"(in the year of the great flood)", "", ""};
  }
}

// Filled in by WritePerson next to the lines it writes, in the form the database stores: code page
// 437, field dates and joined notes.
struct ExpectedPerson {
  std::string given, surname, sex;
  std::string birth, birthCode, birthPlace;
  std::string death, deathCode;
  std::string burial;
  std::vector<std::string> censusYears;
  std::string noteFile;  // the person's note file, "" when none
  std::string source;    // SourceText, "" when none
};

// The two child lists differ only where a step child is listed: it is in listed of both families
// but in children of the first.
struct ExpectedFamily {
  uint16_t husband = 0, wife = 0;
  std::vector<uint16_t> listed;    // CHIL lines, in file order
  std::vector<uint16_t> children;  // those the family keeps
  std::string marriage, marriageCode, marriagePlace;
};

struct ForeignFile {
  std::string text;
  std::vector<ExpectedPerson> persons;  // index = record number - 1
  std::vector<ExpectedFamily> families;
};

// Each word takes five characters with its blank, so 51 words are 255 characters and 60 are 300.
// The blank at the end counts too.
std::string Words(int n) {
  std::string text;
  for (int k = 0; k < n; ++k) text += "word ";
  return text;
}

class FileWriter {
 public:
  void Line(const std::string& line) { text_ += line + "\r\n"; }
  std::string& Text() { return text_; }

 private:
  std::string text_;
};

// Families 1 to 200 are couples of the founders (persons 1 to 400); their
// children are persons 401 to 1200, four each, who marry in pairs into
// families 201 to 400, whose children are persons 1201 to 2000. Every 50th
// child is listed by the next family as well (a step family): it belongs to
// the first family that lists it.
void PlanFamilies(ForeignFile& file) {
  const int families = 2 * kFounderFamilies;
  file.families.resize(families);
  for (int f = 1; f <= kFounderFamilies; ++f) {
    // Family f joins persons 2f - 1 and 2f: family 1 has 1 and 2, family 200 has 399 and 400.
    file.families[f - 1].husband = static_cast<uint16_t>(2 * f - 1);
    file.families[f - 1].wife = static_cast<uint16_t>(2 * f);
  }
  for (int f = kFounderFamilies + 1; f <= families; ++f) {
    // Family 201 joins persons 401 and 403, family 202 joins 405 and 407. The persons between them
    // stay without a family of their own.
    const int first = 2 * kFounderFamilies + 4 * (f - kFounderFamilies - 1) + 1;
    file.families[f - 1].husband = static_cast<uint16_t>(first);
    file.families[f - 1].wife = static_cast<uint16_t>(first + 2);
  }
  for (int child = 2 * kFounderFamilies + 1; child <= kPersons; ++child) {
    // Four children in a row share a family: 401 to 404 give family 1, 405 gives family 2, and
    // 2000 gives family 400.
    const int f = (child - 2 * kFounderFamilies - 1) / kChildrenPerFamily + 1;
    file.families[f - 1].listed.push_back(static_cast<uint16_t>(child));
    file.families[f - 1].children.push_back(static_cast<uint16_t>(child));
  }
  // This runs after the loop above, so the step child comes last among the CHIL lines of its
  // second family.
  for (int child = 2 * kFounderFamilies + 1; child <= kPersons; child += 50) {
    const int f = (child - 2 * kFounderFamilies - 1) / kChildrenPerFamily + 1;
    // The index f is the family after f, because the vector starts at 0. Child 451 belongs to
    // family 13 and is listed again by family 14.
    if (f < families) file.families[f].listed.push_back(static_cast<uint16_t>(child));
  }
}

// The submitter has a NAME line as a person does, and the header has a DATE. Neither may turn into
// a person or an event, or the counts would not agree.
void WriteHeader(FileWriter& out) {
  for (const char* line :
       {"0 HEAD", "1 SOUR Gramps", "2 VERS 5.1.6", "2 NAME Gramps", "1 DATE 21 DEC 2026",
        "2 TIME 10:00:00", "1 SUBM @SUBM@", "1 FILE /home/ann/tree.ged",
        "1 COPR Copyright (c) 2026", "1 GEDC", "2 VERS 5.5.1", "2 FORM LINEAGE-LINKED",
        "1 CHAR UTF-8", "1 LANG English", "0 @SUBM@ SUBM", "1 NAME Ann Archivist",
        "1 ADDR 1 Main St", "2 CONT Leeds"})
    out.Line(line);
}

void WritePerson(FileWriter& out, int p, const std::vector<int>& parentFamilies,
                 const std::vector<int>& spouseFamilies, ExpectedPerson& e) {
  // The remainders by 6, 4 and 3 vary names and places from person to person, and the same p
  // always gives the same choice, which WriteNoteRecord needs.
  const Text& given = kGivenNames[static_cast<size_t>(p % 6)];
  const Text& surname = kSurnames[static_cast<size_t>(p % 4)];
  const Text& place = kPlaces[static_cast<size_t>(p % 3)];
  e.given = given.cp437;
  e.surname = surname.cp437;
  e.sex = p % 2 == 1 ? "M" : "F";
  out.Line("0 @INDI" + std::to_string(p) + "@ INDI");
  out.Line("1 NAME " + given.utf8 + " /" + surname.utf8 + "/");
  // The name parts repeat the NAME line and must not change what it gave.
  out.Line("2 GIVN " + given.utf8);
  out.Line("2 SURN " + surname.utf8);
  if (p % 5 == 0) {
    out.Line("1 NAME Alias /Other/");  // an alternate name: not the person's
    out.Line("2 TYPE aka");
  }
  out.Line("1 SEX " + e.sex);
  const DateForm birth = DateOf(p);
  out.Line("1 BIRT");
  out.Line("2 DATE " + birth.value);
  out.Line("2 PLAC " + place.utf8);
  // The source records come after the families in the file, so this identifier points forward to a
  // record not yet read. Person 10 cites @S1@.
  out.Line("2 SOUR @S" + std::to_string(p % 10 + 1) + "@");
  out.Line("3 PAGE p. " + std::to_string(p));
  out.Line("3 DATA");
  // This date belongs to the citation. If the level were ignored it would replace the birth date
  // written above.
  out.Line("4 DATE 1 JAN 1999");
  e.birth = birth.date;
  e.birthCode = birth.code;
  e.birthPlace = place.cp437;
  // The text is the title of the source record followed by the event that cites it.
  e.source = "Register " + std::to_string(p % 10 + 1) + " (BIRTH)";
  if (p % 11 == 0) {
    out.Line("1 BIRT");  // a second birth: an alternative, not the person's
    out.Line("2 DATE 1 JAN 1600");
    out.Line("2 PLAC Nowhere");
  }
  // A third of the persons have a bare DEAT Y, a third a dated death, and the rest no DEAT line,
  // so their death stays empty.
  if (p % 3 == 0) {
    out.Line("1 DEAT Y");
    e.death = "Y";
  } else if (p % 3 == 1) {
    // The shift by 3 gives the death another form than the birth: person 7 is born BEF 3 JUN 1707
    // and dies 12 MAR 1710. Person 16 gets the phrase without a date, so no death is expected
    // although there is a DEAT line.
    const DateForm death = DateOf(p + 3);
    out.Line("1 DEAT");
    out.Line("2 DATE " + death.value);
    // This second citation is left out of e.source, which holds the text for the birth.
    out.Line("2 SOUR @S1@");
    out.Line("3 DATE 2 FEB 2002");
    e.death = death.date;
    e.deathCode = death.code;
  }
  if (p % 4 == 0) {
    out.Line("1 BURI");
    // The calendar escape is dropped and the day is padded: person 4 is expected with a blank and
    // 7Oct1754.
    out.Line("2 DATE @#DJULIAN@ 7 OCT " + std::to_string(1750 + p % 100));
    e.burial = " 7Oct" + std::to_string(1750 + p % 100);
  }
  if (p % 5 == 0) {
    out.Line("1 CENS");
    out.Line("2 DATE 1 JUN 1880");
    out.Line("2 PLAC " + place.utf8);
    e.censusYears.push_back("1880");
  }
  // Every 10th person is also a 5th one and so has both censuses; the years are expected in file
  // order, and of ABT 1891 the year alone.
  if (p % 10 == 0) {
    out.Line("1 CENS");
    out.Line("2 DATE ABT 1891");
    e.censusYears.push_back("1891");
  }
  // A step child has two FAMC lines here, of which the import may follow just the first family
  // that lists it.
  for (int f : parentFamilies) {
    out.Line("1 FAMC @FAM" + std::to_string(f) + "@");
    out.Line("2 PEDI birth");
  }
  for (int f : spouseFamilies) out.Line("1 FAMS @FAM" + std::to_string(f) + "@");
  // The note itself is a record near the end of the file. MakeForeignFile writes one for the same
  // multiples of 7, and the two must stay in step.
  if (p % 7 == 0) {
    out.Line("1 NOTE @N" + std::to_string(p) + "@");
    e.noteFile =
        "Note of person " + std::to_string(p) + " named " + given.cp437 + "\r\nSecond line\r\n";
    // The line of 300 characters is expected as two lines, 255 characters and the remaining 45,
    // broken between words with the blanks kept.
    if (p % 14 == 0) e.noteFile += Words(51) + "\r\n" + Words(9) + "\r\n";
  }
  // The date of the last change stands at level 2 like an event date and must not reach any event
  // of the person.
  out.Line("1 CHAN");
  out.Line("2 DATE 3 MAR 2020");
  out.Line("3 TIME 10:11:12");
}

// The note of person p: its first line split inside a word by CONC, and for
// every 14th person a line of 300 characters joined from two CONC lines.
void WriteNoteRecord(FileWriter& out, int p) {
  const Text& given = kGivenNames[static_cast<size_t>(p % 6)];
  const std::string first = "Note of person " + std::to_string(p) + " named " + given.utf8;
  // The cut after nine characters leaves "Note of p" here and "erson" on the CONC line, so the
  // parts must be joined without a blank. The cut lies before the name and splits no UTF-8
  // character.
  out.Line("0 @N" + std::to_string(p) + "@ NOTE " + first.substr(0, 9));
  out.Line("1 CONC " + first.substr(9));
  out.Line("1 CONT Second line");
  if (p % 14 == 0) {
    // Two times 30 words make 300 characters. The first part ends in a blank, and losing it at the
    // line end would run two words together.
    out.Line("1 CONT " + Words(30));
    out.Line("1 CONC " + Words(30));
  }
  out.Line("1 CHAN");
  out.Line("2 DATE 3 MAR 2020");
}

void WriteFamily(FileWriter& out, int f, ExpectedFamily& e) {
  out.Line("0 @FAM" + std::to_string(f) + "@ FAM");
  out.Line("1 HUSB @INDI" + std::to_string(e.husband) + "@");
  out.Line("1 WIFE @INDI" + std::to_string(e.wife) + "@");
  for (uint16_t child : e.listed) {
    out.Line("1 CHIL @INDI" + std::to_string(child) + "@");
    out.Line("2 _FREL Birth");
  }
  // The early return leaves code and place empty, as the file gives neither for these families.
  if (f % 5 == 0) {
    out.Line("1 MARR Y");
    e.marriage = "Y";
    return;
  }
  // The shift by 1 keeps the phrase form in use for some families: family 8 gets DateOf(9), so it
  // has a place but no marriage date and is not counted as a marriage.
  const DateForm date = DateOf(f + 1);
  const Text& place = kPlaces[static_cast<size_t>(f % 3)];
  out.Line("1 MARR");
  out.Line("2 DATE " + date.value);
  out.Line("2 PLAC " + place.utf8);
  out.Line("2 SOUR @S2@");
  out.Line("3 DATA");
  // As with the birth, this date belongs to the citation and not to the marriage.
  out.Line("4 DATE 9 SEP 1999");
  e.marriage = date.date;
  e.marriageCode = date.code;
  e.marriagePlace = place.cp437;
}

ForeignFile MakeForeignFile() {
  ForeignFile file;
  // The families are planned before anything is written, because the person records come first in
  // the file and already name their families.
  PlanFamilies(file);
  std::map<int, std::vector<int>> parentFamilies, spouseFamilies;
  for (int f = 1; f <= static_cast<int>(file.families.size()); ++f) {
    const ExpectedFamily& e = file.families[static_cast<size_t>(f - 1)];
    spouseFamilies[e.husband].push_back(f);
    spouseFamilies[e.wife].push_back(f);
    // Built from listed, not children, so that a step child names both families just as both
    // families name it.
    for (uint16_t child : e.listed) parentFamilies[child].push_back(f);
  }
  FileWriter out;
  WriteHeader(out);
  file.persons.resize(kPersons);
  for (int p = 1; p <= kPersons; ++p)
    WritePerson(out, p, parentFamilies[p], spouseFamilies[p],
                file.persons[static_cast<size_t>(p - 1)]);
  for (int f = 1; f <= static_cast<int>(file.families.size()); ++f)
    WriteFamily(out, f, file.families[static_cast<size_t>(f - 1)]);
  for (int s = 1; s <= 10; ++s) {
    out.Line("0 @S" + std::to_string(s) + "@ SOUR");
    out.Line("1 TITL Register " + std::to_string(s));
    out.Line("1 AUTH Parish clerk");
  }
  // WriteNoteRecord and WritePerson test p % 14 separately for the long line; a change to one
  // needs the same change in the other.
  for (int p = 7; p <= kPersons; p += 7) WriteNoteRecord(out, p);
  out.Line("0 TRLR");
  // The three bytes are the UTF-8 byte order mark, which the import has to skip before the first
  // HEAD line.
  file.text = "\xEF\xBB\xBF" + out.Text();
  return file;
}

// What the file has and what the database holds, counted the same way.
struct Counts {
  int persons = 0, families = 0, spouseLinks = 0, childLinks = 0, births = 0, deaths = 0,
      burials = 0, marriages = 0, censusYears = 0, noteTexts = 0, sources = 0;
  // The comparison covers every member, so a test has to fill in or zero the counts it does not
  // check itself.
  bool operator==(const Counts&) const = default;
};
// googletest prints both sides through this operator when the comparison fails.
std::ostream& operator<<(std::ostream& out, const Counts& c) {
  return out << "persons " << c.persons << ", families " << c.families << ", spouse links "
             << c.spouseLinks << ", child links " << c.childLinks << ", births " << c.births
             << ", deaths " << c.deaths << ", burials " << c.burials << ", marriages "
             << c.marriages << ", census years " << c.censusYears << ", note texts " << c.noteTexts
             << ", sources " << c.sources;
}

class ForeignFileTest : public ImportTest {
 protected:
  // The base class sets up the database first. The file is then built and imported anew for each
  // test, and file_ keeps the expectations.
  void SetUp() override {
    ImportTest::SetUp();
    file_ = MakeForeignFile();
    ImportText(file_.text);
  }

  Counts Expected() const {
    Counts c;
    c.persons = static_cast<int>(file_.persons.size());
    c.families = static_cast<int>(file_.families.size());
    for (const ExpectedPerson& p : file_.persons) {
      // The comparison adds 1 or 0, so only filled fields are counted.
      c.births += !p.birth.empty();
      c.deaths += !p.death.empty();
      c.burials += !p.burial.empty();
      c.censusYears += static_cast<int>(p.censusYears.size());
      c.noteTexts += !p.noteFile.empty();
      c.sources += !p.source.empty();
    }
    for (const ExpectedFamily& f : file_.families) {
      c.spouseLinks += (f.husband != 0) + (f.wife != 0);
      // Counts the children a family keeps; a step child therefore counts once, at its first
      // family.
      c.childLinks += static_cast<int>(f.children.size());
      c.marriages += !f.marriage.empty();
    }
    return c;
  }

  std::string NoteFile(size_t n) const {
    // Notes lie in folders of a hundred persons: person 1234 has NOTES/P12/P1234.NOT.
    const std::string path =
        "NOTES/P" + std::to_string(n / 100) + "/P" + std::to_string(n) + ".NOT";
    return fs::exists(Path(path)) ? ReadText(path) : "";
  }

  // The records of a supplementary file by their owners.
  template <class R>
  std::map<uint16_t, R> ByOwner(const std::string& file) const {
    std::map<uint16_t, R> records;
    // Data records start at 1, so record 0 is passed over.
    for (size_t n = 1; n < RecordsIn(file, R::kSize); ++n) {
      const R r = SupplementaryOnDisk<R>(file, n);
      // An owner's first record stays and later ones for the same owner are ignored, so the tests
      // compare the first source or census record.
      records.try_emplace(r.OwnerRecord, r);
    }
    return records;
  }

  ForeignFile file_;
};

TEST_F(ForeignFileTest, EveryPersonHasWhatTheFileGivesForIt) {
  Counts stored;
  stored.persons = ksged::Import().PersonsImported;
  int mismatches = 0;
  const auto censuses = ByOwner<store::CensusRecord>("CENS.DAT");
  const auto sources = ByOwner<store::SourceRecord>("SOURCE.DAT");
  for (size_t n = 1; n <= file_.persons.size(); ++n) {
    const ExpectedPerson& e = file_.persons[n - 1];
    const store::PersonRecord p = PersonOnDisk(n);
    std::vector<std::string> years;
    // Years are taken only when the flag of the person and a record of that owner are both there,
    // so a lost flag shows up as a mismatch.
    if (store::TestFlag(p.PersonFlags, store::kFlagCensus) && censuses.contains(p.RecordNumber))
      for (const std::string& year : censuses.at(p.RecordNumber).CensusYear)
        if (!year.empty()) years.push_back(year);
    const std::string note =
        store::TestFlag(p.PersonFlags, store::kFlagNoteFile) ? NoteFile(n) : "";
    const std::string source =
        store::TestFlag(p.PersonFlags, store::kFlagSource) && sources.contains(p.RecordNumber)
            ? sources.at(p.RecordNumber).SourceText
            : "";
    const bool same = p.FirstName == e.given && p.Surname == e.surname && p.Sex == e.sex &&
                      p.BirthDate == e.birth && p.BirthDateCode == e.birthCode &&
                      p.BirthPlace[0] == e.birthPlace && p.DeathDate == e.death &&
                      p.DeathDateCode == e.deathCode && p.BurialDate == e.burial &&
                      years == e.censusYears && note == e.noteFile && source == e.source;
    // The count goes up for every mismatch, but just the first five are printed, which keeps the
    // output readable when a whole field goes wrong.
    if (!same && ++mismatches <= 5) {
      ADD_FAILURE() << "person " << n << ": " << p.FirstName << " " << p.Surname << " born ["
                    << p.BirthDate << "|" << p.BirthDateCode << "|" << p.BirthPlace[0] << "] died ["
                    << p.DeathDate << "|" << p.DeathDateCode << "] buried [" << p.BurialDate
                    << "] census " << years.size() << " source [" << source << "] note of "
                    << note.size() << " characters; expected " << e.given << " " << e.surname
                    << " born [" << e.birth << "|" << e.birthCode << "|" << e.birthPlace
                    << "] died [" << e.death << "|" << e.deathCode << "] buried [" << e.burial
                    << "] census " << e.censusYears.size() << " source [" << e.source
                    << "] note of " << e.noteFile.size() << " characters";
    }
    stored.births += !p.BirthDate.empty();
    stored.deaths += !p.DeathDate.empty();
    stored.burials += !p.BurialDate.empty();
    stored.censusYears += static_cast<int>(years.size());
    // A note counts only when its text is exactly right, so a damaged one lowers the total as
    // well.
    stored.noteTexts += note == e.noteFile && !note.empty();
    stored.sources += !source.empty();
  }
  EXPECT_EQ(mismatches, 0);
  Counts expected = Expected();
  // Families and links are the next test's.
  expected.families = expected.spouseLinks = expected.childLinks = expected.marriages = 0;
  EXPECT_EQ(stored, expected);
  // Person 5 is the first with a second NAME line.
  EXPECT_FALSE(store::TestFlag(PersonOnDisk(5).PersonFlags, store::kFlagNameChange))
      << "an alternate name is no change of name";
}

// Every family keeps its spouses, its marriage and the children it is the
// first to list; every link exists on both sides.
TEST_F(ForeignFileTest, EveryFamilyHasItsSpousesMarriageAndChildrenLinkedOnBothSides) {
  Counts stored;
  stored.families = ksged::Import().FamiliesImported;
  int mismatches = 0;
  for (size_t n = 1; n <= file_.families.size(); ++n) {
    const ExpectedFamily& e = file_.families[n - 1];
    const store::FamilyRecord f = FamilyOnDisk(n);
    std::vector<uint16_t> children;
    // Slots of refused children hold 0. Family 14 lists child 451 after its own four, and without
    // this test the 0 would count as a child.
    for (uint16_t child : f.Children)
      if (child != 0) children.push_back(child);
    const bool same = f.HusbandRecord == e.husband && f.WifeRecord == e.wife &&
                      children == e.children && f.MarriageDate == e.marriage &&
                      f.MarriageDateCode == e.marriageCode && f.MarriagePlace[0] == e.marriagePlace;
    if (!same && ++mismatches <= 5) {
      ADD_FAILURE() << "family " << n << ": husband " << f.HusbandRecord << " wife " << f.WifeRecord
                    << " children " << children.size() << " married [" << f.MarriageDate << "|"
                    << f.MarriageDateCode << "|" << f.MarriagePlace[0] << "]; expected husband "
                    << e.husband << " wife " << e.wife << " children " << e.children.size()
                    << " married [" << e.marriage << "|" << e.marriageCode << "|" << e.marriagePlace
                    << "]";
    }
    stored.spouseLinks += (f.HusbandRecord != 0) + (f.WifeRecord != 0);
    stored.childLinks += static_cast<int>(children.size());
    stored.marriages += !f.MarriageDate.empty();
  }
  EXPECT_EQ(mismatches, 0);
  Counts expected = Expected();
  Counts storedFamilies = stored;
  // Persons are not counted in this test, so the expected number is copied to keep that member out
  // of the comparison.
  storedFamilies.persons = expected.persons;
  expected.births = expected.deaths = expected.burials = expected.censusYears = expected.noteTexts =
      expected.sources = 0;
  EXPECT_EQ(storedFamilies, expected);
  // The comparisons above read the family records alone; this one goes over the links in the data
  // files and expects no problem to be listed.
  EXPECT_EQ(test_support::JoinProblems(test_support::LinkProblems(Path("DATA"))), "");
}

}  // namespace
}  // namespace import_test
