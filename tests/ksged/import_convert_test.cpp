#include "ksged/import_convert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ksged::DateDialect;

TEST(ImportDates, DateLinesGiveStoredDatesAndCodes) {
  struct Case {
    std::string line;
    std::string date;
    std::string code;
    DateDialect dialect = {};
  };
  const std::vector<Case> cases = {
      {"2 DATE 12 MAR 1850", "12Mar1850", ""},
      {"2 DATE 5 MAR 1850", " 5Mar1850", ""},
      {"2 DATE MAR 1850", "  Mar1850", ""},
      {"2 DATE 1850", "     1850", ""},
      {"2 DATE ABT 1850", "     1850", "A"},
      {"2 DATE ABOUT 1850", "     1850", "A"},
      {"2 DATE BEF. 1900", "     1900", "B"},
      {"2 DATE AFT 3 JUN 1901", " 3Jun1901", "F"},
      {"2 DATE CA. 1700", "     1700", "A"},
      {"2 DATE    MAR 1900", "  Mar1900", ""},  // the product's unknown day
      {"2 DATE ABT  5 JAN 1900", " 5Jan1900", "A"},
      {"2 DATE 12 MAR 1750/51", "12Mar17501751", ""},
      {"2 DATE 12 MAR 1750-1751", "12Mar17501751", ""},
      {"2 DATE 03/15/1890", "15Mar1890", ""},
      {"2 DATE 03/5/1890", "  Mar1890", ""},
      {"2 DATE 03/15/90", "15Mar1990", ""},
      {"2 DATE 13/15/1890", "15   1890", ""},
      // Files of the product itself never use the slash form.
      {"2 DATE 03/15/1890", "     03/1/189", "", {false, true}},
      // The compact dialect: year, month, day and the code after them.
      {"2 DATE 18500312A", "12Mar1850", "A", {true, false}},
      {"2 DATE 18500300", "  Mar1850", "", {true, false}},
      {"2 DATE 18500305", " 5Mar1850", "", {true, false}},
  };
  for (const Case& c : cases) {
    const ksged::GedcomDate d = ksged::ConvertDateLine(c.line, c.dialect);
    EXPECT_EQ(d.date, c.date) << c.line;
    EXPECT_EQ(d.code, c.code) << c.line;
  }
}

// The forms of GEDCOM 5.5.1 the stored date has no room for give the
// nearest it can hold, never a mangled text.
TEST(ImportDates, StandardFormsGiveTheNearestStoredDate) {
  struct Case {
    std::string value;
    std::string date;
    std::string code;
  };
  const std::vector<Case> cases = {
      // Calendar escapes are removed, wherever they stand.
      {"@#DJULIAN@ 24 APR 1827", "24Apr1827", ""},
      {"@#DGREGORIAN@ MAR 1850", "  Mar1850", ""},
      {"ABT @#DJULIAN@ 1700", "     1700", "A"},
      {"@#DJULIAN@ 12 MAR 1750/51", "12Mar17501751", ""},
      // Estimates, calculations and interpretations are "about".
      {"EST 1850", "     1850", "A"},
      {"CAL 3 JUN 1850", " 3Jun1850", "A"},
      {"est 1850", "     1850", "A"},
      {"INT 5 MAY 1850 (text)", " 5May1850", "A"},
      {"INT 5 MAY 1850 (born AFTER the war)", " 5May1850", "A"},
      // Ranges and periods keep their first date.
      {"BET 1746 AND 1755", "     1746", "A"},
      {"BET 12 MAR 1850 AND 1851", "12Mar1850", "A"},
      {"FROM 1800 TO 1805", "     1800", "A"},
      {"FROM @#DJULIAN@ 1 JAN 1700 TO @#DJULIAN@ 1701", " 1Jan1700", "A"},
      {"FROM 1800", "     1800", "F"},
      {"TO 1805", "     1805", "B"},
      {"BET 1746", "     1746", "A"},
      // A phrase alone and dates before Christ give no date.
      {"(text)", "", ""},
      {"(about the time of the war)", "", ""},
      {"44 B.C.", "", ""},
      {"BEF 44 BC", "", ""},
      {"5 MAY 1850 (see note)", " 5May1850", ""},
      // The older forms are read as before.
      {"ABT 1850", "     1850", "A"},
      {"BEF. 1900", "     1900", "B"},
      {"AFT 3 JUN 1901", " 3Jun1901", "F"},
  };
  for (const Case& c : cases) {
    const ksged::GedcomDate d = ksged::ConvertDateLine("2 DATE " + c.value, {});
    EXPECT_EQ(d.date, c.date) << c.value;
    EXPECT_EQ(d.code, c.code) << c.value;
  }
}

