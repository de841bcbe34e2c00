// The block format's lines: a label cut to its first 19 characters and
// padded with "." to 19, the delimiter, the fields separated by the
// delimiter, CR LF. Numbers are unsigned decimal, booleans "TRUE" or
// "FALSE", texts their characters as stored (code page 437), but for CR
// and LF, which become blanks so that every block keeps its lines; in the
// fields marked for it every delimiter becomes "_". A record ends with an
// empty line.
#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "ksascii/record_fields.h"

namespace ksascii {

constexpr size_t kLabelWidth = 19;

// Writes the block format's lines into a buffer of its own, which grows as
// needed and keeps its room for the next records after Clear.
class BlockSink final : public FieldSink {
 public:
  explicit BlockSink(char delimiter);
  BlockSink(const BlockSink&) = delete;
  BlockSink& operator=(const BlockSink&) = delete;
  // Defined here so that the walks, which are made for this sink, take them
  // in and never make the field names it does not use.
  void BeginLine(std::string_view label) override {
    // The dots of the padding first (a copy of fixed size), then the label
    // over them.
    static constexpr std::string_view kDots = "...................";
    static_assert(kDots.size() == kLabelWidth);
    char* at = Room(kLabelWidth);
    std::memcpy(at, kDots.data(), kLabelWidth);
    label.substr(0, kLabelWidth).copy(at, kLabelWidth);
    used_ += kLabelWidth;
  }
  void Text(const FieldName& /*name*/, std::string_view value, bool replaced) override {
    // Every character is copied through the table of what it becomes.
    const std::array<char, 256>& written = replaced ? replaced_ : kept_;
    char* at = Room(1 + value.size());
    *at++ = delimiter_;
    for (const char c : value) *at++ = written[static_cast<uint8_t>(c)];
    used_ += 1 + value.size();
  }
  void Number(const FieldName& /*name*/, uint32_t value) override {
    constexpr size_t kDigits = 10;  // of the largest uint32_t
    char* at = Room(1 + kDigits);
    *at++ = delimiter_;
    used_ = static_cast<size_t>(std::to_chars(at, at + kDigits, value).ptr - out_.data());
  }
  void Boolean(const FieldName& /*name*/, bool value) override {
    Put(delimiter_);
    Put(value ? std::string_view("TRUE") : std::string_view("FALSE"));
  }
  void EndLine(bool delimiterAfterLast = false) override {
    if (delimiterAfterLast) Put(delimiter_);
    Put('\r');
    Put('\n');
  }
  void EndRecord() override {
    Put('\r');
    Put('\n');
  }
  // The lines written since the last Clear.
  std::string_view Written() const { return {out_.data(), used_}; }
  void Clear() { used_ = 0; }

 private:
  // The characters go straight into out_, which grows ahead of them (used_
  // of them written).
  char* Room(size_t n) {
    if (used_ + n > out_.size()) out_.resize(std::max(2 * out_.size(), used_ + n + 4096));
    return out_.data() + used_;
  }
  void Put(char c) {
    *Room(1) = c;
    ++used_;
  }
  void Put(std::string_view text) {
    text.copy(Room(text.size()), text.size());
    used_ += text.size();
  }

  char delimiter_;
  std::string out_;
  size_t used_ = 0;
  // Each character as a text field writes it: CR and LF as blanks always
  // (kept), the delimiter as "_" in the replaced fields (replaced).
  std::array<char, 256> kept_{};
  std::array<char, 256> replaced_{};
};

}  // namespace ksascii
