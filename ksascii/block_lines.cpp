#include "ksascii/block_lines.h"

#include <charconv>

namespace ksascii {

namespace {
constexpr std::string_view kLineEnd = "\r\n";
}  // namespace

void BlockSink::BeginLine(std::string_view label) {
  const std::string_view cut = label.substr(0, kLabelWidth);
  out_.append(cut);
  out_.append(kLabelWidth - cut.size(), '.');
}

void BlockSink::Text(const FieldName& /*name*/, std::string_view value, bool replaced) {
  out_ += delimiter_;
  const size_t start = out_.size();
  out_.append(value);
  for (size_t i = start; i < out_.size(); ++i) {
    char& c = out_[i];
    if (c == '\r' || c == '\n')
      c = ' ';  // a line break inside a text would break the block's line order
    else if (replaced && c == delimiter_)
      c = '_';
  }
}

void BlockSink::Number(const FieldName& /*name*/, uint32_t value) {
  out_ += delimiter_;
  char digits[10];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out_.append(digits, end);
}

void BlockSink::Boolean(const FieldName& /*name*/, bool value) {
  out_ += delimiter_;
  out_.append(value ? "TRUE" : "FALSE");
}

void BlockSink::EndLine(bool delimiterAfterLast) {
  if (delimiterAfterLast) out_ += delimiter_;
  out_.append(kLineEnd);
}

void BlockSink::EndRecord() {
  out_.append(kLineEnd);
}

}  // namespace ksascii
