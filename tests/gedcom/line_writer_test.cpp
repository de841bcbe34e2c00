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
