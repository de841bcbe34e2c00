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
#include <string>
#include <string_view>

#include "ksascii/record_fields.h"

namespace ksascii {

constexpr size_t kLabelWidth = 19;

// Appends the block format's lines to `out` (whole once the sink is gone).
class BlockSink final : public FieldSink {
 public:
  BlockSink(char delimiter, std::string& out);
  ~BlockSink() override;
  BlockSink(const BlockSink&) = delete;
  BlockSink& operator=(const BlockSink&) = delete;
  void BeginLine(std::string_view label) override;
  void Text(const FieldName& name, std::string_view value, bool replaced) override;
  void Number(const FieldName& name, uint32_t value) override;
  void Boolean(const FieldName& name, bool value) override;
  void EndLine(bool delimiterAfterLast = false) override;
  void EndRecord() override;

 private:
  // The text is put straight into out's characters, which grow ahead of it;
  // out is cut to the text at the end.
  void Put(char c) {
    Room(1);
    out_[used_++] = c;
  }
  void Put(std::string_view text) {
    Room(text.size());
    text.copy(out_.data() + used_, text.size());
    used_ += text.size();
  }
  void Room(size_t n) {
    if (used_ + n > out_.size()) out_.resize(std::max(2 * out_.size(), used_ + n + 4096));
  }

  char delimiter_;
  std::string& out_;
  size_t used_;
  // The characters a text field cannot keep: CR and LF always, the
  // delimiter in the replaced fields.
  std::array<bool, 256> changedAlways_{};
  std::array<bool, 256> changedWhenReplaced_{};
};

}  // namespace ksascii
