#include "gedcom/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "gedcom/charset.h"
#include "text/cp437.h"

namespace {

using gedcom::GedcomCharset;
using gedcom::GedcomLineReader;

struct Read {
  std::vector<std::string> lines;
  int terminated = 0;  // lines ended by a line end (the ones the progress counts)
};

Read ReadAll(std::string bytes, bool detect = false) {
  GedcomLineReader reader = GedcomLineReader::FromBytes(std::move(bytes));
  if (detect) reader.DetectCharset();
  Read result;
  std::string line;
  for (int guard = 0; guard < 100000; ++guard) {
    const bool ended = reader.ReadLine(line);
    if (ended) ++result.terminated;
    if (!line.empty()) result.lines.push_back(line);
    if (reader.AtEnd()) break;
  }
  return result;
}

TEST(GedcomLineReader, LineEndsOfEveryKindGiveTheSameLinesAndBlankLinesCountNothing) {
  const std::vector<std::string> expected = {"0 HEAD", "1 SOUR X", "0 TRLR"};
  for (const std::string& bytes :
       {std::string("0 HEAD\r\n1 SOUR X\r\n0 TRLR\r\n"), std::string("0 HEAD\n1 SOUR X\n0 TRLR\n"),
        std::string("0 HEAD\r1 SOUR X\r0 TRLR\r"),
        std::string("\r\n\r\n0 HEAD\n\n\n1 SOUR X\r\r\n\n0 TRLR\n\n")}) {
    const Read r = ReadAll(bytes);
    EXPECT_EQ(r.lines, expected) << bytes;
    EXPECT_EQ(r.terminated, 3) << bytes;
  }
}

TEST(GedcomLineReader, FinalLineWithoutLineEndIsReadButNotCounted) {
  const Read r = ReadAll("0 HEAD\r\n0 TRLR");
  EXPECT_EQ(r.lines, (std::vector<std::string>{"0 HEAD", "0 TRLR"}));
  EXPECT_EQ(r.terminated, 1);
}

TEST(GedcomLineReader, LongLineKeepsItsFirst255CharactersAndTheNextLineFollows) {
  const std::string longLine = "1 NOTE " + std::string(293, 'x');
  ASSERT_EQ(longLine.size(), 300u);
  const Read r = ReadAll(longLine + "\r\n1 SEX M\r\n");
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.lines[0], longLine.substr(0, 255));
  EXPECT_EQ(r.lines[1], "1 SEX M");
}

TEST(GedcomLineReader, LinesAcrossBlockBoundariesAndControlBytesStayWhole) {
  // A line that straddles the 10000-byte block, tabs, Ctrl-Z and NUL bytes.
  std::string filler = "1 NOTE " + std::string(200, 'a') + "\n";
  std::string bytes;
  while (bytes.size() < gedcom::kGedcomBlockSize - 5) bytes += filler;
  const std::string straddling = std::string("1 SEX \t\x1A") + '\0' + "F";
  bytes += straddling + "\n";
  const Read r = ReadAll(bytes);
  EXPECT_EQ(r.lines.back(), straddling);
}

