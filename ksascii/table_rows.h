// The table form of an export, for spreadsheets and data tools: a header
// row naming each field (record_fields.h), then one row per record with the
// fields of its block in the block's order. Fields are separated by the
// delimiter and quoted as RFC 4180 says (a field holding the delimiter or a
// quote is put in quotes, its quotes doubled); rows end with CR LF; texts
// are converted from code page 437 to UTF-8, CR and LF inside them becoming
// blanks. No delimiter is replaced: the quoting makes it needless.
#pragma once

#include <string>

#include "ksascii/record_fields.h"

namespace ksascii {

// Appends to `out` the header row (`header`) or the record's row.
class TableSink final : public FieldSink {
 public:
  TableSink(char delimiter, bool header, std::string& out)
      : delimiter_(delimiter), header_(header), out_(out) {}
  void BeginLine(const LineLabel& /*label*/) override {}
  void Text(const FieldName& name, std::string_view value, bool replaced) override;
  void Number(const FieldName& name, uint32_t value) override;
  void Boolean(const FieldName& name, bool value) override;
  void EndLine(bool /*delimiterAfterLast*/ = false) override {}
  void EndRecord() override;

 private:
  // The field, or its name in the header row, as a cell (UTF-8 already).
  void Cell(const FieldName& name, std::string_view utf8);

  char delimiter_;
  bool header_;
  std::string& out_;
  bool first_ = true;
};

// A code page 437 text as UTF-8, CR and LF as blanks.
std::string TableText(std::string_view cp437);

}  // namespace ksascii
