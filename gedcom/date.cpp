#include "gedcom/date.h"

#include <algorithm>
#include <array>
#include <optional>

#include "gedcom/line_reader.h"
#include "text/text_utils.h"

namespace gedcom {
namespace {

constexpr std::string_view kDateCodePrefix = "2 DATA KINSTEAD DATE CODE: ";

struct Qualifier {
  std::string_view start;
  std::string_view code;
  size_t removed;
};
// Tested at the start of the text, in this order, each on the text the tests
// before it left.
constexpr std::array<Qualifier, 13> kQualifiers = {{
    {"CA ", "A", 3},
    {"CA.", "A", 3},
    {"ABT ", "A", 4},
    {"CIR ", "A", 4},
    {"CIR.", "A", 4},
    {"BEF ", "B", 4},
    {"AFT ", "F", 4},
    {"ABT.", "A", 5},
    {"BEF.", "B", 5},
    {"AFT.", "F", 5},
    {"ABT", "A", 3},
    {"BEF", "B", 3},
    {"AFT", "F", 3},
}};

char CharAt(std::string_view s, size_t position) {
  return position >= 1 && position <= s.size() ? s[position - 1] : '\0';
}

void EraseFront(std::string& s, size_t n) {
  s.erase(0, std::min(n, s.size()));
}
// The four digits of a double year's two-digit alternate: the year after
// the first in the same century, or in the next ("1699/00" is 1699/1700).
std::string AlternateYear(const std::string& first, const std::string& digits) {
  std::string year = first.substr(0, 2) + digits;
  if (year <= first && first.substr(0, 2) != "99")
    year = std::to_string(text::TextToInt(first.substr(0, 2)) + 1) + digits;
  return year;
}

// The year part: a double year ("1750/51") becomes both years of 4 digits.
std::string ConvertYear(std::string t) {
  if (Contains(t, "/") || Contains(t, "-")) {
    const std::string first = text::JustifyRight(text::Trim(Cut(t, 4), 'L'), 4, '0');
    EraseFront(t, 5);
    if (t.size() == 2) t = AlternateYear(first, t);
    return first + text::JustifyRight(t, 4, '0');
  }
  return text::JustifyRight(text::Trim(t, 'L'), 4, '0');
}

// Month/day/year with slashes, as some programs write it.
std::string SlashYear(std::string_view rest) {
  std::string year = Cut(rest, 4);
  if (year.size() == 2) year = "19" + year;
  return year;
}

// Erases every piece from `open` to the `close` after it (to the end when
// none follows), and the blanks after each; true when one was found.
bool ErasePieces(std::string& text, std::string_view open, char close, size_t searchFrom) {
  bool found = false;
  for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
    found = true;
    const size_t end = text.find(close, at + searchFrom);
    size_t stop = end == std::string::npos ? text.size() : end + 1;
    while (stop < text.size() && text[stop] == ' ') ++stop;
    text.erase(at, stop - at);
  }
  return found;
}

// The last word of the text is the epoch before Christ.
bool BeforeChrist(std::string_view text) {
  text = text::TrimmedView(text, 'R');
  if (text.empty() || (text.back() != '.' && text.back() != 'C' && text.back() != 'E'))
    return false;
  for (std::string_view epoch : {"B.C.", "B.C", "BC", "BCE"}) {
    if (text.size() < epoch.size() || text.substr(text.size() - epoch.size()) != epoch) continue;
    if (text.size() == epoch.size() || text[text.size() - epoch.size() - 1] == ' ') return true;
  }
  return false;
}

struct RangeForm {
  std::string_view start;
  std::string_view code;
  std::string_view secondDate;  // the word before a range's second date
  std::string_view openCode;    // the code when the second date is missing
};
// Qualifiers and ranges of GEDCOM 5.5.1, at the start of the text: the
// nearest the stored date can hold is the first date with a code.
constexpr std::array<RangeForm, 6> kRangeForms = {{
    {"EST ", "A", "", ""},
    {"CAL ", "A", "", ""},
    {"INT ", "A", "", ""},
    {"BET ", "A", " AND ", "A"},
    {"FROM ", "A", " TO ", "F"},
    {"TO ", "B", "", ""},
}};

// The forms of GEDCOM 5.5.1 that the stored date has no room for, on the
// upper-cased text before the older qualifier rules: calendar escapes are
// removed, a date phrase in parentheses is dropped, a range or an estimate
// keeps its (first) date with a code. False when no date the field can hold
// is left (a phrase alone, a date before Christ); the text is then empty.
bool TakeStandardForms(std::string& text, std::string& code) {
  if (text.find_first_of("@(") != std::string::npos) {
    ErasePieces(text, "@#D", '@', 3);
    if (ErasePieces(text, "(", ')', 1)) {
      while (!text.empty() && text.back() == ' ') text.pop_back();
      if (text::WordCount(text) == 0) text.clear();
    }
  }
  if (text.empty() || BeforeChrist(text)) {
    text.clear();
    return false;
  }
  // Each form begins with one of these letters; most dates begin otherwise.
  if (std::string_view("ECIBFT").find(text[0]) == std::string_view::npos) return true;
  for (const RangeForm& form : kRangeForms) {
    if (!StartsWith(text, form.start)) continue;
    text.erase(0, form.start.size());
    code = form.code;
    if (form.secondDate.empty()) break;
    const size_t second = text.find(form.secondDate);
    if (second == std::string::npos)
      code = form.openCode;
    else
      text.resize(second);
    break;
  }
  return true;
}

}  // namespace

