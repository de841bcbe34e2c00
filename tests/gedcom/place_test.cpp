#include "gedcom/place.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ImportPlaces, SplitPlaceKeepsCommasOfTheFourthPart) {
  using Parts = std::array<std::string, 4>;
  EXPECT_EQ(gedcom::SplitPlace("Springfield, Sangamon, Illinois, USA, North America", 27),
            (Parts{"Springfield", "Sangamon", "Illinois", "USA, North America"}));
  EXPECT_EQ(gedcom::SplitPlace("Boston,,MA", 27), (Parts{"Boston", "", "MA", ""}));
  EXPECT_EQ(gedcom::SplitPlace("Paris", 27), (Parts{"Paris", "", "", ""}));
  EXPECT_EQ(gedcom::SplitPlace("A,B,C,D,,,", 27), (Parts{"A", "B", "C", "D"}));
  EXPECT_EQ(gedcom::SplitPlace("Averyveryverylongplacename1234567890", 27)[0],
            "Averyveryverylongplacename1");
}

}  // namespace
