#include "datamend/repair_log.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "config/palette.h"
#include "platform/terminal.h"
#include "text/cp437.h"
#include "tui/screen.h"

namespace datamend {
namespace {

constexpr auto kPresentInterval = std::chrono::milliseconds(40);
constexpr std::string_view kErrorWord = "ERROR!";
constexpr std::string_view kErrorSeparator = " - ";

// The window's text, kept beside the grid so that a scroll moves one row
// index instead of every cell: rows form a ring, `top` is the physical row
// shown on the window's first line. The grid is brought up to date when the
// log is shown and before anything else reads the screen.
struct WindowText {
  std::array<std::array<platform::Cell, kLogWidth>, kLogHeight> rows{};
  int top = 0;
  bool stale = false;
};

WindowText& Window() {
  static WindowText window;
  return window;
}

std::array<platform::Cell, kLogWidth>& WindowRow(int row) {
  WindowText& w = Window();
  return w.rows[static_cast<size_t>((w.top + row - 1) % kLogHeight)];
}

void BlankRow(std::array<platform::Cell, kLogWidth>& row, uint8_t attr) {
  row.fill(platform::Cell{' ', attr});
}

void NewLine() {
  RepairLogState& log = RepairLog();
  log.column = 1;
  if (log.row < kLogHeight) {
    ++log.row;
    return;
  }
  WindowText& w = Window();
  w.top = (w.top + 1) % kLogHeight;
  BlankRow(WindowRow(kLogHeight), log.normalAttr);
}

void PutText(std::string_view text, uint8_t attr) {
  RepairLogState& log = RepairLog();
  for (char c : text) {
    if (log.column > kLogWidth) NewLine();
    WindowRow(log.row)[static_cast<size_t>(log.column - 1)] =
        platform::Cell{static_cast<uint8_t>(c), attr};
    ++log.column;
  }
  Window().stale = true;
}

void ClearToEndOfRow() {
  RepairLogState& log = RepairLog();
  if (log.column > kLogWidth) return;
  auto& row = WindowRow(log.row);
  for (int c = log.column; c <= kLogWidth; ++c)
    row[static_cast<size_t>(c - 1)] = platform::Cell{' ', log.normalAttr};
}

// Window content -> grid.
void RenderWindow() {
  std::vector<platform::Cell> cells;
  cells.reserve(static_cast<size_t>(kLogWidth * kLogHeight));
  for (int row = 1; row <= kLogHeight; ++row) {
    const auto& r = WindowRow(row);
    cells.insert(cells.end(), r.begin(), r.end());
  }
  tui::RestoreRect(kLogLeft, kLogTop, kLogRight, kLogBottom, cells);
  Window().stale = false;
}

void ShowWhenDue() {
  RepairLogState& log = RepairLog();
  const auto now = std::chrono::steady_clock::now();
  if (now - log.lastPresent < kPresentInterval) return;
  PresentLog();
}

bool PlainCharacter(char c) {
  return static_cast<uint8_t>(c - 32) < 95;  // 32-126
}

// Whether every character is printable ASCII, tested eight at a time: a
// word has a byte below 32 when subtracting 32 from each byte borrows into
// its top bit, and one above 126 when adding 1 sets it (or it was set).
bool PlainAscii(std::string_view text) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kTops = 0x8080808080808080;
  size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    uint64_t w = 0;
    std::memcpy(&w, text.data() + at, sizeof w);
    const uint64_t below = (w - kOnes * 32) & ~w;
    const uint64_t above = (w + kOnes) | w;
    if ((below | above) & kTops) return false;
  }
  return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(), PlainCharacter);
}

// Stream lines on their way out: kept while a batch lives, written as one
// block when it fills or the batch ends.
struct StreamBuffer {
  static constexpr size_t kSize = 64 * 1024;
  std::array<char, kSize> bytes;
  size_t used = 0;
  int batches = 0;
};
StreamBuffer pending;

void FlushStream() {
  RepairLogState& log = RepairLog();
  if (pending.used > 0 && log.stream != nullptr) {
    std::fwrite(pending.bytes.data(), 1, pending.used, log.stream);
    std::fflush(log.stream);
  }
  pending.used = 0;
}

// The texts and a line end into the buffer (a line longer than the buffer
// goes out on its own).
void AppendLine(std::string_view first, std::string_view second = {}) {
  const size_t length = first.size() + second.size() + 1;
  if (length > StreamBuffer::kSize - pending.used) {
    FlushStream();
    if (length > StreamBuffer::kSize) {
      if (!first.empty()) std::fwrite(first.data(), 1, first.size(), RepairLog().stream);
      if (!second.empty()) std::fwrite(second.data(), 1, second.size(), RepairLog().stream);
      first = second = {};
    }
  }
  char* at = pending.bytes.data() + pending.used;
  // An empty view may have no data pointer, which memcpy must not be given.
  if (!first.empty()) std::memcpy(at, first.data(), first.size());
  if (!second.empty()) std::memcpy(at + first.size(), second.data(), second.size());
  at[first.size() + second.size()] = '\n';
  pending.used += first.size() + second.size() + 1;
}

