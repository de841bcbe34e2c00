// The fatal-error report: an unexpected failure ends the program with a small
// report at the bottom of the screen (error number, code location, class and
// message), one key, and the error number as exit code.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/dos_error.h"

namespace tui {

// "DOS", "I/O", "CRITICAL", "FATAL" or "???" for the error number.
std::string ErrorClass(int number);
// The class, " ERROR: " and the message, e.g. "I/O ERROR: Disk read error";
// an error without a message shows its number.
std::string ErrorText(int number);
// The 16-bit value as four upper-case hexadecimal digits.
std::string HexWord(uint16_t value);

// The three lines of the report as they read on the screen: the runtime
// error line, the message line (star in column 58 unless the message covers
// it) and "press a key".
std::array<std::string, 3> ErrorReportLines(int number, platform::ErrorLocation where);

// Writes the report from column 1, row 24 as scrolling console output (the
// last line scrolls the screen up one row), waits for one key and restores
// the normal cursor.
void ShowErrorReport(int number, platform::ErrorLocation where);

enum class FailureReport {
  Framed,       // the report above, on the screen (KSGED, KSASCII)
  RuntimeLine,  // only the one-line "Runtime error" notice on standard error (Datamend)
};

// Runs the program body and ends it the way every program ends: a DosError
// (or a heap overflow or range failure of the library) is reported and its
// number returned; ProgramExit returns its code; a normal end shows nothing
// and returns the body's result. The terminal is given back to the shell on
// every path, and the report is also written to standard error so that it
// stays readable after the screen is restored.
int RunProgram(const std::function<int()>& body, FailureReport report = FailureReport::Framed);

}  // namespace tui