// Dates of the commonest form take a shorter way; over days of one and two
// digits, months in any letter case (and three letters that are no month),
// years and both dialects of a non-compact file, and near-misses of the
// form, it gives what the qualifier and date rules give.
TEST(ImportDates, PlainDatesGiveWhatTheGeneralRulesGive) {
  std::vector<std::string> values;
  for (const std::string day : {"1", "9", "01", "12", "31", "00"})
    for (const std::string month : {"MAR", "mar", "mAr", "XYZ", "Dec"})
      for (const std::string year : {"1850", "0099", "2026"})
        values.push_back(day + " " + month + " " + year);
  for (const std::string odd :
       {"12 MAR 185", "123 MAR 1850", "12 MA1 1850", "12 MARC 1850", "12  MAR 1850", "1a MAR 1850",
        "12 MAR 1850 ", "12 MAR 18x0", " 5 MAR 1850", "5 ABT 1850", "12 BEF 1850"})
    values.push_back(odd);
  for (const DateDialect dialect : {DateDialect{false, false}, DateDialect{false, true}}) {
    for (const std::string& value : values) {
      SCOPED_TRACE(value);
      std::string text = value;
      const std::string code = ksged::ParseDateQualifier(text, dialect);
      const std::string date = ksged::ConvertGedcomDate(text, dialect);
      const ksged::GedcomDate d = ksged::ConvertDateLine("2 DATE " + value, dialect);
      EXPECT_EQ(d.date, date);
      EXPECT_EQ(d.code, code);
    }
  }
}

TEST(ImportDates, DateCodeAndPlaceCodeLines) {
  std::string code = "A";
  ksged::ReadDateCodeLine("2 DATA KINSTEAD DATE CODE: B", code);
  EXPECT_EQ(code, "B");
  ksged::ReadDateCodeLine("2 DATA KINSTEAD DATE CODE:  ", code);
  EXPECT_EQ(code, "B") << "a blank code leaves the DATE line's";
  ksged::ReadDateCodeLine("3 DATA KINSTEAD DATE CODE: F", code);
  EXPECT_EQ(code, "F");
  EXPECT_EQ(ksged::ReadPlaceCodes("2 DATA KINSTEAD PLACE CODES: a cd"),
            (std::array<std::string, 4>{"a", "", "c", "d"}));
  EXPECT_EQ(ksged::ReadPlaceCodes("3 DATA KINSTEAD PLACE CODES: XY"),
            (std::array<std::string, 4>{"X", "Y", "", ""}));
  EXPECT_EQ(ksged::MonthAbbrev("12"), "Dec");
  EXPECT_EQ(ksged::MonthAbbrev("0"), "   ");
}

