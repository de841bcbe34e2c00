/*
 * Splits name and title lines into name fields and tells suffixes from titles. ParseNameLine cuts
 * the value at its first slash: what follows gives the surname and the words after it, what
 * precedes gives the given names. Both helpers store into the same PersonalName, and the suffix
 * search runs last, so a suffix found inside the surname replaces one taken from the words after
 * it. ParseTitleLine makes the same choice for a title through LooksLikeSuffix.
 */
#include "gedcom/name.h"

#include <algorithm>

#include "gedcom/line_reader.h"
#include "text/text_utils.h"

namespace gedcom {
namespace {

std::string TrimBoth(std::string_view s) {
  return text::Trim(s, 'B');
}

std::string WithoutQuotesAndParentheses(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != '"' && c != '(' && c != ')') out += c;
  return out;
}

// The words after the surname's closing "/" go to the title or the suffix.
void TakeWordsAfterSurname(std::string_view rest, const NameRules& rules, PersonalName& name) {
  const size_t lastInRest = rest.rfind('/');
  if (lastInRest == std::string_view::npos) return;
  const std::string after = TrimBoth(rest.substr(lastInRest + 1));
  if (after.empty()) return;
  if (after.size() > 5 && !rules.haveTitle)
    name.titleOrNickname = Cut(after, rules.nameWidth);
  else
    name.suffix = Cut(after, rules.suffixWidth);
}

// With the suffix search, a last word of the surname that reads as a suffix
// moves to the suffix.
void TakeSuffixOfSurname(std::string& surname, const NameRules& rules, PersonalName& name) {
  const size_t blank = surname.find(' ');
  if (!rules.searchSuffixes || blank == std::string::npos) return;
  const size_t q = blank + 1;
  const std::string upper = WithoutQuotesAndParentheses(text::UpperText(surname));
  for (std::string_view suffix : {"SR", "JR", "II", "III", "IV"}) {
    // The suffix's first occurrence has to stand right after the blank. "Smith (III)" is searched
    // as "SMITH III" with q at 6; "II" already matches there, and the whole rest, "III", is taken.
    if (upper.find(suffix) != q) continue;
    name.suffix = Cut(Without(WithoutQuotesAndParentheses(surname), q), rules.suffixWidth);
    surname.resize(q - 1);
    return;
  }
}

}  // namespace

PersonalName ParseNameLine(std::string_view line, const NameRules& rules) {
  PersonalName name;
  std::string v = ValueOf(line);
  const size_t slash = v.find('/');
  if (slash != std::string::npos) {
    const std::string rest = v.substr(slash + 1);
    std::string surname = Cut(rest, rules.nameWidth);
    TakeWordsAfterSurname(rest, rules, name);
    // A slash in last place is left to the erase below; one further in, as in "Smith/ Jr", cuts
    // the surname back to "Smith". The words after it were read from the uncut text, so the width
    // cannot lose them.
    const size_t lastInSurname = surname.rfind('/');
    if (lastInSurname != std::string::npos && lastInSurname + 1 < surname.size())
      surname.resize(lastInSurname);
    std::erase(surname, '/');
    surname = TrimBoth(surname);
    v = text::Trim(v.substr(0, slash), 'R');
    TakeSuffixOfSurname(surname, rules, name);
    name.surname = surname;
  }
  name.firstName = Cut(text::Words(v, 1, 1), rules.nameWidth);
  name.middle1 = Cut(text::Words(v, 2, 1), rules.nameWidth);
  name.middle2 = Cut(text::Words(v, 3, 1), rules.nameWidth);
  if (name.surname.empty()) name.surname = "???";
  if (name.firstName.empty()) name.firstName = "???";
  return name;
}

bool LooksLikeSuffix(std::string_view title) {
  const std::string u = WithoutQuotesAndParentheses(text::UpperText(title));
  const auto begins = [&u](std::string_view x) { return StartsWith(u, x); };
  // "V" and "X" count only as the whole text, since a mere beginning would also catch a title such
  // as "Vicar".
  return begins("SR") || begins("JR") || begins("II") || u.find("II") == 1 || Contains(u, "III") ||
         Contains(u, "IV") || u == "V" || u == "X" || begins("IX") || begins("VI") || begins("XI");
}

TitleValue ParseTitleLine(std::string_view line, const NameRules& rules) {
  const std::string t = TrimBoth(ValueOf(line));
  if (t.size() <= 5 && rules.searchSuffixes && LooksLikeSuffix(t))
    return {true, Cut(WithoutQuotesAndParentheses(t), rules.suffixWidth)};
  return {false, Cut(t, rules.nameWidth)};
}

void EncodeGivenName(std::string& name) {
  std::replace(name.begin(), name.end(), ' ', '_');
  std::replace(name.begin(), name.end(), ',', '_');
}

void DecodeGivenName(std::string& name) {
  std::replace(name.begin(), name.end(), '_', ' ');
}

}  // namespace gedcom
