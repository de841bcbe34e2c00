#include "gedcom/line_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_program_dir.h"

namespace {

using test_support::ReadHostText;
using test_support::TempProgramDir;

// Lines written through a LineWriter into OUT.GED, and the progress calls.
struct Written {
  std::string file;
  int progressCalls = 0;
};

template <class Write>
Written WriteThrough(const Write& write) {
  TempProgramDir dir;
  Written result;
  platform::TextWriter sink = platform::TextWriter::Create("OUT.GED");
  gedcom::LineWriter lines(sink, [&result] { ++result.progressCalls; });
  write(lines);
  sink.Close();
  result.file = ReadHostText(dir.Path("OUT.GED"));
  return result;
}

TEST(GedcomLineWriter, LinesAreCutAndKeptWhole) {
  struct Case {
    std::string text;
    std::string written;
  };
  const std::vector<Case> cases = {
      {"0 HEAD", "0 HEAD\r\n"},
      {"", "\r\n"},
      {"1 NOTE a\rb\nc", "1 NOTE a b c\r\n"},
      {std::string(300, 'x'), std::string(255, 'x') + "\r\n"},
  };
  for (const Case& c : cases) {
    const Written w = WriteThrough([&c](gedcom::LineWriter& l) { l.WriteLine(c.text); });
    EXPECT_EQ(w.file, c.written) << c.text;
    EXPECT_EQ(w.progressCalls, 1);
  }
  const Written quiet =
      WriteThrough([](gedcom::LineWriter& l) { l.WriteLineWithoutProgress("1 CHAR IBMPC"); });
  EXPECT_EQ(quiet.file, "1 CHAR IBMPC\r\n");
  EXPECT_EQ(quiet.progressCalls, 0);
}

TEST(GedcomLineWriter, LongTextsGoOnInConcLinesCutBesideNonBlanks) {
  // The first line has room for 248 characters of the text, up to "c"; the
  // blank after it may not begin the next piece, so the cut comes before "c".
  const std::string text = std::string(246, 'a') + "bc d" + std::string(20, 'e');
  const Written w =
      WriteThrough([&text](gedcom::LineWriter& l) { l.WriteContinuedLine("1 NOTE ", text); });
  const std::string first = "1 NOTE " + std::string(246, 'a') + "b";
  EXPECT_EQ(w.file, first + "\r\n2 CONC c d" + std::string(20, 'e') + "\r\n");
  EXPECT_EQ(w.progressCalls, 2);
}

}  // namespace

namespace {

// The standard form: code page 437 texts written as UTF-8, 255 characters a
// line counted before the conversion, control characters as blanks.
TEST(GedcomLineWriter, Utf8LinesKeepEveryCharacterAndTheirLength) {
  TempProgramDir dir;
  platform::TextWriter sink = platform::TextWriter::Create("OUT.GED");
  gedcom::LineWriter lines(sink, nullptr, gedcom::LineCharset::Utf8);
  lines.WriteLine(
      "1 NAME Ren\x82"
      "e /M\x81ller/");
  lines.WriteLine("1 NOTE \x15 3\ta\rb\x01");
  lines.WriteLine(std::string(300, '\x82'));
  lines.WriteContinuedLine("2 NOTE ", std::string(250, 'x') + "yz", "3 CONC ");
  lines.WriteLine(std::string("1 NOTE \0\n\x7F\xFF\xE1", 12));
  sink.Close();
  std::string e255;
  for (int i = 0; i < 255; ++i) e255 += "\xC3\xA9";
  EXPECT_EQ(ReadHostText(dir.Path("OUT.GED")),
            "1 NAME Ren\xC3\xA9"
            "e /M\xC3\xBCller/\r\n"
            "1 NOTE \xC2\xA7 3 a b\xE2\x98\xBA\r\n" +
                e255 + "\r\n2 NOTE " + std::string(248, 'x') +
                "\r\n3 CONC xxyz\r\n"
                "1 NOTE   \xE2\x8C\x82\xC2\xA0\xC3\x9F\r\n");
}

}  // namespace
