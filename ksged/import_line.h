// The current line of an import as the person, family and header readers
// test and take it: tags and prefixes, its value, and the date, place and
// code lines taken into record fields. Taking a line consumes it (empties
// it), so that the next step of a reader's turn leaves it alone.
#pragma once

#include <string>
#include <string_view>

#include "gedcom/date.h"
#include "gedcom/line_reader.h"
#include "gedcom/place.h"
#include "ksged/import_state.h"

namespace ksged::import_line {

// A reader applies its steps to one line at most this many times more: a
// step that keeps the line for another turn cannot hold the import there.
constexpr int kRetryLimit = 9;

inline std::string& Line() {
  return Import().CurrentLine;
}
inline void Consume() {
  Line().clear();
}
// x at column 1.
inline bool Starts(std::string_view x) {
  return gedcom::StartsWith(Line(), x);
}
// Tag x at column 3.
inline bool Tag(std::string_view x) {
  return gedcom::TagAt3(Line(), x);
}
inline bool Has(std::string_view x) {
  return gedcom::Contains(Line(), x);
}
inline std::string Value() {
  return gedcom::ValueOf(Line());
}
inline int Level() {
  return gedcom::LevelOf(Line());
}
// Tag x at column 3 on a line one level below a block line of `level`: a
// block takes its date, place and note only from there, not from the lines
// of a source citation or another structure inside it.
inline bool TagBelow(std::string_view x, int level) {
  return Level() == level + 1 && Tag(x);
}
inline gedcom::DateDialect Dialect() {
  return {Import().CompactDialect, Import().ProductFile};
}
// The date of a DATE line and its qualifier.
inline void TakeDate(std::string& date, std::string& code) {
  gedcom::GedcomDate d = gedcom::ConvertDateLine(Line(), Dialect());
  date = std::move(d.date);
  code = std::move(d.code);
  Consume();
}
// A product date-code line.
inline void TakeDateCode(std::string& code) {
  gedcom::ReadDateCodeLine(Line(), code);
  Consume();
}
// The four parts of a PLAC line, each cut to `width`.
inline void TakePlace(gedcom::PlaceParts& places, size_t width) {
  places = gedcom::SplitPlace(Value(), width);
  Consume();
}
// A product place-code line.
inline void TakePlaceCodes(gedcom::PlaceParts& codes) {
  codes = gedcom::ReadPlaceCodes(Line());
  Consume();
}

}  // namespace ksged::import_line
