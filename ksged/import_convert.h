// The conversions the GEDCOM importer applies to single lines: dates with
// their qualifiers, NAME and TITL lines, places, and the underscores that the
// product's own export puts into names and places. Positions count from 1; the
// "value" of a line is the line without its first 7 characters.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "store/family_record.h"
#include "store/person_record.h"
#include "store/supplementary.h"

namespace ksged {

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
// The four place codes of a product place-code line; a blank code is empty.
std::array<std::string, 4> ReadPlaceCodes(std::string_view line);

// Fills the name fields of `person` from a "1 NAME" line.
void ParseNameLine(std::string_view line, bool searchSuffixes, store::PersonRecord& person);
// Fills TitleOrNickname or Suffix from a line with TITL at column 3.
void ParseTitleLine(std::string_view line, bool searchSuffixes, store::PersonRecord& person);
// Whether a title of at most 5 characters reads as a name suffix.
bool LooksLikeSuffix(std::string_view title);

// The four parts of a PLAC value, each trimmed and cut to `width`.
std::array<std::string, 4> SplitPlace(std::string_view value, size_t width);

// Underscores back to the blanks of given names and the commas of places.
void ReplaceImportChars(store::PersonRecord& person);
void ReplaceImportChars(store::EventRecord& event);
void ReplaceImportChars(store::FamilyRecord& family);

}  // namespace ksged
