// The one failure mechanism of the programs: a DOS error number and the place
// that raised it. A fatal failure is thrown as DosError and ends the program
// through the error report; the error number becomes the exit code.
#pragma once

#include <cstdint>
#include <source_location>
#include <stdexcept>
#include <string>

namespace platform {

// Two 16-bit words that identify the failing place, shown as SSSS:OOOO.
// The segment is a hash of the source file name, the offset its line.
struct ErrorLocation {
  uint16_t segment = 0;
  uint16_t offset = 0;
};

ErrorLocation LocationOf(const std::source_location& where);

class DosError : public std::runtime_error {
 public:
  DosError(int number, ErrorLocation where, const std::string& detail);
  int Number() const { return number_; }
  ErrorLocation Where() const { return where_; }

 private:
  int number_;
  ErrorLocation where_;
};

// Throws DosError with the caller's location. `detail` (a file name, say) is
// kept for logs and standard error, never shown in the framed report.
[[noreturn]] void FailDos(int number, const std::string& detail = {},
                          std::source_location where = std::source_location::current());

// Ends the program at once with an exit code (after the screen has shown
// what it must, as the form engine's misuse message does). The program's
// runner catches it, restores the terminal and returns the code.
class ProgramExit : public std::runtime_error {
 public:
  explicit ProgramExit(int code) : std::runtime_error("program exit"), code_(code) {}
  int Code() const { return code_; }

 private:
  int code_;
};

// Maps a host errno value onto the DOS error numbers of the error report:
// 2 file not found, 3 path not found, 4 too many open files, 5 access denied,
// 6 bad handle, 100 read error, 101 write error / disk full, 150 write-protected,
// 152 drive not ready, 162 hardware failure.
int DosErrorFromErrno(int err);

}  // namespace platform
