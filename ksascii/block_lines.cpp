#include "ksascii/block_lines.h"

#include <charconv>

namespace ksascii {

namespace {
constexpr std::string_view kLineEnd = "\r\n";
}  // namespace

void BlockSink::BeginLine(std::string_view label) {
  const std::string_view cut = label.substr(0, kLabelWidth);
  Put(cut);
  Room(kLabelWidth - cut.size());
  for (size_t i = cut.size(); i < kLabelWidth; ++i) out_[used_++] = '.';
}

BlockSink::BlockSink(char delimiter, std::string& out)
    : delimiter_(delimiter), out_(out), used_(out.size()) {
  for (auto* changed : {&changedAlways_, &changedWhenReplaced_}) {
    (*changed)['\r'] = true;
    (*changed)['\n'] = true;
  }
  changedWhenReplaced_[static_cast<uint8_t>(delimiter)] = true;
}

BlockSink::~BlockSink() {
  out_.resize(used_);
}

void BlockSink::Text(const FieldName& /*name*/, std::string_view value, bool replaced) {
  Put(delimiter_);
  const std::array<bool, 256>& changed = replaced ? changedWhenReplaced_ : changedAlways_;
  // Runs of characters kept as they are go in whole.
  size_t start = 0;
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (!changed[static_cast<uint8_t>(c)]) continue;
    Put(value.substr(start, i - start));
    // A line break inside a text would break the block's line order.
    Put(c == '\r' || c == '\n' ? ' ' : '_');
    start = i + 1;
  }
  Put(value.substr(start));
}

void BlockSink::Number(const FieldName& /*name*/, uint32_t value) {
  Put(delimiter_);
  char digits[10];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  Put(std::string_view(digits, static_cast<size_t>(end - digits)));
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
