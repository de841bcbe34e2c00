/*
 * Checks how event kinds are read from lines with fixed columns, a name of 17 characters and then
 * a tag of up to four. Line parsing is tested directly on strings, without any file. The table
 * tests go through EVENTS.DAT in a temporary directory, where a missing file is written with
 * defaults and a long one is cut off at twenty kinds.
 */
#include "config/events_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_program_dir.h"

namespace {

// Each test runs in a program directory of its own.
class EventsFileInDirectory : public ::testing::Test {
 protected:
  std::string ReadText(const std::string& relative) const {
    return test_support::ReadHostText(dir_.Path(relative));
  }
  void WriteText(const std::string& relative, const std::string& text) {
    test_support::WriteHostFile(dir_.Path(relative), text);
  }

 private:
  test_support::TempProgramDir dir_{"ksconfig."};
};

TEST(EventsFile, LinesParseIntoNameAndTag) {
  struct Case {
    std::string line, name, tag;
  };
  for (const Case& c : std::vector<Case>{
           {"Baptism          BAPM", "Baptism", "BAPM"},
           {"  Confirmation LDSCONL", "Confirmation LD", "SCONL"},  // name is the first 17 chars
           {"First Communion  F COM  ", "First Communion", "FCOM"},
           {"Graduation       GRADUATION", "Graduation", "GRAD"},
           {"Short", "Short", ""},
           {"", "", ""},
           {std::string(40, 'X'), std::string(17, 'X'), "XXXX"},
       }) {
    config::EventKind kind = config::ParseEventLine(c.line);
    EXPECT_EQ(kind.Name, c.name) << c.line;
    // The case table may hold a longer tag than is kept: the text after column 17 is "SCONL", and
    // "SCON" is expected.
    EXPECT_EQ(kind.Tag, c.tag.substr(0, 4)) << c.line;
  }
}

TEST_F(EventsFileInDirectory, MissingEventsFileIsCreatedWithTheTenDefaultKinds) {
  auto table = config::ReadEventTable();
  ASSERT_EQ(table.size(), 10u);
  EXPECT_EQ(table[0].Name, "Bar Mitzvah");
  EXPECT_EQ(table[6].Name, "Confirmation LDS");
  EXPECT_EQ(table[6].Tag, "CONL");
  EXPECT_EQ(table[9].Tag, "GRAD");
  std::string text = ReadText("EVENTS.DAT");
  // Forty characters are one whole line and the next name column: 17 + 4 + 2 for the line end +
  // 17.
  EXPECT_EQ(text.substr(0, 40), "Bar Mitzvah      BARM\r\nBas Mitzvah      ");
  EXPECT_NE(text.find("\r\nGraduation       GRAD\r\n"), std::string::npos);
  EXPECT_EQ(config::FindEventKind(table, "Christening"), 5);
  // 0 is the answer for a name that is not in the table.
  EXPECT_EQ(config::FindEventKind(table, "Wedding"), 0);
}

TEST_F(EventsFileInDirectory, EventTableHoldsAtMostTwentyKinds) {
  std::string text;
  // These lines have no tag column, which still makes a valid kind.
  for (int i = 1; i <= 25; ++i) text += "Kind " + std::to_string(i) + "\r\n";
  WriteText("EVENTS.DAT", text);
  auto table = config::ReadEventTable();
  ASSERT_EQ(table.size(), 20u);
  EXPECT_EQ(table[19].Name, "Kind 20");
}

}  // namespace
