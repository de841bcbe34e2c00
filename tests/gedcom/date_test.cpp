#include "gedcom/date.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "gedcom/place.h"

namespace {

using gedcom::DateDialect;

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
      {"2 DATE 12 MAR 1699/00", "12Mar16991700", ""},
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
    const gedcom::GedcomDate d = gedcom::ConvertDateLine(c.line, c.dialect);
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
    const gedcom::GedcomDate d = gedcom::ConvertDateLine("2 DATE " + c.value, {});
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
      const std::string code = gedcom::ParseDateQualifier(text, dialect);
      const std::string date = gedcom::ConvertGedcomDate(text, dialect);
      const gedcom::GedcomDate d = gedcom::ConvertDateLine("2 DATE " + value, dialect);
      EXPECT_EQ(d.date, date);
      EXPECT_EQ(d.code, code);
    }
  }
}

TEST(ImportDates, DateCodeAndPlaceCodeLines) {
  std::string code = "A";
  gedcom::ReadDateCodeLine("2 DATA KINSTEAD DATE CODE: B", code);
  EXPECT_EQ(code, "B");
  gedcom::ReadDateCodeLine("2 DATA KINSTEAD DATE CODE:  ", code);
  EXPECT_EQ(code, "B") << "a blank code leaves the DATE line's";
  gedcom::ReadDateCodeLine("3 DATA KINSTEAD DATE CODE: F", code);
  EXPECT_EQ(code, "F");
  EXPECT_EQ(gedcom::ReadPlaceCodes("2 DATA KINSTEAD PLACE CODES: a cd"),
            (std::array<std::string, 4>{"a", "", "c", "d"}));
  EXPECT_EQ(gedcom::ReadPlaceCodes("3 DATA KINSTEAD PLACE CODES: XY"),
            (std::array<std::string, 4>{"X", "Y", "", ""}));
  EXPECT_EQ(gedcom::MonthAbbrev("12"), "Dec");
  EXPECT_EQ(gedcom::MonthAbbrev("0"), "   ");
}

TEST(GedcomDateTest, FormatGedcomDate) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"05JAN1900", " 5 JAN 1900"},
      {"00JAN1900", "   JAN 1900"},
      {"12JAN17301731", "12 JAN 1730/1731"},
      {"  JAN1900", "   JAN 1900"},
      {"15Mar1901", "15 Mar 1901"},
      {"10   1900", "10     1900"},
      {"Y", "Y  "},
      {"01JAN19001", " 1 JAN 1900/1"},
  };
  for (const auto& [date, expected] : cases)
    EXPECT_EQ(gedcom::FormatGedcomDate(date), expected) << date;
}

}  // namespace

// Stored dates as GEDCOM 5.5.1 dates; each is read back by the import into
// the same day, month and year.
TEST(StandardDates, StoredDatesGiveTheirFiveFiveOneForm) {
  struct Case {
    std::string date;
    std::string code;
    std::string standard;
  };
  const std::vector<Case> cases = {
      {"05Jan1900", "", "5 JAN 1900"},
      {"05jan1900", "A", "ABT 5 JAN 1900"},
      {"  Mar1850", "B", "BEF MAR 1850"},
      {"     1850", "F", "AFT 1850"},
      {"00JAN1900", "", "JAN 1900"},
      {"12Jan17301731", "", "12 JAN 1730/31"},
      {"12Jan16991700", "", "12 JAN 1699/00"},
      {"05Jan1900", "U", "5 JAN 1900"},  // the marriage code is no qualifier
      {"", "A", ""},
      {"Y", "", ""},
      // Dates 5.5.1 has no form for become date phrases.
      {"05Xxx1900", "A", "(about 05 Xxx 1900)"},
      {"05   1900", "", "(05 1900)"},
      {"  Mar19?0", "", "(Mar 19?0)"},
      {"12Jan17301735", "", "(12 Jan 1730/1735)"},
      {"40Jan1900", "", "(40 Jan 1900)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gedcom::FormatStandardDate(c.date, c.code), c.standard) << c.date;
    if (c.standard.empty() || c.standard.front() == '(') continue;
    const gedcom::GedcomDate back = gedcom::ConvertDateLine("2 DATE " + c.standard, {});
    EXPECT_EQ(gedcom::FormatStandardDate(back.date, back.code), c.standard) << c.date;
  }
}