std::string MonthAbbrev(std::string_view text) {
  static constexpr std::array<std::string_view, 12> kMonths = {
      "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const int16_t n = text::TextToInt(text);
  return n >= 1 && n <= 12 ? std::string(kMonths[static_cast<size_t>(n - 1)]) : "   ";
}

std::string ParseDateQualifier(std::string& text, const DateDialect& dialect) {
  text = text::UpperText(text);
  std::string code;
  if (!TakeStandardForms(text, code)) return code;
  const auto removeWord = [&](std::string_view word, std::string_view wordCode) {
    const size_t at = text.find(word);
    if (at == std::string::npos) return;
    code = wordCode;
    text.erase(at, word.size());
  };
  removeWord("ABOUT", "A");
  removeWord("BEFORE", "B");
  removeWord("AFTER", "F");
  for (const Qualifier& q : kQualifiers) {
    if (!StartsWith(text, q.start)) continue;
    code = q.code;
    EraseFront(text, q.removed);
  }
  if (dialect.compact && text.size() == 9) {
    code = text.substr(8, 1);
    text.resize(8);
  }
  return code;
}

std::string ConvertGedcomDate(std::string_view input, const DateDialect& dialect) {
  std::string t(input);
  if (t.empty()) return t;  // nothing of the value is a date
  std::string day, month, year;
  if (t.size() > 5 && !dialect.productFile && CharAt(t, 3) == '/' && CharAt(t, 6) == '/') {
    day = t.substr(3, 2);
    month = MonthAbbrev(t.substr(0, 2));
    year = SlashYear(Without(t, 6));
  } else if (t.size() > 4 && !dialect.productFile && CharAt(t, 3) == '/' && CharAt(t, 5) == '/') {
    day = "  ";
    month = MonthAbbrev(t.substr(0, 2));
    year = SlashYear(Without(t, 5));
  } else if (dialect.compact) {
    year = Cut(t, 4);
    month = MonthAbbrev(t.substr(std::min<size_t>(4, t.size()), 2));
    day = text::RightPart(t, 2);
    if (day == "00")
      day = "  ";
    else if (CharAt(day, 1) == '0')
      day[0] = ' ';
  } else {
    if (text::WordCount(t) == 1) {
      day = "  ";
      month = "   ";
      std::erase(t, ' ');
    } else {
      const std::string first = text::Words(t, 1, 1);
      if (first.size() == 3 && CharAt(t, 1) != ' ') {
        month = text::CapitalizeWords(first);
        day = "  ";
      } else {
        if (CharAt(t, 1) != ' ' && CharAt(t, 1) != '\0' && CharAt(t, 2) == ' ') t = " " + t;
        day = Cut(t, 2);
        EraseFront(t, 3);
        month = text::CapitalizeWords(Cut(t, 3));
      }
      EraseFront(t, 4);
    }
    year = ConvertYear(t);
  }
  return Cut(day + month + year, 13);
}

namespace {

bool AsciiDigit(char c) {
  return c >= '0' && c <= '9';
}
bool AsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The commonest date, "D MON YYYY" or "DD MON YYYY" in ASCII and nothing
// else, outside the compact dialect: no qualifier can be in it, so the rules
// give the day (blank-filled to two), the month capitalised and the year;
// they are put together here without the general steps.
std::optional<GedcomDate> PlainDate(std::string_view text, const DateDialect& dialect) {
  if (dialect.compact || text.size() < 10 || text.size() > 11) return std::nullopt;
  const size_t dayDigits = text.size() - 9;
  for (size_t i = 0; i < dayDigits; ++i)
    if (!AsciiDigit(text[i])) return std::nullopt;
  const std::string_view rest = text.substr(dayDigits);  // " MON YYYY"
  if (rest[0] != ' ' || rest[4] != ' ') return std::nullopt;
  for (size_t i = 1; i <= 3; ++i)
    if (!AsciiLetter(rest[i])) return std::nullopt;
  for (size_t i = 5; i <= 8; ++i)
    if (!AsciiDigit(rest[i])) return std::nullopt;
  GedcomDate result;
  result.date = dayDigits == 2 ? std::string(text.substr(0, 2)) : " " + std::string(1, text[0]);
  result.date += AsciiUpper(rest[1]);
  result.date += AsciiLower(rest[2]);
  result.date += AsciiLower(rest[3]);
  result.date += rest.substr(5, 4);
  return result;
}

}  // namespace

namespace {

// The qualifier and date rules, step by step.
GedcomDate GeneralDate(std::string_view line, const DateDialect& dialect) {
  std::string text = Without(line, 7);
  GedcomDate result;
  result.code = ParseDateQualifier(text, dialect);
  result.date = ConvertGedcomDate(text, dialect);
  if (result.date.empty()) result.code.clear();
  return result;
}

}  // namespace

GedcomDate ConvertDateLine(std::string_view line, const DateDialect& dialect) {
  if (std::optional<GedcomDate> plain = PlainDate(WithoutView(line, 7), dialect)) return *plain;
  return GeneralDate(line, dialect);
}
void ReadDateCodeLine(std::string_view line, std::string& code) {
  const size_t p = kDateCodePrefix.size();
  if (line.size() > p && line[p] != ' ') code = std::string(1, line[p]);
}

// ---- Dates of the export ----

std::string FormatGedcomDate(std::string_view date) {
  std::string day(date.substr(0, std::min<size_t>(2, date.size())));
  const std::string_view month = date.size() > 2 ? date.substr(2, 3) : std::string_view();
  if (!day.empty() && day.front() == '0') {
    const size_t digits = day.find_first_not_of('0');
    day = text::JustifyRight(digits == std::string::npos ? "" : day.substr(digits), 2);
  }
  const std::string_view rest = date.size() > 5 ? date.substr(5) : std::string_view();
  std::string year(rest.substr(0, std::min<size_t>(4, rest.size())));
  if (rest.size() > 4) year += "/" + std::string(rest.substr(4));
  std::string result = day + " " + std::string(month) + " " + year;
  return result.substr(0, std::min<size_t>(17, result.size()));
}

std::string_view DateQualifier(std::string_view dateCode) {
  if (dateCode == "A") return "ABT ";
  if (dateCode == "B") return "BEF ";
  if (dateCode == "F") return "AFT ";
  return {};
}

namespace {

constexpr std::array<std::string_view, 12> kStandardMonths = {
    "JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

bool AllAsciiDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), AsciiDigit);
}