TEST(ImportNames, NameLinesFillTheNameFields) {
  struct Case {
    std::string line;
    bool suffixes;
    std::string first, middle1, middle2, surname, suffix, title;
  };
  const std::vector<Case> cases = {
      {"1 NAME John Henry /Smith/ Jr", true, "John", "Henry", "", "Smith", "Jr", ""},
      {"1 NAME John Henry /Smith/ Jr", false, "John", "Henry", "", "Smith", "Jr", ""},
      {"1 NAME John /Smith Jr/", true, "John", "", "", "Smith", "Jr", ""},
      {"1 NAME John /Smith Jr/", false, "John", "", "", "Smith Jr", "", ""},
      {"1 NAME John /Smith (III)/", true, "John", "", "", "Smith", "III", ""},
      {"1 NAME John", true, "John", "", "", "???", "", ""},
      {"1 NAME /Smith/", true, "???", "", "", "Smith", "", ""},
      {"1 NAME A B C D /Smith/", true, "A", "B", "C", "Smith", "", ""},
      {"1 NAME Ann /Lee/ the Elder", true, "Ann", "", "", "Lee", "", "the Elder"},
      {"1 NAME Mary_Ann  /Smith/", true, "Mary_Ann", "", "", "Smith", "", ""},
      {"1 NAME Joe /Averyveryverylongsurnamehere/", true, "Joe", "", "", "Averyveryverylongs", "",
       ""},
  };
  for (const Case& c : cases) {
    store::PersonRecord p;
    ksged::ParseNameLine(c.line, c.suffixes, p);
    EXPECT_EQ(p.FirstName, c.first) << c.line;
    EXPECT_EQ(p.Middle1, c.middle1) << c.line;
    EXPECT_EQ(p.Middle2, c.middle2) << c.line;
    EXPECT_EQ(p.Surname, c.surname) << c.line;
    EXPECT_EQ(p.Suffix, c.suffix) << c.line;
    EXPECT_EQ(p.TitleOrNickname, c.title) << c.line;
  }
}

TEST(ImportNames, TitlesAreSuffixesOnlyWhenTheSearchIsOn) {
  struct Case {
    std::string value;
    bool suffixes;
    std::string suffix, title;
  };
  const std::vector<Case> cases = {
      {"III", true, "III", ""},
      {"Rev.", true, "", "Rev."},
      {"III", false, "", "III"},
      {"Rev.", false, "", "Rev."},
      {"(Jr)", true, "Jr", ""},
      {"V", true, "V", ""},
      {"XIV", true, "XIV", ""},
      {"Dr", true, "", "Dr"},
      {"Sir Knight", true, "", "Sir Knight"},
  };
  for (const Case& c : cases) {
    store::PersonRecord p;
    ksged::ParseTitleLine("1 TITL " + c.value, c.suffixes, p);
    EXPECT_EQ(p.Suffix, c.suffix) << c.value;
    EXPECT_EQ(p.TitleOrNickname, c.title) << c.value;
  }
}

TEST(ImportPlaces, SplitPlaceKeepsCommasOfTheFourthPart) {
  using Parts = std::array<std::string, 4>;
  EXPECT_EQ(ksged::SplitPlace("Springfield, Sangamon, Illinois, USA, North America", 27),
            (Parts{"Springfield", "Sangamon", "Illinois", "USA, North America"}));
  EXPECT_EQ(ksged::SplitPlace("Boston,,MA", 27), (Parts{"Boston", "", "MA", ""}));
  EXPECT_EQ(ksged::SplitPlace("Paris", 27), (Parts{"Paris", "", "", ""}));
  EXPECT_EQ(ksged::SplitPlace("A,B,C,D,,,", 27), (Parts{"A", "B", "C", "D"}));
  EXPECT_EQ(ksged::SplitPlace("Averyveryverylongplacename1234567890", 27)[0],
            "Averyveryverylongplacename1");
}

TEST(ImportPlaces, UnderscoresBecomeBlanksInNamesAndCommasInPlaces) {
  store::PersonRecord p;
  p.FirstName = "Mary_Ann";
  p.Surname = "Van_Dyke";
  p.BirthPlace[0] = "Washington_ D.C.";
  ksged::ReplaceImportChars(p);
  EXPECT_EQ(p.FirstName, "Mary Ann");
  EXPECT_EQ(p.Surname, "Van_Dyke") << "the surname is not touched";
  EXPECT_EQ(p.BirthPlace[0], "Washington, D.C.");
}

}  // namespace
