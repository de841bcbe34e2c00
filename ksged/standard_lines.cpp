#include "ksged/standard_lines.h"

#include <algorithm>

#include "gedcom/date.h"
#include "gedcom/place.h"
#include "text/text_utils.h"

namespace ksged {
namespace {

std::string LevelTag(int level, std::string_view tag) {
  std::string line = std::to_string(level);
  line += ' ';
  line += tag;
  return line;
}

// The value as GEDCOM text: an "@" is written "@@", so that no text reads
// as a pointer.
std::string EscapedValue(std::string_view value) {
  std::string escaped;
  escaped.reserve(value.size());
  for (const char c : value) {
    escaped += c;
    if (c == '@') escaped += '@';
  }
  return escaped;
}

bool IsBlank(std::string_view line) {
  return text::TrimmedView(line, 'R').empty();
}

}  // namespace

void StandardLines::Line(int level, std::string_view tag, std::string_view value) {
  std::string line = LevelTag(level, tag);
  value = text::TrimmedView(value, 'B');
  if (!value.empty()) {
    line += ' ';
    line += value.find('@') == std::string_view::npos ? std::string(value) : EscapedValue(value);
  }
  writer_->WriteLine(line);
}

void StandardLines::LineIfAny(int level, std::string_view tag, std::string_view value) {
  if (!text::TrimmedView(value, 'B').empty()) Line(level, tag, value);
}

void StandardLines::Pointer(int level, std::string_view tag, std::string_view xref) {
  std::string line = LevelTag(level, tag);
  line += ' ';
  line += xref;
  writer_->WriteLine(line);
}

void StandardLines::Record(std::string_view xref, std::string_view tag) {
  std::string line = "0 ";
  line += xref;
  line += ' ';
  line += tag;
  writer_->WriteLine(line);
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
  const std::string note = LevelTag(level, "NOTE") + " ";
  const std::string continuation = LevelTag(level + 1, "CONT") + " ";
  const std::string concatenation = LevelTag(level + 1, "CONC") + " ";
  for (size_t k = 0; k < lines.size(); ++k) {
    const std::string value = EscapedValue(lines[k]);
    const std::string& prefix = k == 0 ? note : continuation;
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
