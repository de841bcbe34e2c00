#include "gedcom/line_writer.h"

#include <algorithm>
#include <string>
#include <utility>

#include "text/cp437.h"

namespace gedcom {
namespace {

constexpr std::string_view kConcatenation = "2 CONC ";

// Where a text too long for the room left on its line is cut: the longest
// piece that fits and neither ends nor leaves the next piece beginning with
// a blank; a text of blanks is cut where the room ends.
size_t CutPoint(std::string_view text, size_t room) {
  for (size_t cut = room; cut > 0; --cut)
    if (text[cut - 1] != ' ' && text[cut] != ' ') return cut;
  return room;
}

// The UTF-8 form of a code page 437 line whose CR and LF are blanks already.
void ConvertToUtf8(std::string_view line, std::string& out) {
  out.clear();
  for (const char c : line) {
    const auto code = static_cast<uint8_t>(c);
    if (code >= 0x20 && code < 0x7F)
      out += c;
    else if (code == 0 || code == '\t')
      out += ' ';
    else
      text::AppendUtf8(out, text::Cp437ToUnicode(code));
  }
}

// Both tests look at every character without stopping early, so that the
// compiler can test many at once: lines are short and nearly always pass.
bool IsPlainAscii(std::string_view line) {
  bool plain = true;
  for (const char c : line) {
    const auto code = static_cast<uint8_t>(c);
    plain &= code >= 0x20 && code < 0x7F;
  }
  return plain;
}

bool HasLineBreak(std::string_view line) {
  bool found = false;
  for (const char c : line) found |= c == '\r' || c == '\n';
  return found;
}

}  // namespace

LineWriter::LineWriter(platform::TextWriter& sink, Progress progress, LineCharset charset)
    : sink_(&sink), progress_(std::move(progress)), charset_(charset) {}

void LineWriter::WriteLine(std::string_view text) {
  WriteLineWithoutProgress(text);
  if (progress_) progress_();
}

void LineWriter::WriteLine(std::initializer_list<std::string_view> parts) {
  WriteLine(std::span<const std::string_view>(parts.begin(), parts.size()));
}

void LineWriter::WriteLine(std::span<const std::string_view> parts) {
  joined_.clear();
  for (const std::string_view part : parts) joined_.append(part);
  WriteLine(joined_);
}

void LineWriter::WriteLineWithoutProgress(std::string_view text) {
  text = text.substr(0, std::min(text.size(), kMaxGedcomLine));
  if (HasLineBreak(text)) {
    cleaned_.assign(text);
    std::replace(cleaned_.begin(), cleaned_.end(), '\r', ' ');
    std::replace(cleaned_.begin(), cleaned_.end(), '\n', ' ');
    text = cleaned_;
  }
  if (charset_ == LineCharset::Utf8 && !IsPlainAscii(text)) {
    ConvertToUtf8(text, converted_);
    text = converted_;
  }
  sink_->WriteLine(text);
}

void LineWriter::WriteContinuedLine(std::string_view prefix, std::string_view text) {
  WriteContinuedLine(prefix, text, kConcatenation);
}

void LineWriter::WriteContinuedLine(std::string_view prefix, std::string_view text,
                                    std::string_view concatenation) {
  while (prefix.size() + text.size() > kMaxGedcomLine) {
    const size_t cut = CutPoint(text, kMaxGedcomLine - prefix.size());
    WriteLine({prefix, text.substr(0, cut)});
    text.remove_prefix(cut);
    prefix = concatenation;
  }
  WriteLine({prefix, text});
}

}  // namespace gedcom
