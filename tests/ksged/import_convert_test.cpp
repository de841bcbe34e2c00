/*
 * Checks how one NAME or TITL line is cut into the fields of a person record, and how underscores
 * in stored values turn into blanks or commas. The two parsing tests walk a table of lines and
 * give the parser a fresh store::PersonRecord per row, so no field survives from the row before.
 * The flag in a row goes straight to the parser and switches the search for suffixes on or off.
 */
#include "ksged/import_convert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ImportNames, NameLinesFillTheNameFields) {
  struct Case {
    std::string line;
    // Jr after the closing slash becomes the suffix with either setting; between the slashes it is
    // split off the surname only when this is true.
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

TEST(ImportPlaces, UnderscoresBecomeBlanksInNamesAndCommasInPlaces) {
  store::PersonRecord p;
  p.FirstName = "Mary_Ann";
  p.Surname = "Van_Dyke";
  // Commas separate the parts of a place in the file, so a comma inside one part arrives as an
  // underscore.
  p.BirthPlace[0] = "Washington_ D.C.";
  ksged::ReplaceImportChars(p);
  EXPECT_EQ(p.FirstName, "Mary Ann");
  EXPECT_EQ(p.Surname, "Van_Dyke") << "the surname is not touched";
  EXPECT_EQ(p.BirthPlace[0], "Washington, D.C.");
}

}  // namespace