// Passing over the lines below level 0 loses no level-0 line and counts what
// reading every line counts: line ends of every kind, blank lines, lines
// across the block boundary (of either kind), a last line without a line
// end, a byte-order mark, and UTF-8 lines beginning with converted bytes.
TEST(GedcomLineReader, SkippingToLevelZeroLinesKeepsThemAndTheLineCount) {
  std::string straddle;
  while (straddle.size() < gedcom::kGedcomBlockSize - 50) straddle += "1 NOTE filler\r\n";
  // Lines that end `before` bytes before the end of the first block.
  const auto upToBlockEnd = [&straddle](size_t before) {
    const size_t end = gedcom::kGedcomBlockSize - before;
    return straddle + "1 NOTE " + std::string(end - straddle.size() - 9, 'z') + "\r\n";
  };
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"CR LF", "0 HEAD\r\n1 SOUR X\r\n2 VERS 1\r\n0 @I1@ INDI\r\n1 SEX M\r\n0 TRLR\r\n"},
      {"LF and CR", "0 HEAD\n1 SOUR X\n0 @I1@ INDI\r1 SEX M\r0 TRLR\r"},
      {"blank lines", "\r\n\r\n1 A\n\n\n0 HEAD\r\r\n\n1 B\n\n0 TRLR\n\n"},
      {"long line over the block", straddle + "1 NOTE " + std::string(300, 'x') + "\r\n0 TRLR\r\n"},
      {"level 0 over the block", straddle + "0 @F1@ FAM " + std::string(100, 'y') + "\n1 HUSB\n"},
      // The block ends inside a line's first eight bytes.
      {"1 NAME cut by the block", upToBlockEnd(3) + "1 NAME Anna\r\n1 SEX F\r\n0 TRLR\r\n"},
      {"1 NAME ends the block", upToBlockEnd(6) + "1 NAME\r\n1 SEX F\r\n0 TRLR\r\n"},
      {"1 NAME and a blank", upToBlockEnd(7) + "1 NAME Anna\r\n0 TRLR\r\n"},
      {"1 SEX cut by the block", upToBlockEnd(4) + "1 SEX F\r\n1 NAME Anna\r\n0 TRLR\r\n"},
      {"0 cut by the block", upToBlockEnd(1) + "0 TRLR\r\n"},
      {"last line without end", "0 HEAD\n1 SOUR X\n1 NOTE end"},
      {"last level-0 line without end", "1 SOUR X\n0 TRLR"},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "1 X\n0 HEAD\n"},
      // ANSEL's accent comes before its letter: the line becomes "0 @F1@ FAM".
      {"converted first bytes",
       "0 HEAD\n1 CHAR ANSEL\n1 X\n\xE2"
       "0 @F1@ FAM\n1 Y\n0 TRLR\n"},
  };
  const auto levelZero = [](const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    for (const std::string& line : lines)
      if (!line.empty() && line[0] == '0') kept.push_back(line);
    return kept;
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    const Read every = ReadAll(bytes, true);
    GedcomLineReader reader = GedcomLineReader::FromBytes(bytes);
    reader.DetectCharset();
    Read skipping;
    std::string line;
    for (int guard = 0; guard < 100000 && !reader.AtEnd(); ++guard) {
      skipping.terminated += static_cast<int>(reader.SkipLinesNotBeginningWith('0'));
      if (reader.ReadLine(line)) ++skipping.terminated;
      if (!line.empty()) skipping.lines.push_back(line);
    }
    EXPECT_EQ(levelZero(skipping.lines), levelZero(every.lines));
    EXPECT_EQ(skipping.terminated, every.terminated);
    // Skipping to the lines that begin with "0" or "1 NAME" keeps them all.
    const std::array<std::string_view, 2> starts = {"0", "1 NAME"};
    const auto levelsZeroAndOne = [&starts](const std::vector<std::string>& lines) {
      std::vector<std::string> kept;
      for (const std::string& l : lines)
        if (l.starts_with(starts[0]) || l.starts_with(starts[1])) kept.push_back(l);
      return kept;
    };
    reader.Rewind();
    Read upToLevelOne;
    for (int guard = 0; guard < 100000 && !reader.AtEnd(); ++guard) {
      upToLevelOne.terminated +=
          static_cast<int>(reader.SkipLinesNotBeginningWithAnyOf(gedcom::LineStarts(starts)));
      if (reader.ReadLine(line)) ++upToLevelOne.terminated;
      if (!line.empty()) upToLevelOne.lines.push_back(line);
    }
    EXPECT_EQ(levelsZeroAndOne(upToLevelOne.lines), levelsZeroAndOne(every.lines));
    EXPECT_EQ(upToLevelOne.terminated, every.terminated);
  }
}

TEST(GedcomLineReader, DetectsTheCharacterSetFromTheHeader) {
  struct Case {
    std::string header;
    GedcomCharset charset;
  };
  const std::vector<Case> cases = {
      {"0 HEAD\n1 CHAR UTF-8\n", GedcomCharset::Utf8},
      {"\xEF\xBB\xBF"
       "0 HEAD\n1 CHAR ANSEL\n",
       GedcomCharset::Utf8},
      {"0 HEAD\n1 CHAR ANSEL\n", GedcomCharset::Ansel},
      {"0 HEAD\n1 CHAR ansi \n", GedcomCharset::Windows1252},
      {"0 HEAD\n1 CHAR IBMPC\n", GedcomCharset::AsIs},
      {"0 HEAD\n1 CHAR ASCII\n", GedcomCharset::AsIs},
      {"0 HEAD\n1 SOUR X\n", GedcomCharset::AsIs},
      // A CHAR line outside the header says nothing about the file.
      {"0 HEAD\n0 @I1@ INDI\n1 CHAR UTF-8\n", GedcomCharset::AsIs},
  };
  for (const Case& c : cases) {
    GedcomLineReader reader = GedcomLineReader::FromBytes(c.header + "0 TRLR\n");
    reader.DetectCharset();
    EXPECT_EQ(reader.Charset(), c.charset) << c.header;
    std::string line;
    reader.ReadLine(line);
    EXPECT_EQ(line, "0 HEAD") << "the reader starts again at the first line";
  }
}

