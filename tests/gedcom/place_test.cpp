/*
 * Checks the splitting of a place text into four parts and the joining of four parts into one
 * text. The second test also goes back from the joined text to the parts, so both functions must
 * agree on commas and empty inner parts.
 */
#include "gedcom/place.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "text/text_utils.h"

namespace {

TEST(ImportPlaces, SplitPlaceKeepsCommasOfTheFourthPart) {
  using Parts = std::array<std::string, 4>;
  EXPECT_EQ(gedcom::SplitPlace("Springfield, Sangamon, Illinois, USA, North America", 27),
            (Parts{"Springfield", "Sangamon", "Illinois", "USA, North America"}));
  EXPECT_EQ(gedcom::SplitPlace("Boston,,MA", 27), (Parts{"Boston", "", "MA", ""}));
  EXPECT_EQ(gedcom::SplitPlace("Paris", 27), (Parts{"Paris", "", "", ""}));
  // Commas that only trail the fourth part are dropped.
  EXPECT_EQ(gedcom::SplitPlace("A,B,C,D,,,", 27), (Parts{"A", "B", "C", "D"}));
  EXPECT_EQ(gedcom::SplitPlace("Averyveryverylongplacename1234567890", 27)[0],
            "Averyveryverylongplacename1");
}

}  // namespace

TEST(StandardPlaces, PartsJoinWithEmptyJurisdictionsInside) {
  const std::vector<std::pair<gedcom::PlaceParts, std::string>> cases = {
      {{"Boston", "Suffolk", "MA", "USA"}, "Boston, Suffolk, MA, USA"},
      {{"Boston", "", "MA", ""}, "Boston, , MA"},
      {{" Boston ", "", "", ""}, "Boston"},
      {{"", "Clark Co.", "", ""}, ", Clark Co."},
      {{"", " ", "", ""}, ""},
  };
  for (const auto& [parts, joined] : cases) {
    EXPECT_EQ(gedcom::JoinStandardPlace(parts), joined) << joined;
    // Blank parts join to an empty text, which has no parts to compare.
    if (joined.empty()) continue;
    gedcom::PlaceParts trimmed;
    // Joining trims, so " Boston " comes back as "Boston".
    for (size_t k = 0; k < parts.size(); ++k)
      trimmed[k] = std::string(text::TrimmedView(parts[k], 'B'));
    EXPECT_EQ(gedcom::SplitPlace(joined, 27), trimmed) << joined;
  }
}
