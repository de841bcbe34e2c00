/*
 * Turns a failure that escapes the program body into a report for the user and an exit code.
 * RunProgram catches the exception, reduces it to a number and a code location, and hands both to
 * ReportFailure, which draws the framed report or prints a single line. The framed report is
 * written straight into the display's cell grid, waits for a key, and is repeated on standard
 * error once the terminal has been given back. The text builders serve both the screen and the
 * standard error form, so a change to one of them shows in both places.
 */
#include "tui/error_report.h"

#include <algorithm>
#include <iostream>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/terminal.h"
#include "text/cp437.h"
#include "text/text_utils.h"
#include "tui/screen.h"

namespace tui {

namespace {

// The numbers reported for std::bad_alloc and std::out_of_range; their texts are found in
// kMessages under the same codes.
constexpr int kHeapOverflow = 203;
constexpr int kRangeCheck = 201;
constexpr int kStarColumn = 58;
constexpr int kReportRow = 24;
constexpr uint8_t kReportAttr = 7;  // light grey on black
constexpr int kKeyWaitMs = 50;

// Codes missing here are still reported: ErrorText then shows the number, so 7 gives "DOS ERROR:
// 7".
constexpr std::pair<int, const char*> kMessages[] = {
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "File access denied"},
    {6, "Bad file handle"},
    {12, "Bad file access code"},
    {15, "Bad drive number"},
    {16, "Can't remove current dir"},
    {17, "Can't rename across drives"},
    {100, "Disk read error"},
    {101, "Disk write error"},
    {102, "File not assigned"},
    {103, "File not open"},
    {104, "File not open for input"},
    {105, "File not open for output"},
    {106, "Bad numeric format"},
    {150, "Disk is write-protected"},
    {151, "Unknown diskette unit"},
    {152, "Drive not ready"},
    {153, "Unknown command"},
    {154, "CRC error in data"},
    {155, "Bad drive request structure length"},
    {156, "Disk seek error"},
    {157, "Unknown diskette type"},
    {158, "Sector not found"},
    {159, "Printer out of paper"},
    {160, "Device write fault"},
    {161, "Device read fault"},
    {162, "Hardware failure"},
    {200, "Division by zero"},
    {201, "Range check"},
    {202, "Stack overflow"},
    {203, "Heap overflow"},
    {204, "Bad pointer operation"},
    {205, "Floating point overflow"},
    {206, "Floating point underflow"},
    {207, "Bad floating point operation"},
};

// With a number of three characters the line is 24 + 3 + 13 + 9 + 9 = 58 characters long, which
// puts its closing star in kStarColumn, in line with the star of the message line. Changing the
// wording moves that star.
std::string RuntimeErrorLine(int number, platform::ErrorLocation where) {
  return "*        Runtime error #" + text::IntToText(number, 3) + " at location " +
         HexWord(where.segment) + ":" + HexWord(where.offset) + "        *";
}

// The message line is written as a star in column 58, a carriage return and
// the message from column 1.
std::string MessageLineOutput(int number) {
  // The carriage return makes the message overwrite the blanks, and the star too if it is long
  // enough. Error 155 does that: 9 leading characters and 50 of text reach column 59.
  return std::string(kStarColumn - 1, ' ') + "*\r*        " + ErrorText(number);
}

// Text written to the screen the way console output goes: from the cursor
// on, CR back to column 1, LF down a row, wrapping at column 80 and
// scrolling the whole screen up a row below the last one.
struct Console {
  // Both count from 1 and stay on the screen between characters, because Write wraps and scrolls
  // as soon as an edge is passed.
  int column = 1;
  int row = 1;