// The piece of a stored date from `first` (0-based), `length` characters
// at most, without blanks around it.
std::string_view DatePiece(std::string_view date, size_t first, size_t length) {
  if (first >= date.size()) return {};
  return text::TrimmedView(date.substr(first, length), 'B');
}

// The 5.5.1 form of the date without its qualifier; nullopt when it has none.
std::optional<std::string> StandardDateForm(std::string_view date) {
  const std::string_view day = DatePiece(date, 0, 2);
  const std::string_view month = DatePiece(date, 2, 3);
  const std::string_view year = DatePiece(date, 5, 4);
  const std::string_view alternate = DatePiece(date, 9, 4);
  if (!AllAsciiDigits(year) || (!day.empty() && !AllAsciiDigits(day))) return std::nullopt;
  const int yearNumber = std::stoi(std::string(year));
  const int dayNumber = day.empty() ? 0 : std::stoi(std::string(day));
  if (yearNumber == 0 || dayNumber > 31) return std::nullopt;
  std::string form;
  if (!month.empty()) {
    std::string upper;
    for (const char c : month) upper += AsciiUpper(c);
    if (std::find(kStandardMonths.begin(), kStandardMonths.end(), upper) == kStandardMonths.end())
      return std::nullopt;
    if (dayNumber != 0) form = std::to_string(dayNumber) + " ";
    form += upper + " ";
  } else if (dayNumber != 0) {
    return std::nullopt;  // a day without its month
  }
  form += std::to_string(yearNumber);
  if (!alternate.empty()) {
    if (!AllAsciiDigits(alternate) || std::stoi(std::string(alternate)) != yearNumber + 1)
      return std::nullopt;
    form += "/" +
            std::string(alternate.substr(alternate.size() - std::min<size_t>(2, alternate.size())));
  }
  return form;
}

// The words of a date phrase for the qualifiers.
std::string_view SpeltQualifier(std::string_view dateCode) {
  if (dateCode == "A") return "about ";
  if (dateCode == "B") return "before ";
  if (dateCode == "F") return "after ";
  return "";
}

// The stored date as readable text for a phrase: its pieces with one blank
// between them, parentheses left out (they would end the phrase).
std::string DatePhrase(std::string_view date, std::string_view dateCode) {
  std::string words;
  for (const std::string_view piece :
       {DatePiece(date, 0, 2), DatePiece(date, 2, 3), DatePiece(date, 5, 4)}) {
    if (piece.empty()) continue;
    if (!words.empty()) words += ' ';
    words += piece;
  }
  if (const std::string_view alternate = DatePiece(date, 9, 4); !alternate.empty())
    words += "/" + std::string(alternate);
  std::erase_if(words, [](char c) { return c == '(' || c == ')'; });
  return "(" + std::string(SpeltQualifier(dateCode)) + words + ")";
}

}  // namespace

std::string FormatStandardDate(std::string_view date, std::string_view dateCode) {
  if (date.size() <= 1) return {};
  if (const std::optional<std::string> form = StandardDateForm(date))
    return std::string(DateQualifier(dateCode)) + *form;
  return DatePhrase(date, dateCode);
}

}  // namespace gedcom