TEST(GedcomLineReader, ConvertsLinesToCodePage437AsTheyAreRead) {
  const Read r = ReadAll(
      "\xEF\xBB\xBF"
      "0 HEAD\n1 CHAR UTF-8\n1 NAME Jos\xC3\xA9 /M\xC3\xBCller/\n"
      "2 PLAC Z\xC3\xBCrich, \xC5\x81\xC3\xB3\x64\xC5\xBA\n",
      true);
  ASSERT_EQ(r.lines.size(), 4u);
  EXPECT_EQ(r.lines[0], "0 HEAD");
  EXPECT_EQ(r.lines[2], "1 NAME Jos\x82 /M\x81ller/");
  EXPECT_EQ(r.lines[3],
            "2 PLAC Z\x81rich, L\xA2"
            "dz");
}

// UTF-16 bytes of a text, with the byte-order mark.
std::string Utf16(const std::u32string& text, bool bigEndian) {
  std::string bytes;
  const auto unit = [&](char32_t u) {
    const char high = static_cast<char>(u >> 8);
    const char low = static_cast<char>(u & 0xFF);
    bytes += bigEndian ? std::string{high, low} : std::string{low, high};
  };
  unit(0xFEFF);
  for (char32_t ch : text) {
    if (ch < 0x10000) {
      unit(ch);
    } else {
      unit(0xD800 + ((ch - 0x10000) >> 10));
      unit(0xDC00 + ((ch - 0x10000) & 0x3FF));
    }
  }
  return bytes;
}

// A file in UTF-16 of either byte order is read as its UTF-8 form would be:
// bytes of a line end inside a character end no line, and a surrogate pair
// split between two blocks of the file is one character.
TEST(GedcomLineReader, Utf16FilesOfEitherByteOrderAreReadAsUtf8) {
  std::u32string text = U"0 HEAD\r\n1 CHAR UNICODE\r\n1 NAME Jos\u00E9 /\u0141\u0A0D/\r\n";
  // The pair's first unit ends the first 6666 bytes read of the file.
  while (text.size() + 120 < 3331) text += U"1 NOTE " + std::u32string(100, U'a') + U"\r\n";
  const size_t pad = 3331 - text.size() - 7;
  text += U"1 NOTE " + std::u32string(pad, U'x') + U"\U0001F600\u00E9\r\n0 TRLR";
  for (const bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian);
    const Read r = ReadAll(Utf16(text, bigEndian), true);
    ASSERT_GE(r.lines.size(), 5u);
    EXPECT_EQ(r.lines[0], "0 HEAD");
    EXPECT_EQ(r.lines[2], "1 NAME Jos\x82 /L?/");
    EXPECT_EQ(r.lines[r.lines.size() - 2], "1 NOTE " + std::string(pad, 'x') + "?\x82");
    EXPECT_EQ(r.lines.back(), "0 TRLR");
    EXPECT_EQ(r.terminated, static_cast<int>(r.lines.size()) - 1);
  }
}

TEST(GedcomCharset, ConversionTable) {
  struct Case {
    std::string in;
    GedcomCharset charset;
    std::string out;
  };
  const std::vector<Case> cases = {
      // UTF-8: code page 437 forms, unaccented letters, decomposed accents, "?".
      {"\xC3\xA9\xC3\xA8\xC3\xB1\xC3\x91\xC3\x9F", GedcomCharset::Utf8, "\x82\x8A\xA4\xA5\xE1"},
      {"\xC5\xA0\xC4\x8D\xC5\x93", GedcomCharset::Utf8, "Scoe"},
      {"e\xCC\x81o\xCC\x88z\xCC\x8C", GedcomCharset::Utf8, "\x82\x94z"},
      {"\xE2\x82\xAC\xE4\xB8\xAD", GedcomCharset::Utf8, "??"},
      // ANSEL: the accent comes before its letter.
      {"\xE2"
       "e\xE8"
       "u\xF0"
       "c\xA1\xB2\xE9"
       "s",
       GedcomCharset::Ansel, "\x82\x81\x87Los"},
      {"\xCF\xC3", GedcomCharset::Ansel, "\xE1?"},
      // Windows-1252.
      {"\xE9\xC5\x8A\x9C\x80\x81", GedcomCharset::Windows1252, "\x82\x8FSoe??"},
      // Bytes as they stand.
      {"\x82\x81\xFF", GedcomCharset::AsIs, "\x82\x81\xFF"},
  };
  for (const Case& c : cases) EXPECT_EQ(gedcom::ConvertToCp437(c.in, c.charset), c.out) << c.in;
}

