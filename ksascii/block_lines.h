// The block format's lines: a label cut to its first 19 characters and
// padded with "." to 19, the delimiter, the fields separated by the
// delimiter, CR LF. Numbers are unsigned decimal, booleans "TRUE" or
// "FALSE", texts their characters as stored (code page 437), but for CR
// and LF, which become blanks so that every block keeps its lines; in the
// fields marked for it every delimiter becomes "_". A record ends with an
// empty line.
#pragma once

#include <string>
#include <string_view>

#include "ksascii/record_fields.h"

namespace ksascii {

constexpr size_t kLabelWidth = 19;

// Appends the block format's lines to `out`.
class BlockSink : public FieldSink {
 public:
  BlockSink(char delimiter, std::string& out) : delimiter_(delimiter), out_(out) {}
  void BeginLine(std::string_view label) override;
  void Text(const FieldName& name, std::string_view value, bool replaced) override;
  void Number(const FieldName& name, uint32_t value) override;
  void Boolean(const FieldName& name, bool value) override;
  void EndLine(bool delimiterAfterLast) override;
  void EndRecord() override;

 private:
  char delimiter_;
  std::string& out_;
};

}  // namespace ksascii
