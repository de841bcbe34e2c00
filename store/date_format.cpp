/*
 * Cuts dates into day, month and year purely by character position, through Part, so a short or
 * malformed date yields empty pieces instead of an error.
 */
#include "store/date_format.h"

#include <array>

#include "text/text_utils.h"

namespace store {
namespace {

// Characters from 1-based position `from`, at most `count` of them; empty
// when the text is shorter than `from`.
std::string_view Part(std::string_view s, size_t from, size_t count) {
  // substr throws when its start lies beyond the end, so short dates are caught here.
  if (from > s.size()) return {};
  return s.substr(from - 1, count);
}

constexpr std::array<std::string_view, 12> kMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                      "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

std::string MonthNumber(std::string_view letters) {
  const std::string upper = text::UpperText(letters);
  for (size_t i = 0; i < kMonths.size(); ++i) {
    if (upper == kMonths[i]) {
      // "MAR" is at index 2, so m is 3 and the result "03".
      const int m = static_cast<int>(i) + 1;
      return {static_cast<char>('0' + m / 10), static_cast<char>('0' + m % 10)};
    }
  }
  return "00";
}

}  // namespace

std::string CompactDate(std::string_view date) {
  return std::string(Part(date, 1, 9));
}

std::string FormatDate(std::string_view date) {
  const std::string_view compact = Part(date, 1, 9);
  std::string result(Part(compact, 1, 2));
  result += '-';
  result += Part(compact, 3, 3);
  result += '-';
  result += Part(compact, 6, 4);
  if (result == "--") return {};
  // A lone "Y" lands in the day's place and leaves month and year empty.
  if (result == "Y--") return "Yes";
  return result;
}

std::string FormatDateLong(std::string_view date) {
  std::string result = FormatDate(date);
  if (date.size() > 9) {
    result += '/';
    result += Part(date, 10, 4);
  }
  return result;
}

std::string DateSortKey(std::string_view date) {
  // Missing pieces add nothing while the month still gives two digits, so "Y" becomes "00Y" and
  // sorts before dates with a nonzero year.
  std::string key(Part(date, 6, 4));
  key += MonthNumber(Part(date, 3, 3));
  key += Part(date, 1, 2);
  return key;
}

}  // namespace store