// A line of texts already in UTF-8.
void WriteStreamForm(std::string_view first, std::string_view second = {}) {
  if (RepairLog().stream == nullptr) return;
  AppendLine(first, second);
  if (pending.batches == 0) FlushStream();
}

std::string StreamFormOf(std::string_view text) {
  // Most lines are plain ASCII, which UTF-8 writes as it is.
  return PlainAscii(text) ? std::string(text) : text::Cp437ToUtf8(text);
}

void WriteStreamLine(std::string_view text) {
  if (PlainAscii(text))
    WriteStreamForm(text);
  else
    WriteStreamForm(text::Cp437ToUtf8(text));
}

}  // namespace

namespace {
// Made before the program starts (constant initialisation), so that reaching
// it, as the passes do for every record, needs no first-use check.
constinit RepairLogState state;
}  // namespace

RepairLogState& RepairLog() {
  return state;
}

void ResetRepairLog(LogOutput output, std::FILE* stream) {
  FlushStream();
  RepairLog() = RepairLogState{};
  RepairLog().output = output;
  RepairLog().stream = stream;
  Window() = WindowText{};
  for (auto& row : Window().rows) BlankRow(row, RepairLog().normalAttr);
}

void ComputeLogAttributes() {
  const config::PaletteState& p = config::Palette();
  RepairLog().normalAttr = tui::MakeAttr(p.LightGray, p.Blue);
  RepairLog().errorAttr = tui::MakeAttr(p.LightRed, p.Blue);
}

void LogLine(std::string_view text) {
  RepairLogState& log = RepairLog();
  switch (log.output) {
    case LogOutput::Capture:
      log.lines.emplace_back(text);
      return;
    case LogOutput::Stream:
      WriteStreamLine(text);
      return;
    case LogOutput::Window:
      if (!text.empty()) {
        PutText(text, log.normalAttr);
        ClearToEndOfRow();
      }
      NewLine();
      Window().stale = true;
      ShowWhenDue();
      return;
  }
}

void PreparedLogLines::Add(std::string_view line) {
  if (!lines_.empty()) streamForm_ += '\n';
  streamForm_ += StreamFormOf(line);
  lines_.emplace_back(line);
}

void LogLines(const PreparedLogLines& lines) {
  if (lines.lines_.empty()) return;
  if (RepairLog().output == LogOutput::Stream) {
    WriteStreamForm(lines.streamForm_);
    return;
  }
  for (const std::string& line : lines.lines_) LogLine(line);
}

void LogNumberedLine(const PreparedLogLines& lines, uint32_t n) {
  std::array<char, 10> digits;
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), n).ptr;
  const std::string_view number(digits.data(), static_cast<size_t>(end - digits.data()));
  if (RepairLog().output == LogOutput::Stream) {
    WriteStreamForm(lines.streamForm_, number);
    return;
  }
  for (size_t k = 0; k + 1 < lines.lines_.size(); ++k) LogLine(lines.lines_[k]);
  LogLine((lines.lines_.empty() ? std::string() : lines.lines_.back()) + std::string(number));
}

void LogError(std::string_view message) {
  RepairLogState& log = RepairLog();
  const std::string line =
      std::string(kErrorWord) + std::string(kErrorSeparator) + std::string(message);
  switch (log.output) {
    case LogOutput::Capture:
      log.lines.push_back(line);
      return;
    case LogOutput::Stream:
      WriteStreamLine(line);
      return;
    case LogOutput::Window:
      PutText(kErrorWord, static_cast<uint8_t>(log.errorAttr | tui::kBlinkBit));
      PutText(std::string(kErrorSeparator) + std::string(message), log.errorAttr);
      ClearToEndOfRow();
      NewLine();
      ShowWhenDue();
      return;
  }
}

int LogScreenColumn() {
  return RepairLog().column + kLogLeft - 1;
}

int LogScreenRow() {
  return RepairLog().row + kLogTop - 1;
}

void DrawLogWindow() {
  if (RepairLog().output == LogOutput::Window && Window().stale) RenderWindow();
}

void KeepScreenInLog() {
  if (RepairLog().output != LogOutput::Window) return;
  WindowText& w = Window();
  const std::vector<platform::Cell> cells = tui::SaveRect(kLogLeft, kLogTop, kLogRight, kLogBottom);
  w.top = 0;
  for (size_t i = 0; i < cells.size(); ++i) w.rows[i / kLogWidth][i % kLogWidth] = cells[i];
  w.stale = false;
}

LogLineBatch::LogLineBatch() {
  ++pending.batches;
}

LogLineBatch::~LogLineBatch() {
  if (--pending.batches == 0) FlushStream();
}

void PresentLog() {
  RepairLogState& log = RepairLog();
  if (log.output != LogOutput::Window) return;
  DrawLogWindow();
  log.lastPresent = std::chrono::steady_clock::now();
  platform::PresentScreen();
}

}  // namespace datamend
