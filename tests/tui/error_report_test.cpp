/*
 * Checks how a program ends on an error: the message for a number, the three report lines, their
 * place on the screen and the exit code from RunProgram. The framed report waits for a key, so
 * tests that show it first queue one with Term().Script, and Pending() then tells whether it was
 * taken. Standard error is captured around RunProgram, because the report is written there too.
 */
#include "tui/error_report.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "platform/dos_error.h"
#include "toolkit_fixture.h"

namespace {

using platform::ErrorLocation;

class ErrorReportTest : public ToolkitTest {
 protected:
  // Marks every row with its number so that the scroll shows.
  void MarkRows() {
    for (int row = 1; row <= 25; ++row)
      tui::WriteText(1, row, tui::Yellow, tui::Blue, "row " + std::to_string(row));
  }
  static std::string Row(int row) { return platform::RowText(Grid(), row); }
  // Removes blanks at the right end only, so a comparison still notices text that does not start
  // in column 1.
  static std::string Trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
};

TEST(ErrorText, ClassAndMessage) {
  struct Case {
    int number;
    const char* text;
  };
  // The class follows from the range: numbers up to 99 are DOS errors, 100 to 149 I/O, 150 to 199
  // critical and 200 to 249 fatal. Zero, negative numbers and those from 250 have no class. A
  // number without a message of its own, such as 18, is shown as digits.
  const Case cases[] = {
      {2, "DOS ERROR: File not found"},
      {5, "DOS ERROR: File access denied"},
      {17, "DOS ERROR: Can't rename across drives"},
      {18, "DOS ERROR: 18"},
      {99, "DOS ERROR: 99"},
      {100, "I/O ERROR: Disk read error"},
      {106, "I/O ERROR: Bad numeric format"},
      {149, "I/O ERROR: 149"},
      {150, "CRITICAL ERROR: Disk is write-protected"},
      {152, "CRITICAL ERROR: Drive not ready"},
      {162, "CRITICAL ERROR: Hardware failure"},
      {199, "CRITICAL ERROR: 199"},
      {200, "FATAL ERROR: Division by zero"},
      {207, "FATAL ERROR: Bad floating point operation"},
      {249, "FATAL ERROR: 249"},
      {250, "??? ERROR: 250"},
      {255, "??? ERROR: 255"},
      {0, "??? ERROR: 0"},
      {-3, "??? ERROR: -3"},
  };
  for (const Case& c : cases) EXPECT_EQ(tui::ErrorText(c.number), c.text) << c.number;
}

TEST(ErrorText, HexWordIsFourUpperCaseDigits) {
  EXPECT_EQ(tui::HexWord(0), "0000");
  EXPECT_EQ(tui::HexWord(0x34), "0034");
  EXPECT_EQ(tui::HexWord(0x1A2B), "1A2B");
  EXPECT_EQ(tui::HexWord(0xBEEF), "BEEF");
  EXPECT_EQ(tui::HexWord(0xFFFF), "FFFF");
}

TEST(ErrorText, ReportLines) {
  auto lines = tui::ErrorReportLines(100, {0x1A2B, 0x0034});
  EXPECT_EQ(lines[0], "*        Runtime error #100 at location 1A2B:0034        *");
  EXPECT_EQ(lines[0].size(), 58u);
  EXPECT_EQ(lines[1], "*        I/O ERROR: Disk read error" + std::string(22, ' ') + "*");
  EXPECT_EQ(lines[2], "press a key");

  lines = tui::ErrorReportLines(5, {0, 0x10});
  // The number is set right in three places, so the line keeps its width of 58 for short numbers.
  EXPECT_EQ(lines[0], "*        Runtime error #  5 at location 0000:0010        *");

  // A message longer than the frame covers the right-hand star.
  lines = tui::ErrorReportLines(155, {1, 2});
  // Nine characters stand before the message of 50, so it ends at 59, one past the frame.
  EXPECT_EQ(lines[1], "*        CRITICAL ERROR: Bad drive request structure length");
}

TEST_F(ErrorReportTest, ReportScrollsTheScreenUpOneRowAndWaitsForAKey) {
  MarkRows();
  Term().Script({"x"});
  // Hidden beforehand so that the cursor shape checked at the end proves that the report restored
  // it.
  tui::CursorHidden();
  tui::ShowErrorReport(100, {0x1A2B, 0x0034});

  EXPECT_EQ(Trimmed(Row(1)), "row 2");
  // After the scroll the old rows 24 and 25 stand on 23 and 24, where the report covers them. Row
  // 23 is therefore the last old row still to be seen.
  EXPECT_EQ(Trimmed(Row(22)), "row 23");
  EXPECT_EQ(Trimmed(Row(23)), "*        Runtime error #100 at location 1A2B:0034        *");
  EXPECT_EQ(Trimmed(Row(24)), "*        I/O ERROR: Disk read error" + std::string(22, ' ') + "*");
  EXPECT_EQ(Trimmed(Row(25)), "press a key");
  EXPECT_EQ(tui::ReadCell(1, 23).attr, 7);
  EXPECT_EQ(tui::ReadCell(80, 25).attr, 7);  // the new row is blank light grey on black
  EXPECT_EQ(tui::ReadCell(1, 22).attr, tui::MakeAttr(tui::Yellow, tui::Blue));
  EXPECT_EQ(Term().Pending(), 0u);
  tui::CursorInfo cursor = tui::GetCursor();
  // The prompt has 11 characters and the cursor waits right behind it.
  EXPECT_EQ(cursor.column, 12);
  EXPECT_EQ(cursor.row, 25);
  EXPECT_EQ(cursor.start, 6);  // the normal cursor is back
  EXPECT_EQ(cursor.end, 7);
}

TEST_F(ErrorReportTest, TheWaitIgnoresTheProgramsKeyHooks) {
  int hookCalls = 0;
  // Both hooks only count their calls. The count must stay 0 although the queued F1 is read.
  tui::Keyboard().keyHook = [&](uint8_t&) { ++hookCalls; };
  tui::Keyboard().idleHook = [&] { ++hookCalls; };
  Term().Script({"F1"});
  tui::ShowErrorReport(2, {});
  EXPECT_EQ(hookCalls, 0);
  EXPECT_EQ(Term().Pending(), 0u);
}

TEST_F(ErrorReportTest, AFileFailureEndsTheProgramWithTheReport) {
  MarkRows();
  Term().Script({"Enter"});
  testing::internal::CaptureStderr();
  int code = tui::RunProgram([]() -> int {
    throw platform::DosError(100, ErrorLocation{0x1A2B, 0x0034}, "PERSON.DAT");
  });
  std::string errors = testing::internal::GetCapturedStderr();
  // The error number itself becomes the exit code.
  EXPECT_EQ(code, 100);
  EXPECT_TRUE(Term().WasShutDown());
  EXPECT_EQ(Term().Pending(), 0u);
  EXPECT_EQ(Trimmed(Row(23)), "*        Runtime error #100 at location 1A2B:0034        *");
  EXPECT_EQ(Trimmed(Row(25)), "press a key");
  EXPECT_EQ(errors,
            "*        Runtime error #100 at location 1A2B:0034        *\n"
            "*        I/O ERROR: Disk read error                      *\n"
            "press a key\n");
}

TEST_F(ErrorReportTest, TheReportShowsWhereFailDosWasCalled) {
  Term().Script({"Enter"});
  platform::ErrorLocation where{};
  testing::internal::CaptureStderr();
  // FailDos must stay on the line directly below the LocationOf call. The location is that of the
  // line above, and the check adds 1 to its offset, so a line put between the two breaks the test.
  int code = tui::RunProgram([&]() -> int {
    where = platform::LocationOf(std::source_location::current());
    platform::FailDos(2, "CONFIG.DAT");
  });
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 2);
  EXPECT_EQ(Trimmed(Row(23)),
            "*        Runtime error #  2 at location " + tui::HexWord(where.segment) + ":" +
                tui::HexWord(static_cast<uint16_t>(where.offset + 1)) + "        *");
  // Star, blanks and message make 34 characters; the padding behind them is left out.
  EXPECT_EQ(Trimmed(Row(24)).substr(0, 34), "*        DOS ERROR: File not found");
}

