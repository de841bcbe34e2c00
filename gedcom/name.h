// The personal names of GEDCOM files: NAME lines ("1 NAME John Henry
// /Smith/ Jr") read into given names, surname, suffix and title, TITL lines
// read as a title or a name suffix, and the underscores that the product's
// own export puts between the words of a given name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace gedcom {

// What a NAME line is read with: the suffix search, whether the person has
// a title already (words after the surname then count as a suffix), and the
// widths of the name fields and of the suffix.
struct NameRules {
  bool searchSuffixes = true;
  bool haveTitle = false;
  size_t nameWidth = 0;
  size_t suffixWidth = 0;
};

struct PersonalName {
  std::string firstName;
  std::string middle1;
  std::string middle2;
  std::string surname;  // "???" when the line gives none, as is an empty first name
  // Set only when the line gives them.
  std::optional<std::string> titleOrNickname;
  std::optional<std::string> suffix;
};

// The name of a "1 NAME" line: the words before the first "/" are the given
// names, the text up to the next "/" the surname; the words after the
// surname are a title when they are longer than a suffix and the person has
// none, else the suffix. With the suffix search, a surname ending in a word
// that reads as a suffix ("Smith Jr", "Smith (III)") gives it up as the suffix.
PersonalName ParseNameLine(std::string_view line, const NameRules& rules);

struct TitleValue {
  bool isSuffix = false;
  std::string text;
};
// The value of a line with TITL at column 3: a name suffix when the search
// is on and it reads as one (at most 5 characters), else the title.
TitleValue ParseTitleLine(std::string_view line, const NameRules& rules);
// Whether a title of at most 5 characters reads as a name suffix.
bool LooksLikeSuffix(std::string_view title);

// The product's export writes the blanks and commas of a given name as
// underscores (in place); on reading, the underscores become blanks.
void EncodeGivenName(std::string& name);
void DecodeGivenName(std::string& name);

}  // namespace gedcom
