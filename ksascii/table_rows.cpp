/*
 * Writes one table row through the field calls of a record walk: texts, numbers and booleans all
 * end in Cell, which places the delimiter and quotes, and EndRecord closes the row. In header mode
 * the same calls write field names instead of values.
 */
#include "ksascii/table_rows.h"

#include "text/cp437.h"

namespace ksascii {

std::string TableText(std::string_view cp437) {
  std::string utf8;
  utf8.reserve(cp437.size());
  for (char c : cp437) {
    const auto code = static_cast<uint8_t>(c);
    if (code == '\r' || code == '\n')
      utf8 += ' ';
    else
      text::AppendUtf8(utf8, text::Cp437ToUnicode(code));
  }
  return utf8;
}

void TableSink::Cell(const FieldName& name, std::string_view utf8) {
  const std::string nameText = header_ ? FormatFieldName(name) : std::string();
  // The view may point into nameText, which must therefore outlive it.
  const std::string_view cell = header_ ? std::string_view(nameText) : utf8;
  if (!first_) out_ += delimiter_;
  first_ = false;
  if (cell.find_first_of(std::string{delimiter_, '"'}) == std::string_view::npos) {
    out_.append(cell);
    return;
  }
  // The text 5" pipe is written as "5"" pipe".
  out_ += '"';
  for (char c : cell) {
    if (c == '"') out_ += '"';
    out_ += c;
  }
  out_ += '"';
}

void TableSink::Text(const FieldName& name, std::string_view value, bool /*replaced*/) {
  Cell(name, header_ ? std::string() : TableText(value));
}

void TableSink::Number(const FieldName& name, uint32_t value) {
  Cell(name, header_ ? std::string() : std::to_string(value));
}

void TableSink::Boolean(const FieldName& name, bool value) {
  Cell(name, value ? "TRUE" : "FALSE");
}

void TableSink::EndRecord() {
  out_.append("\r\n");
  first_ = true;
}

}  // namespace ksascii
