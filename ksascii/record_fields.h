// The fields of an exported record, handed one by one in the order of its
// block to a sink that writes them: the labelled lines of the block format
// (block_lines.h) or one row of a table (table_rows.h). One walk of a record
// serves both, so the two formats always hold the same fields in the same
// order.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ksascii {

constexpr size_t kLabelWidth = 19;

// A line's label as the block format writes it: its first 19 characters,
// padded with "." to 19, made once (the labels of the walks as constants),
// so that a line begins with a copy of fixed size.
struct LineLabel {
  consteval LineLabel(const char* label) : padded(Padded(label)) {}
  explicit LineLabel(std::string_view label) : padded(Padded(label)) {}
  LineLabel(const std::string& label) : padded(Padded(label)) {}

  std::array<char, kLabelWidth> padded;

 private:
  static constexpr std::array<char, kLabelWidth> Padded(std::string_view label) {
    std::array<char, kLabelWidth> text{};
    text.fill('.');
    std::copy_n(label.begin(), std::min(label.size(), kLabelWidth), text.begin());
    return text;
  }
};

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
  virtual void BeginLine(const LineLabel& label) = 0;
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
