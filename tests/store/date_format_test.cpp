/*
 * Checks how stored dates, text with day, month and year at fixed positions, are turned into
 * display forms and into sort keys that plain string comparison puts in date order.
 */
#include "store/date_format.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

using namespace store;

struct DateCase {
  std::string date;
  std::string shortForm;
  std::string longForm;
  std::string sortKey;
};

// The key is year, month number, then day: "05mar1901" gives 1901, 03, 05, whatever the case of
// the month. An unknown month counts as 00, and "Y" has no year, so its key is 00 and then the
// "Y".
TEST(DateFormat, FormatsAndSortKeys) {
  const std::vector<DateCase> cases = {
      {"12Jan1900", "12-Jan-1900", "12-Jan-1900", "19000112"},
      {"", "", "", "00"},
      {"Y", "Yes", "Yes", "00Y"},
      {"12Jan17301731", "12-Jan-1730", "12-Jan-1730/1731", "17300112"},
      {"05mar1901", "05-mar-1901", "05-mar-1901", "19010305"},
      {"  XXX1901", "  -XXX-1901", "  -XXX-1901", "190100  "},
      {"Mar1900", "Ma-r19-00", "Ma-r19-00", "0000Ma"},  // positions are fixed
      {"  Dec2000", "  -Dec-2000", "  -Dec-2000", "200012  "},
      {"01Jan1900x", "01-Jan-1900", "01-Jan-1900/x", "19000101"},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(FormatDate(c.date), c.shortForm);
    EXPECT_EQ(FormatDateLong(c.date), c.longForm);
    EXPECT_EQ(DateSortKey(c.date), c.sortKey);
  }
}

TEST(DateFormat, SortKeysOrderDatesChronologically) {
  const std::vector<std::string> ascending = {"  XXX1899", "31Dec1899", "01Jan1900", "02Jan1900",
                                              "01feb1900", "01Nov1900", "15dec1900"};
  // Each neighbouring pair must be strictly ascending, so two dates sharing a key would fail too.
  for (size_t i = 1; i < ascending.size(); ++i)
    EXPECT_LT(DateSortKey(ascending[i - 1]), DateSortKey(ascending[i])) << ascending[i];
}

TEST(DateFormat, CompactDateIsTheFirstNineCharacters) {
  EXPECT_EQ(CompactDate("12Jan17301731"), "12Jan1730");
  EXPECT_EQ(CompactDate("Y"), "Y");
}

}  // namespace
