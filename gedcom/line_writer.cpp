#include "gedcom/line_writer.h"

#include <algorithm>
#include <array>
#include <cstring>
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

// What each code page 437 character becomes in a UTF-8 line: itself for
// printable ASCII; a blank for CR and LF (no stored text may break a line),
// NUL and the tab (GEDCOM allows no control characters); else the UTF-8
// bytes of its code page 437 meaning (at most three: every such character
// lies below U+10000).
struct Utf8Form {
  uint8_t size = 0;
  std::array<char, 3> bytes{};
};

const std::array<Utf8Form, 256>& Utf8Forms() {
  static const std::array<Utf8Form, 256> forms = [] {
    std::array<Utf8Form, 256> table{};
    for (size_t code = 0; code < table.size(); ++code) {
      std::string bytes;
      if (code >= 0x20 && code < 0x7F)
        bytes = std::string(1, static_cast<char>(code));
      else if (code == 0 || code == '\t' || code == '\r' || code == '\n')
        bytes = " ";
      else
        text::AppendUtf8(bytes, text::Cp437ToUnicode(static_cast<uint8_t>(code)));
      table[code].size = static_cast<uint8_t>(bytes.size());
      std::copy(bytes.begin(), bytes.end(), table[code].bytes.begin());
    }
    return table;
  }();
  return forms;
}

// The UTF-8 form of a code page 437 line: each character's form copied
// whole (three bytes) and the end moved on by its size.
void ConvertToUtf8(std::string_view line, std::string& out) {
  const std::array<Utf8Form, 256>& forms = Utf8Forms();
  out.resize(line.size() * 3);
  char* at = out.data();
  for (const char c : line) {
    const Utf8Form& form = forms[static_cast<uint8_t>(c)];
    std::memcpy(at, form.bytes.data(), form.bytes.size());
    at += form.size;
  }
  out.resize(static_cast<size_t>(at - out.data()));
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
  if (charset_ == LineCharset::Utf8) {
    if (!IsPlainAscii(text)) {  // CR and LF are not plain: the conversion blanks them
      ConvertToUtf8(text, converted_);
      text = converted_;
    }
  } else if (HasLineBreak(text)) {
    cleaned_.assign(text);
    std::replace(cleaned_.begin(), cleaned_.end(), '\r', ' ');
    std::replace(cleaned_.begin(), cleaned_.end(), '\n', ' ');
    text = cleaned_;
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
