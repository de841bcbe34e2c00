// Dates are texts of up to 13 characters: day (2), month letters (3), year
// (4), then an optional alternate year (4), no separators. "Y" alone means
// the event took place without a recorded date; an empty text means no date.
#pragma once

#include <string>
#include <string_view>

namespace store {

// Day, month and year of the first 9 characters joined by "-" at their fixed
// positions: "12Jan1900" -> "12-Jan-1900"; empty -> empty; "Y" -> "Yes".
std::string FormatDate(std::string_view date);
// FormatDate, then "/" and characters 10-13 when the date is longer than 9:
// "12Jan17301731" -> "12-Jan-1730/1731".
std::string FormatDateLong(std::string_view date);
// Year (characters 6-9), month number "01".."12" ("00" for letters that name
// no month, compared upper-cased through the alphabet table), day (1-2):
// "05mar1901" -> "19010305". Texts compare in chronological order.
std::string DateSortKey(std::string_view date);
// The compact form of a date: its first 9 characters.
std::string CompactDate(std::string_view date);

}  // namespace store
