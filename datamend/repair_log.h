// Datamend's running log. On the screen it is a text window inside the
// full-screen frame (columns 3-78, rows 5-22) that scrolls as lines are added;
// questions are asked in place at the log position. In batch mode the same
// lines go to a stream (standard output); tests capture them in memory.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace datamend {

constexpr int kLogLeft = 3;
constexpr int kLogTop = 5;
constexpr int kLogRight = 78;
constexpr int kLogBottom = 22;
constexpr int kLogWidth = kLogRight - kLogLeft + 1;   // 76
constexpr int kLogHeight = kLogBottom - kLogTop + 1;  // 18

enum class LogOutput {
  Window,   // the log window of the screen
  Stream,   // one text line per log line (batch mode)
  Capture,  // kept in RepairLogState::lines (tests, benchmark)
};

struct RepairLogState {
  LogOutput output = LogOutput::Capture;
  std::FILE* stream = nullptr;     // Stream output
  std::vector<std::string> lines;  // Capture output, error lines as "ERROR! - ..."
  // Log position: column and row inside the window, 1-based.
  int column = 1;
  int row = 1;
  uint8_t normalAttr = 7 + 16 * 1;  // LightGray on Blue
  uint8_t errorAttr = 12 + 16 * 1;  // LightRed on Blue
  std::chrono::steady_clock::time_point lastPresent{};
};
RepairLogState& RepairLog();
// Starts an empty log with the given output, at the window's top left.
void ResetRepairLog(LogOutput output, std::FILE* stream = nullptr);

// The two log attributes from the palette chosen by ChooseColourSet:
// normal LightGray + 16 * Blue, error LightRed + 16 * Blue.
void ComputeLogAttributes();

// Writes a line of the log (an empty text only ends the line). Text written
// on the window replaces the rest of its row, so a line written where a
// question was asked reads cleanly.
void LogLine(std::string_view text);
// Log lines made ready once, for the lines the passes write for every record
// and flag (close to a million in a large database): their stream form is
// converted once instead of for every line.
class PreparedLogLines {
 public:
  PreparedLogLines() = default;
  explicit PreparedLogLines(std::string_view line) { Add(line); }
  void Add(std::string_view line);  // code page 437
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  friend void LogLines(const PreparedLogLines& lines);
  friend void LogNumberedLine(const PreparedLogLines& lines, uint32_t n);
  std::vector<std::string> lines_;
  std::string streamForm_;  // the lines in UTF-8, each but the last ended
};
void LogLines(const PreparedLogLines& lines);
// The lines, the last followed by the number in decimal.
void LogNumberedLine(const PreparedLogLines& lines, uint32_t n);

// The error line: "ERROR!" blinking in the error attribute, then " - " and
// the message in the error attribute.
void LogError(std::string_view message);

// Screen position of the log position, where a question's field is placed.
int LogScreenColumn();
int LogScreenRow();

// The log's text into the grid, before the screen is read or a key awaited.
void DrawLogWindow();
// The window's cells as the screen shows them now (the frame just drawn, a
// question answered in place) become the log's text.
void KeepScreenInLog();

// While a LogLineBatch lives, stream lines gather in memory and go out in
// large writes (the passes log close to a million lines); otherwise, and when
// it ends, each line is on the stream as soon as it is logged.
class LogLineBatch {
 public:
  LogLineBatch();
  ~LogLineBatch();
  LogLineBatch(const LogLineBatch&) = delete;
  LogLineBatch& operator=(const LogLineBatch&) = delete;
};

// Shows the window on the terminal now (the passes show it every few
// hundredths of a second while they log).
void PresentLog();

}  // namespace datamend
