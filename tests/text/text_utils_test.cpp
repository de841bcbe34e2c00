/*
 * Checks conversions on strings of single-byte characters, where letters above lower z change case
 * only through a loaded alphabet of lower and upper pairs. That alphabet is global state reached
 * through Alphabet(), so the fixture resets it before and after each test, and UsePairs replaces
 * it within one. Most tests run a table of inputs against expected results. Positions in a text
 * count from 1, and 0 means that nothing was found.
 */
#include "text/text_utils.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using text::Alphabet;

// Letters without a partner are dropped: three lower letters against one upper letter leave the
// single pair \x81 and \x9a. An empty line leaves no pair at all, so the table counts as not
// loaded and carries the name "None loaded" in place of the given one.
TEST(AlphabetTable, PairsAreAsManyAsTheShorterLineHasLetters) {
  struct Case {
    const char *lower, *upper;
    bool loaded;
    std::string pairsLower, pairsUpper;
  };
  for (const Case& c :
       {Case{"\x84\x94\x81", "\x8e\x99\x9a", true, "\x84\x94\x81", "\x8e\x99\x9a"},
        Case{"\x81\x82\x83", "\x9a", true, "\x81", "\x9a"},
        Case{"\x84", "\x8e\x99", true, "\x84", "\x8e"}, Case{"", "\x8e", false, "", ""}}) {
    const text::AlphabetTable table = text::AlphabetFromLines("Name", c.lower, c.upper);
    EXPECT_EQ(table.loaded, c.loaded) << c.lower;
    EXPECT_EQ(table.name, c.loaded ? "Name" : "None loaded");
    EXPECT_EQ(table.lower, c.pairsLower);
    EXPECT_EQ(table.upper, c.pairsUpper);
    EXPECT_EQ(table.pairCount, static_cast<int>(c.pairsLower.size()));
  }
}

class TextUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override { text::ResetText(); }
  void TearDown() override { text::ResetText(); }
  // The pair count is the length of lower alone, so upper must have at least as many letters.
  static void UsePairs(std::string lower, std::string upper) {
    Alphabet() = {"Test", lower, upper, static_cast<int>(lower.size()), true};
  }
};

TEST_F(TextUtilsTest, CaseConversionWithoutAlphabetTouchesOnlyAsciiLetters) {
  EXPECT_EQ(text::UpperText("abz \x82\x84{}AZ09"), "ABZ \x82\x84{}AZ09");
  EXPECT_EQ(text::LowerText("ABZ \x90\x8e[]az09"), "abz \x90\x8e[]az09");
}

TEST_F(TextUtilsTest, CaseConversionAppliesThePairsInOrder) {
  UsePairs("\x82\x84", "\x90\x8e");  // e-acute / E-acute, a-umlaut / A-umlaut
  EXPECT_EQ(text::UpperText("caf\x82 b\x84r"), "CAF\x90 B\x8eR");
  EXPECT_EQ(text::LowerText("CAF\x90 B\x8eR"), "caf\x82 b\x84r");

  // A later pair sees the result of an earlier one.
  UsePairs("\x81\x82", "\x82\x90");
  // The first pair turns \x81 into \x82 and the second turns that into \x90, all in one call.
  EXPECT_EQ(text::UpperText("\x81"), "\x90");
  // Lowering walks the pairs in the same order, not backwards. The first pair finds no \x82 yet,
  // the second makes one from \x90, and the first is not tried again, so the result stops at \x82.
  EXPECT_EQ(text::LowerText("\x90"), "\x82");
  EXPECT_EQ(text::LowerText("\x82"), "\x81");
}

TEST_F(TextUtilsTest, PairsApplyOnlyAboveLowerZ) {
  UsePairs("x\x84", "Q\x8e");  // a pair for "x" is never used
  // The ASCII rule decides for x, which gives X and not the Q of its pair, while \x84 lies above z
  // and takes its pair.
  EXPECT_EQ(text::UpperText("x\x84"), "X\x8e");
  EXPECT_EQ(text::LowerText("Q\x8e"), "q\x84");
}

TEST_F(TextUtilsTest, CapitalizeWords) {
  // A blank starts a new word but a hyphen does not, so jones stays small. The other letters are
  // lowered, and double blanks are kept.
  EXPECT_EQ(text::CapitalizeWords("jOHN  smith-jones"), "John  Smith-jones");
  // The digit takes the first place of the word, so the s after it is not raised.
  EXPECT_EQ(text::CapitalizeWords(" 1st place"), " 1st Place");
  UsePairs("\x82", "\x90");
  EXPECT_EQ(text::CapitalizeWords("\x90MILE"), "\x82mile");  // only a-z is capitalised
  EXPECT_EQ(text::CapitalizeWords(""), "");
}

TEST_F(TextUtilsTest, JustifyAndParts) {
  EXPECT_EQ(text::JustifyLeft("abc", 5, '.'), "abc..");
  EXPECT_EQ(text::JustifyLeft("abcdef", 3), "abc");
  EXPECT_EQ(text::JustifyLeft("abc", 0), "");
  EXPECT_EQ(text::JustifyRight("12", 4, '0'), "0012");
  // Text that is too long loses its right end here as well: 12345 in four places gives 1234, not
  // 2345.
  EXPECT_EQ(text::JustifyRight("12345", 4, '0'), "1234");
  EXPECT_EQ(text::JustifyRight("", 3), "   ");
  EXPECT_EQ(text::RightPart("abcdef", 2), "ef");
  EXPECT_EQ(text::RightPart("ab", 5), "ab");
  EXPECT_EQ(text::RightPart("ab", 0), "");
  EXPECT_EQ(text::LeftPart("abcdef", 2), "ab");
  EXPECT_EQ(text::LeftPart("ab", 5), "ab");
}

