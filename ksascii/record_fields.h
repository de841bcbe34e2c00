// The fields of an exported record, handed one by one in the order of its
// block to a sink that writes them: the labelled lines of the block format
// (block_lines.h) or one row of a table (table_rows.h). One walk of a record
// serves both, so the two formats always hold the same fields in the same
// order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ksascii {

// The name of a field as a table's header row gives it:
//   [file "."] [group [groupIndex] "."] base [index]
// e.g. "Surname", "BirthPlace1", "Spouses1.SpouseRecord", "Flags.EVENT1",
// "EVENT1.EventDate", "MISC.Achievement2.AchievementText". Indexes are
// 1-based; 0 leaves the index out.
struct FieldName {
  std::string_view file = {};
  std::string_view group = {};
  int groupIndex = 0;
  std::string_view base = {};
  int index = 0;
};
std::string FormatFieldName(const FieldName& name);

// Receives a record's lines and fields in order.
class FieldSink {
 public:
  virtual ~FieldSink() = default;
  // A labelled line begins.
  virtual void BeginLine(std::string_view label) = 0;
  // A text field; `replaced`: the block format changes the delimiter in it
  // to "_".
  virtual void Text(const FieldName& name, std::string_view value, bool replaced) = 0;
  virtual void Number(const FieldName& name, uint32_t value) = 0;
  virtual void Boolean(const FieldName& name, bool value) = 0;
  // The line ends; `delimiterAfterLast`: one more delimiter before its end.
  virtual void EndLine(bool delimiterAfterLast = false) = 0;
  // The record ends.
  virtual void EndRecord() = 0;
};

}  // namespace ksascii