  void ScrollUp() {
    auto& cells = platform::TheDisplay().grid.cells;
    // The ranges overlap, which std::copy allows here because the destination begins before the
    // source.
    std::copy(cells.begin() + platform::kScreenColumns, cells.end(), cells.begin());
    std::fill(cells.end() - platform::kScreenColumns, cells.end(),
              platform::Cell{' ', kReportAttr});
  }
  void LineFeed() {
    if (row == platform::kScreenRows)
      ScrollUp();
    else
      ++row;
  }
  void Write(std::string_view text) {
    for (char c : text) {
      if (c == '\r') {
        column = 1;
      } else if (c == '\n') {
        LineFeed();
      } else {
        platform::TheDisplay().grid.At(column, row) =
            platform::Cell{static_cast<uint8_t>(c), kReportAttr};
        // The wrap follows the 80th character at once, not the next one, so a line of exactly 80
        // characters followed by CR LF leaves an empty row.
        if (++column > platform::kScreenColumns) {
          column = 1;
          LineFeed();
        }
      }
    }
    MoveCursor(column, row);
  }
};

// One key read straight from the terminal: the program's key hooks belong to
// screens that are no longer running.
void WaitForAnyKey() {
  // Shows the grid first; otherwise the program would wait for a key with the report still unseen.
  platform::PresentScreen();
  while (!platform::TheDisplay().backend->ReadKey(kKeyWaitMs)) {
  }
}

void WriteToStandardError(const std::array<std::string, 3>& lines) {
  for (const std::string& line : lines) std::cerr << text::Cp437ToUtf8(line) << '\n';
  std::cerr.flush();
}

struct Failure {
  int number;
  platform::ErrorLocation where;
};

void ReportFailure(const Failure& failure, FailureReport report) {
  if (report == FailureReport::Framed) {
    ShowErrorReport(failure.number, failure.where);
    // Shutdown comes after the key wait and before the standard error output. TerminalRelease
    // calls it again when RunProgram ends, so the backend must accept a second call.
    platform::TheDisplay().backend->Shutdown();
    WriteToStandardError(ErrorReportLines(failure.number, failure.where));
    return;
  }
  platform::TheDisplay().backend->Shutdown();
  std::cerr << "Runtime error " << failure.number << " at " << HexWord(failure.where.segment) << ":"
            << HexWord(failure.where.offset) << "." << std::endl;
}

// Gives the terminal back on every way out, including a failure that escapes
// the report itself.
struct TerminalRelease {
  TerminalRelease() = default;
  TerminalRelease(const TerminalRelease&) = delete;
  TerminalRelease& operator=(const TerminalRelease&) = delete;
  // Runs during stack unwinding too, where an exception leaving a destructor would end the
  // process; Shutdown must therefore not throw.
  ~TerminalRelease() { platform::TheDisplay().backend->Shutdown(); }
};

}  // namespace

std::string ErrorClass(int number) {
  if (number >= 1 && number <= 99) return "DOS";
  if (number >= 100 && number <= 149) return "I/O";
  if (number >= 150 && number <= 199) return "CRITICAL";
  if (number >= 200 && number <= 249) return "FATAL";
  return "???";
}

std::string ErrorText(int number) {
  std::string message = std::to_string(number);
  for (const auto& [code, text] : kMessages)
    if (code == number) message = text;
  return ErrorClass(number) + " ERROR: " + message;
}

std::string HexWord(uint16_t value) {
  constexpr const char* kDigits = "0123456789ABCDEF";
  std::string text(4, '0');
  // Fills from the right, lowest four bits first: 0x1A2F sets F, 2, A, then 1. Small values keep
  // their leading zeros.
  for (int i = 3; i >= 0; --i, value = static_cast<uint16_t>(value >> 4))
    text[static_cast<size_t>(i)] = kDigits[value & 0xF];
  return text;
}

// Builds without a carriage return what MessageLineOutput leaves on the screen. A short message
// replaces the start of the 58-character line and the star survives; for the 59 characters of
// error 155 the first 58 replace the whole line and the last one is appended.
std::array<std::string, 3> ErrorReportLines(int number, platform::ErrorLocation where) {
  std::string message = "*        " + ErrorText(number);
  std::string shown = std::string(kStarColumn - 1, ' ') + "*";
  shown.replace(0, std::min(message.size(), shown.size()), message.substr(0, shown.size()));
  if (message.size() > shown.size()) shown += message.substr(shown.size());
  return {RuntimeErrorLine(number, where), shown, "press a key"};
}

void ShowErrorReport(int number, platform::ErrorLocation where) {
  // The first line goes to row 24 and the message to row 25; the line feed after the message
  // scrolls, so the three lines end up in rows 23, 24 and 25.
  Console console{1, kReportRow};
  console.Write(RuntimeErrorLine(number, where) + "\r\n");
  console.Write(MessageLineOutput(number) + "\r\n");
  console.Write("press a key");
  WaitForAnyKey();
  CursorNormal();
  platform::PresentScreen();
}

int RunProgram(const std::function<int()>& body, FailureReport report) {
  // Declared before the try block so that it outlives the report and also covers exceptions not
  // caught below, which pass on to the caller.
  TerminalRelease release;
  std::optional<Failure> failure;
  try {
    return body();
  } catch (const platform::DosError& error) {
    failure = Failure{error.Number(), error.Where()};
  } catch (const platform::ProgramExit& exit) {
    return exit.Code();
  } catch (const std::bad_alloc&) {
    failure = Failure{kHeapOverflow, {}};
  } catch (const std::out_of_range&) {
    failure = Failure{kRangeCheck, {}};
  }
  // Reached only from a handler that has set failure, since the other paths return. Reporting
  // happens outside the handlers, when the caught exception is already gone.
  ReportFailure(*failure, report);
  return failure->number;
}

}  // namespace tui
