// GEDCOM dates both ways: the DATE lines of a file read into the stored
// date text with its code, and a stored date written as a GEDCOM date.
//
// A stored date is at most 13 characters: day (two, blank-filled), month
// ("Jan" ... "Dec" or three blanks) and year (four digits, or eight for a
// double year such as "17301731"), with a code beside it: "A" about, "B"
// before, "F" after or empty. Positions count from 1; the "value" of a line
// is the line without its first 7 characters.
#pragma once

#include <string>
#include <string_view>

namespace gedcom {

// How the file writes its dates: the compact dialect writes year, month and
// day as digits with the code after them; the product's own files are never
// read in the month/day/year slash form.
struct DateDialect {
  bool compact = false;
  bool productFile = false;
};

struct GedcomDate {
  std::string date;  // the stored date text, at most 13 characters
  std::string code;  // "A", "B", "F" or empty
};

// ---- Reading ----

// Takes the text of a DATE line after its first 7 characters, upper-cased,
// and removes its qualifier; returns the date code ("A", "B", "F" or empty).
std::string ParseDateQualifier(std::string& text, const DateDialect& dialect);
// The stored date text of what ParseDateQualifier left.
std::string ConvertGedcomDate(std::string_view text, const DateDialect& dialect);
// Both steps on a whole DATE line ("2 DATE ABT 1850").
GedcomDate ConvertDateLine(std::string_view line, const DateDialect& dialect);
// "Jan" ... "Dec" for the numbers 1 ... 12, three blanks otherwise.
std::string MonthAbbrev(std::string_view text);
// The code of a product date-code line ("2 DATA KINSTEAD DATE CODE: A"), or
// `code` unchanged when the character after the prefix is missing or blank.
void ReadDateCodeLine(std::string_view line, std::string& code);

// ---- Writing ----

// "05JAN1900" -> " 5 JAN 1900", "00JAN1900" -> "   JAN 1900",
// "12JAN17301731" -> "12 JAN 1730/1731"; at most 17 characters.
std::string FormatGedcomDate(std::string_view date);
// "ABT ", "BEF ", "AFT " for the codes "A", "B", "F"; empty for any other.
std::string_view DateQualifier(std::string_view dateCode);

// A stored date as a GEDCOM 5.5.1 date value: the qualifier of the code,
// then the day without leading zeros, the month in capitals and the year,
// each when given ("05Jan1900" -> "5 JAN 1900", code "A" and "  Mar1850" ->
// "ABT MAR 1850"); an alternate year that is the next year makes a double
// year ("12Jan17301731" -> "12 JAN 1730/31"). A date that has no such form
// (an unknown month, a day without a month, letters in the year, any other
// alternate year) is a date phrase: its text in parentheses, a qualifier
// spelt out ("(about 05 Xxx 1900)"). Empty for an empty date; a date of one
// character ("Y": the event took place) is no date either.
std::string FormatStandardDate(std::string_view date, std::string_view dateCode);

}  // namespace gedcom