// Every character of a UTF-8 line converts as the character on its own does,
// whether it stands among ASCII letters or not; a NUL and an undefined
// Windows-1252 byte stay as they were.
TEST(GedcomCharset, EveryCharacterOfALineConvertsAsTheCharacterAlone) {
  const auto isSkipped = [](char32_t ch) {
    return ch == 0 || ch == 0xFEFF || (ch >= 0xD800 && ch <= 0xDFFF) ||
           (ch >= 0x0300 && ch <= 0x036F) || (ch >= 0xFE20 && ch <= 0xFE2F);
  };
  for (char32_t ch = 1; ch < 0x11000; ++ch) {
    if (isSkipped(ch)) continue;
    std::string utf8;
    text::AppendUtf8(utf8, ch);
    const std::string alone = gedcom::UnicodeCharToCp437(ch);
    ASSERT_EQ(gedcom::ConvertToCp437("ab" + utf8 + "c" + utf8, GedcomCharset::Utf8),
              "ab" + alone + "c" + alone)
        << "U+" << std::hex << static_cast<uint32_t>(ch);
  }
  EXPECT_EQ(gedcom::ConvertToCp437(std::string("a\0b", 3), GedcomCharset::Windows1252), "a?b");
  EXPECT_EQ(gedcom::ConvertToCp437(std::string("a\0b", 3), GedcomCharset::Utf8),
            std::string("a\0b", 3));
}

// The reader keeps a line as it stands when ConversionChangesLine says the
// conversion would not change it: for every set and every single byte, and
// for lines of plain text, control bytes and accented letters, that answer
// agrees with the conversion itself.
TEST(GedcomCharset, ALineIsSaidToChangeExactlyWhenItsConversionChangesIt) {
  std::vector<std::string> lines = {"",
                                    "1 NAME John /Smith/",
                                    "2 PLAC a\tb",
                                    "2 DATE 1 JAN 1900\x7F",
                                    std::string("a\0b", 3),
                                    "Z\xC3\xBCrich",
                                    "M\xE8re",
                                    "\xE2"
                                    "e",
                                    "\xEF\xBB\xBF"
                                    "0 HEAD"};
  for (int byte = 0; byte < 256; ++byte)
    lines.push_back("x" + std::string(1, static_cast<char>(byte)));
  for (GedcomCharset set :
       {GedcomCharset::AsIs, GedcomCharset::Utf8, GedcomCharset::Ansel, GedcomCharset::Windows1252})
    for (const std::string& line : lines)
      EXPECT_EQ(gedcom::ConversionChangesLine(line, set), gedcom::ConvertToCp437(line, set) != line)
          << static_cast<int>(set) << " " << line;
}

TEST(GedcomLineTests, PositionsOfTagsAndIdentifiers) {
  EXPECT_TRUE(gedcom::TagAt3("2 TITL Rev.", "TITL"));
  EXPECT_TRUE(gedcom::TagAt3("1 TITL Dr", "TITL"));
  EXPECT_FALSE(gedcom::TagAt3("1 NOTE TITL", "TITL"));
  EXPECT_FALSE(gedcom::TagAt3("10 TITL x", "TITL"));
  EXPECT_EQ(gedcom::LevelOf("2 DATE"), 2);
  EXPECT_EQ(gedcom::LevelOf("x DATE"), 0);
  EXPECT_EQ(gedcom::LevelOf(""), 0);
  EXPECT_EQ(gedcom::RecordXref("0 @I12@ INDI"), "I12");
  EXPECT_EQ(gedcom::RecordXref("0 @ABCDEFGHIJKLMNOP@ INDI"), "ABCDEFGHIJ");
  EXPECT_EQ(gedcom::RecordXref("0 @"), "");
  EXPECT_EQ(gedcom::PointerXref("1 CHIL @I7@", 9), "I7");
  EXPECT_EQ(gedcom::PointerXref("1 CHIL", 9), "");
}

}  // namespace
