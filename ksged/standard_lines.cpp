/*
 * Builds each output line from small pieces and hands them to the line writer. Ordinary values are
 * trimmed first and then have their "@" doubled, while Pointer and Record do neither, so
 * identifiers keep their single "@". Date and Place only format the stored parts and leave it to
 * LineIfAny whether a line is written; Note does its own cleaning and splitting.
 */
#include "ksged/standard_lines.h"

#include <algorithm>
#include <charconv>

#include "gedcom/date.h"
#include "gedcom/place.h"
#include "text/text_utils.h"

namespace ksged {
namespace {

// The digits of a level, kept beside the line they begin.
struct LevelText {
  // Twelve characters hold any 32-bit int with its sign. View points into this object, so the
  // object must live until the line is written.
  explicit LevelText(int level) {
    size =
        static_cast<size_t>(std::to_chars(digits.begin(), digits.end(), level).ptr - digits.data());
  }
  std::string_view View() const { return {digits.data(), size}; }
  std::array<char, 12> digits{};
  size_t size = 0;
};

bool IsBlank(std::string_view line) {
  return text::TrimmedView(line, 'R').empty();
}

}  // namespace

// An "@" is written "@@", so that no text reads as a pointer.
std::string_view StandardLines::Escaped(std::string_view value) {
  // The result is either the caller's own text or escaped_, which the next value holding an "@"
  // overwrites, so it must be used before another call. "a@b" gives "a@@b".
  if (value.find('@') == std::string_view::npos) return value;
  escaped_.clear();
  for (const char c : value) {
    escaped_ += c;
    if (c == '@') escaped_ += '@';
  }
  return escaped_;
}

void StandardLines::Line(int level, std::string_view tag, std::string_view value) {
  const LevelText levelText(level);
  value = text::TrimmedView(value, 'B');
  if (value.empty())
    writer_->WriteLine({levelText.View(), " ", tag});
  else
    writer_->WriteLine({levelText.View(), " ", tag, " ", Escaped(value)});
}

void StandardLines::LineIfAny(int level, std::string_view tag, std::string_view value) {
  if (!text::TrimmedView(value, 'B').empty()) Line(level, tag, value);
}

void StandardLines::Pointer(int level, std::string_view tag, std::string_view xref) {
  writer_->WriteLine({LevelText(level).View(), " ", tag, " ", xref});
}

void StandardLines::Record(std::string_view xref, std::string_view tag) {
  writer_->WriteLine({"0 ", xref, " ", tag});
}

void StandardLines::Date(int level, std::string_view date, std::string_view dateCode) {
  LineIfAny(level, "DATE", gedcom::FormatStandardDate(date, dateCode));
}

void StandardLines::Place(int level, const std::array<std::string, 4>& parts) {
  LineIfAny(level, "PLAC", gedcom::JoinStandardPlace(parts));
}

void StandardLines::Note(int level, std::vector<std::string> lines, bool stripBlank) {
  if (stripBlank) {
    std::erase_if(lines, IsBlank);
    for (std::string& line : lines) line = text::Trim(line, 'R');
  }
  while (!lines.empty() && IsBlank(lines.back())) lines.pop_back();
  if (lines.empty()) return;
  const LevelText noteLevel(level);
  const LevelText subLevel(level + 1);
  const std::string note = std::string(noteLevel.View()) + " NOTE ";
  const std::string continuation = std::string(subLevel.View()) + " CONT ";
  const std::string concatenation = std::string(subLevel.View()) + " CONC ";
  for (size_t k = 0; k < lines.size(); ++k) {
    // Doubling comes before the split, so that the writer measures the text as it will stand in
    // the file. At level 1 without stripBlank, the lines "a", "", "b" become "1 NOTE a", "2 CONT"
    // and "2 CONT b".
    const std::string_view value = Escaped(lines[k]);
    const std::string_view prefix = k == 0 ? note : continuation;
    if (value.empty())
      writer_->WriteLine(prefix.substr(0, prefix.size() - 1));  // no blank after the tag
    else
      writer_->WriteContinuedLine(prefix, value, concatenation);
  }
}

std::string PersonXref(uint16_t person) {
  return "@I" + std::to_string(person) + "@";
}

std::string FamilyXref(uint16_t family) {
  return "@F" + std::to_string(family) + "@";
}

}  // namespace ksged
