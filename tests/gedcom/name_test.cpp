#include "gedcom/name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// The words after the surname: a title when they are longer than a suffix
// and the person has none yet, else the suffix (cut to its width).
TEST(GedcomNames, WordsAfterTheSurnameAreATitleOrASuffix) {
  struct Case {
    std::string line;
    bool haveTitle;
    std::optional<std::string> title, suffix;
  };
  const std::vector<Case> cases = {
      {"1 NAME Ann /Lee/ the Elder", false, "the Elder", std::nullopt},
      {"1 NAME Ann /Lee/ the Elder", true, std::nullopt, "the E"},
      {"1 NAME Ann /Lee/ Jr", true, std::nullopt, "Jr"},
      {"1 NAME Ann /Lee/", false, std::nullopt, std::nullopt},
      {"1 NAME Ann /Lee Sr/", true, std::nullopt, "Sr"},
  };
  for (const Case& c : cases) {
    const gedcom::PersonalName name = gedcom::ParseNameLine(c.line, {true, c.haveTitle, 18, 5});
    EXPECT_EQ(name.surname, "Lee") << c.line;
    EXPECT_EQ(name.titleOrNickname, c.title) << c.line;
    EXPECT_EQ(name.suffix, c.suffix) << c.line;
  }
}

TEST(GedcomNames, GivenNamesKeepTheirBlanksThroughTheFile) {
  std::string name = "Mary Ann,Jo";
  gedcom::EncodeGivenName(name);
  EXPECT_EQ(name, "Mary_Ann_Jo");
  const gedcom::PersonalName read =
      gedcom::ParseNameLine("1 NAME " + name + " /X/", {true, false, 18, 5});
  std::string first = read.firstName;
  gedcom::DecodeGivenName(first);
  EXPECT_EQ(first, "Mary Ann Jo");
}

}  // namespace