TEST_F(TextUtilsTest, Trim) {
  struct Case {
    std::string text;
    char mode, ch;
    std::string expected;
  };
  // B trims both ends, L the left and R the right, while A removes the character everywhere. Small
  // b and l work like the capitals, and an unknown mode such as X leaves the text unchanged.
  const Case cases[] = {
      {"  ab  ", 'B', ' ', "ab"},     {"  ab  ", 'b', ' ', "ab"},    {"  a b  ", 'L', ' ', "a b  "},
      {"  a b  ", 'R', ' ', "  a b"}, {"a-b-c-d", 'A', '-', "abcd"}, {"  ab  ", 'X', ' ', "  ab  "},
      {"    ", 'B', ' ', ""},         {"--x--", 'l', '-', "x--"},    {"", 'B', ' ', ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(text::Trim(c.text, c.mode, c.ch), c.expected) << c.text << c.mode;
}

TEST_F(TextUtilsTest, PositionsOfCharacters) {
  EXPECT_EQ(text::LastPos('a', "banana"), 6);
  EXPECT_EQ(text::LastPos('x', "banana"), 0);
  EXPECT_EQ(text::FirstCapital("exPort Now"), 3);
  EXPECT_EQ(text::FirstCapitalChar("exPort Now"), 'P');
  EXPECT_EQ(text::FirstCapital("none here"), 0);
  EXPECT_EQ(text::FirstCapitalChar("none here"), '\0');
}

TEST_F(TextUtilsTest, WordCountAndWordStart) {
  EXPECT_EQ(text::WordCount(""), 0);
  EXPECT_EQ(text::WordCount("   "), 0);
  EXPECT_EQ(text::WordCount("x"), 1);
  EXPECT_EQ(text::WordCount("  ab  cd e "), 3);

  struct Case {
    std::string text;
    int from, n, expected;
  };
  // In this text abc starts at 3 and def at 7. Word n is counted from position from, so from the
  // blank at 6 the first word is def. A from of 0 acts like 1, and a word number of 0 finds
  // nothing.
  const Case cases[] = {
      {"  abc def", 1, 1, 3},
      {"  abc def", 1, 2, 7},
      {"  abc def", 1, 3, 0},
      {"  abc def", 6, 1, 7},
      {"  abc def", 4, 1, 4},  // from inside a word: the rest of it is the
                               // first word
      {"  abc def", 4, 2, 7},
      {"  abc def", 10, 1, 0},
      {"  abc def", 1, 0, 0},
      {"", 1, 1, 0},
      {"  abc def", 0, 1, 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(text::WordStart(c.text, c.from, c.n), c.expected) << c.from << "/" << c.n;
}

TEST_F(TextUtilsTest, Words) {
  struct Case {
    std::string text;
    int first, count;
    std::string expected;
  };
  // The blanks between the chosen words are kept, those around them are not. A count beyond the
  // last word gives what there is.
  const Case cases[] = {
      {"  John  Paul George ", 1, 1, "John"},
      {"  John  Paul George ", 1, 2, "John  Paul"},
      {"  John  Paul George ", 2, 5, "Paul George"},
      {"  John  Paul George ", 3, 1, "George"},
      {"  John  Paul George ", 4, 1, ""},
      {"", 1, 1, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(text::Words(c.text, c.first, c.count), c.expected) << c.first << "/" << c.count;
}

TEST_F(TextUtilsTest, IntToText) {
  EXPECT_EQ(text::IntToText(5, 3), "  5");
  EXPECT_EQ(text::IntToText(-12), "-12");
  // The width is a minimum, so a longer number is not cut.
  EXPECT_EQ(text::IntToText(12345, 3), "12345");
  EXPECT_EQ(text::IntToText(0, 0), "0");
}

TEST_F(TextUtilsTest, TextToNumbers) {
  struct Case {
    std::string text;
    std::optional<int> asInt;
    std::optional<long> asLong;
  };
  // The int must fit 16 bits and the long 32 bits, so 32768 is valid only as a long. Leading
  // blanks, a plus sign and leading zeros are accepted, but a trailing blank makes the text
  // invalid.
  const Case cases[] = {
      {"12", 12, 12},
      {"+7", 7, 7},
      {"-32768", -32768, -32768},
      {"32767", 32767, 32767},
      {"32768", std::nullopt, 32768},
      {"-32769", std::nullopt, -32769},
      {"2147483647", std::nullopt, 2147483647L},
      {"-2147483648", std::nullopt, -2147483648L},
      {"2147483648", std::nullopt, std::nullopt},
      {"99999999999999999999999", std::nullopt, std::nullopt},
      {"0042", 42, 42},
      {"  42", 42, 42},
      {"42 ", std::nullopt, std::nullopt},
      {"12a", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"-", std::nullopt, std::nullopt},
      {"--1", std::nullopt, std::nullopt},
      {"1.5", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<int16_t> asInt = text::TryTextToInt(c.text);
    std::optional<int32_t> asLong = text::TryTextToLong(c.text);
    EXPECT_EQ(asInt.has_value(), c.asInt.has_value());
    EXPECT_EQ(asLong.has_value(), c.asLong.has_value());
    // The plain conversions give 0 for invalid text, so only the Try forms can tell a real 0 from
    // a failure.
    EXPECT_EQ(text::TextToInt(c.text), c.asInt.value_or(0));
    EXPECT_EQ(text::TextToLong(c.text), c.asLong.value_or(0));
  }
}

}  // namespace