TEST_F(ErrorReportTest, ANormalEndShowsNothing) {
  MarkRows();
  // No key is queued here, so a report that waited for one would end the test with
  // ScriptExhausted.
  auto before = Grid().cells;
  testing::internal::CaptureStderr();
  int code = tui::RunProgram([] { return 0; });
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Grid().cells, before);
  EXPECT_TRUE(Term().WasShutDown());
}

TEST_F(ErrorReportTest, ProgramExitEndsWithItsCodeAndNoReport) {
  MarkRows();
  auto before = Grid().cells;
  testing::internal::CaptureStderr();
  // ProgramExit is a wanted end and not a failure: its code is returned, and the screen stays as
  // it was.
  int code = tui::RunProgram([]() -> int { throw platform::ProgramExit(3); });
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(code, 3);
  EXPECT_EQ(Grid().cells, before);
  EXPECT_TRUE(Term().WasShutDown());
}

TEST_F(ErrorReportTest, LibraryFailuresAreReportedAsHeapOverflowAndRangeCheck) {
  struct Case {
    std::function<int()> body;
    int number;
    std::string message;
  };
  // Exceptions of the standard library get the runtime error numbers too: bad_alloc becomes 203,
  // and the out_of_range that at() throws becomes 201.
  const Case cases[] = {
      {[]() -> int { throw std::bad_alloc(); }, 203, "FATAL ERROR: Heap overflow"},
      {[]() -> int { return std::string("ab").at(5); }, 201, "FATAL ERROR: Range check"},
  };
  for (const Case& c : cases) {
    // RunProgram shuts the terminal down, so each case needs the toolkit started again.
    StartToolkit(true);
    Term().Script({"Esc"});
    testing::internal::CaptureStderr();
    EXPECT_EQ(tui::RunProgram(c.body), c.number);
    testing::internal::GetCapturedStderr();
    // The message begins after the star and eight blanks, at index 9.
    EXPECT_EQ(Trimmed(Row(24)).substr(9, c.message.size()), c.message);
  }
}

TEST_F(ErrorReportTest, WithoutTheFramedReportOnlyTheRuntimeLineIsWritten) {
  MarkRows();
  auto before = Grid().cells;
  testing::internal::CaptureStderr();
  int code = tui::RunProgram(
      []() -> int {
        throw platform::DosError(5, ErrorLocation{0x00AB, 0x0102}, "CONFIG.DAT");
      },
      tui::FailureReport::RuntimeLine);
  // This line gives the number without padding. No key is queued, as this form does not wait for
  // one, and the screen must stay untouched.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Runtime error 5 at 00AB:0102.\n");
  EXPECT_EQ(code, 5);
  EXPECT_EQ(Grid().cells, before);
  EXPECT_TRUE(Term().WasShutDown());
}

TEST_F(ErrorReportTest, AnEmptyKeyScriptStillEndsTheTestAndReleasesTheTerminal) {
  testing::internal::CaptureStderr();
  // Without a queued key the wait of the report throws ScriptExhausted. RunProgram must let it
  // through instead of reporting it as a failure of the program, and still shut the terminal down
  // on the way out.
  EXPECT_THROW(tui::RunProgram([]() -> int { platform::FailDos(100); }), platform::ScriptExhausted);
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(Term().WasShutDown());
}

}  // namespace
