#include "ksascii/block_lines.h"

#include <charconv>
#include <cstring>

namespace ksascii {

namespace {
constexpr std::string_view kLineEnd = "\r\n";
}  // namespace

BlockSink::BlockSink(char delimiter) : delimiter_(delimiter) {
  for (size_t c = 0; c < 256; ++c) kept_[c] = static_cast<char>(c);
  // A line break inside a text would break the block's line order.
  kept_['\r'] = ' ';
  kept_['\n'] = ' ';
  replaced_ = kept_;
  replaced_[static_cast<uint8_t>(delimiter)] = '_';
}

void BlockSink::BeginLine(std::string_view label) {
  const std::string_view cut = label.substr(0, kLabelWidth);
  char* at = Room(kLabelWidth);
  cut.copy(at, cut.size());
  std::memset(at + cut.size(), '.', kLabelWidth - cut.size());
  used_ += kLabelWidth;
}

void BlockSink::Text(const FieldName& /*name*/, std::string_view value, bool replaced) {
  // Every character is copied through the table of what it becomes.
  const std::array<char, 256>& written = replaced ? replaced_ : kept_;
  char* at = Room(1 + value.size());
  *at++ = delimiter_;
  for (const char c : value) *at++ = written[static_cast<uint8_t>(c)];
  used_ += 1 + value.size();
}

void BlockSink::Number(const FieldName& /*name*/, uint32_t value) {
  constexpr size_t kDigits = 10;  // of the largest uint32_t
  char* at = Room(1 + kDigits);
  *at++ = delimiter_;
  used_ = static_cast<size_t>(std::to_chars(at, at + kDigits, value).ptr - out_.data());
}

void BlockSink::Boolean(const FieldName& /*name*/, bool value) {
  Put(delimiter_);
  Put(value ? std::string_view("TRUE") : std::string_view("FALSE"));
}

void BlockSink::EndLine(bool delimiterAfterLast) {
  if (delimiterAfterLast) Put(delimiter_);
  Put(kLineEnd);
}

void BlockSink::EndRecord() {
  Put(kLineEnd);
}

}  // namespace ksascii
