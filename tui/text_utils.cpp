/*
 * Converts case, pads, trims, splits and parses text one byte at a time. Case conversion handles
 * A-Z itself and passes bytes above "z" through a shared alphabet table, which LoadAlphabet must
 * fill first; until then those bytes stay unchanged. Functions that report a position count from 1
 * and use 0 for not found, and WordStart's positions feed Words. Number parsing goes through one
 * template that rejects malformed or out-of-range text.
 */
#include "tui/text_utils.h"

#include <algorithm>
#include <array>
#include <limits>

#include "platform/dos_error.h"
#include "platform/dos_file.h"

namespace tui {

namespace {

constexpr size_t kAlphabetLineLength = 30;

bool IsAsciiLower(char c) {
  return c >= 'a' && c <= 'z';
}
bool IsAsciiUpper(char c) {
  return c >= 'A' && c <= 'Z';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Characters above "z" are the ones the alphabet table may know.
bool BeyondAsciiLetters(char c) {
  // The cast matters where char is signed: a byte such as 0x84 would otherwise be negative and
  // compare below "z".
  return static_cast<uint8_t>(c) > 'z';
}

// Reads the three lines of ALPHABET.DAT from the program directory (each
// cut to 30 characters); false when the file cannot be opened or read, or
// holds fewer than three lines.
bool ReadAlphabetLines(std::array<std::string, 3>& lines) {
  int error = 0;
  std::optional<platform::TextReader> reader = platform::TextReader::TryOpen("ALPHABET.DAT", error);
  if (!reader) return false;
  try {
    // Lines read before a failure may already be stored, so the array counts only when the result
    // is true.
    for (std::string& line : lines)
      if (!reader->ReadLine(line, kAlphabetLineLength)) return false;
  } catch (const platform::DosError&) {
    return false;  // an unreadable table is a missing table: plain letters only
  }
  return true;
}

// Applies the pairs in order, each to the result of the one before.
char MapThroughPairs(char c, const std::string& from, const std::string& to) {
  // Pair order matters: with 1 to 2 followed by 2 to 3, a 1 ends as 3; with the pairs swapped it
  // stops at 2.
  for (size_t j = 0; j < from.size() && j < to.size(); ++j)
    if (c == from[j]) c = to[j];
  return c;
}

template <typename Int>
std::optional<Int> ParseWholeNumber(std::string_view s) {
  // Accepts leading spaces, one optional sign and then digits to the end; a trailing space makes
  // the text invalid.
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // Empty text, spaces alone and a lone sign all end here.
  if (i == s.size()) return std::nullopt;
  int64_t value = 0;
  // One above the maximum, so the digits of the most negative value get through: for 16 bits
  // "-32768" reaches 32768 and is then negated, while "32768" fails the range check after the
  // loop. Stopping at this limit also keeps value from overflowing on long digit strings.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<Int>::max()} + 1;
  for (; i < s.size(); ++i) {
    if (!IsDigit(s[i])) return std::nullopt;
    value = value * 10 + (s[i] - '0');
    if (value > kLimit) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<Int>::max() || value < std::numeric_limits<Int>::min())
    return std::nullopt;
  return static_cast<Int>(value);
}

}  // namespace

AlphabetTable& Alphabet() {
  static AlphabetTable table;
  return table;
}

void LoadAlphabet() {
  AlphabetTable& table = Alphabet();
  // Cleared before reading, so a failed load leaves no pairs from an earlier one.
  table = AlphabetTable{};
  std::array<std::string, 3> lines;
  if (!ReadAlphabetLines(lines)) return;
  // Only positions present in both lines make a pair; with 7 and 5 characters the last two of the
  // longer line are dropped.
  size_t pairs = std::min(lines[1].size(), lines[2].size());
  if (pairs == 0) return;
  table.name = lines[0];
  table.lower = lines[1].substr(0, pairs);
  table.upper = lines[2].substr(0, pairs);
  table.pairCount = static_cast<int>(pairs);
  table.loaded = true;
}

std::string UpperText(std::string_view s) {
  const AlphabetTable& table = Alphabet();
  std::string out(s);
  for (char& c : out) {
    // Without a loaded table such a byte falls to the second test, fails it and stays as it is.
    if (BeyondAsciiLetters(c) && table.loaded)
      c = MapThroughPairs(c, table.lower, table.upper);
    else if (IsAsciiLower(c))
      c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string LowerText(std::string_view s) {
  const AlphabetTable& table = Alphabet();
  std::string out(s);
  for (char& c : out) {
    if (IsAsciiUpper(c))
      c = static_cast<char>(c - 'A' + 'a');
    else if (BeyondAsciiLetters(c) && table.loaded)
      c = MapThroughPairs(c, table.upper, table.lower);
  }
  return out;
}

std::string CapitalizeWords(std::string_view s) {
  // Lowering everything first also flattens capitals inside words. Only a space starts a new word,
  // so "mary-ann SMITH" becomes "Mary-ann Smith".
  std::string out = LowerText(s);
  for (size_t i = 0; i < out.size(); ++i) {
    bool wordStart = i == 0 || out[i - 1] == ' ';
    if (wordStart && IsAsciiLower(out[i])) out[i] = static_cast<char>(out[i] - 'a' + 'A');
  }
  return out;
}

std::string JustifyLeft(std::string_view s, int width, char ch) {
  if (width <= 0) return {};
  std::string out(s.substr(0, static_cast<size_t>(width)));
  // The text is already cut to width, so this only pads, and the result has exactly width
  // characters.
  out.resize(static_cast<size_t>(width), ch);
  return out;
}

std::string JustifyRight(std::string_view s, int width, char ch) {
  if (width <= 0) return {};
  size_t w = static_cast<size_t>(width);
  // Text that is too long keeps its beginning, not its end: "12345" at width 3 gives "123".
  if (s.size() >= w) return std::string(s.substr(0, w));
  return std::string(w - s.size(), ch) + std::string(s);
}

std::string RightPart(std::string_view s, int n) {
  if (n <= 0) return {};
  size_t count = static_cast<size_t>(n);
  return std::string(s.size() <= count ? s : s.substr(s.size() - count));
}

std::string LeftPart(std::string_view s, int n) {
  if (n <= 0) return {};
  return std::string(s.substr(0, static_cast<size_t>(n)));
}

// Takes L, R or B in either case for left, right or both ends; another mode returns the text
// untouched. The result points into the caller's characters, so it must not outlive them.
std::string_view TrimmedView(std::string_view s, char mode, char ch) {
  const char upper = IsAsciiLower(mode) ? static_cast<char>(mode - 'a' + 'A') : mode;
  if (upper != 'L' && upper != 'R' && upper != 'B') return s;
  // If every character is ch, the search returns npos, and min turns that into the full length,
  // leaving an empty view.
  if (upper != 'R') s.remove_prefix(std::min(s.find_first_not_of(ch), s.size()));
  if (upper != 'L') {
    const size_t last = s.find_last_not_of(ch);
    s = s.substr(0, last == std::string_view::npos ? 0 : last + 1);
  }
  return s;
}

std::string Trim(std::string_view s, char mode, char ch) {
  const char upper = IsAsciiLower(mode) ? static_cast<char>(mode - 'a' + 'A') : mode;
  // Mode A removes ch everywhere, inside the text too, which a view cannot express; " a b "
  // becomes "ab".
  if (upper != 'A') return std::string(TrimmedView(s, mode, ch));
  std::string out(s);
  std::erase(out, ch);
  return out;
}

int LastPos(char ch, std::string_view s) {
  size_t pos = s.find_last_of(ch);
  return pos == std::string_view::npos ? 0 : static_cast<int>(pos) + 1;
}

int FirstCapital(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i)
    if (IsAsciiUpper(s[i])) return static_cast<int>(i) + 1;
  return 0;
}

char FirstCapitalChar(std::string_view s) {
  int pos = FirstCapital(s);
  return pos == 0 ? '\0' : s[static_cast<size_t>(pos) - 1];
}

int WordCount(std::string_view s) {
  int count = 0;
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] != ' ' && (i == 0 || s[i - 1] == ' ')) ++count;
  return count;
}

int WordStart(std::string_view s, int from, int n) {
  if (s.empty() || n <= 0) return 0;
  // A start below 1 counts as 1. Starting inside a word makes the rest of that word number 1.
  size_t i = static_cast<size_t>(std::max(from, 1)) - 1;
  if (i >= s.size()) return 0;
  for (int word = 1;; ++word) {
    while (i < s.size() && s[i] == ' ') ++i;
    if (i == s.size()) return 0;
    // In "one two  three" from position 1, the third word gives 10.
    if (word == n) return static_cast<int>(i) + 1;
    while (i < s.size() && s[i] != ' ') ++i;
  }
}

std::string Words(std::string_view s, int first, int count) {
  int start = WordStart(s, 1, first);
  if (start == 0) return {};
  size_t begin = static_cast<size_t>(start) - 1;
  size_t end = s.size();
  if (count > 0) {
    // Counting restarts at the first wanted word, so the word after the last wanted one is number
    // count + 1. For words 1 and 2 of "one two  three" it starts at 10; the cut leaves "one two"
    // with two spaces, which the loop below strips.
    int next = WordStart(s, start, count + 1);
    if (next != 0) end = static_cast<size_t>(next) - 1;
  } else {
    end = begin;
  }
  std::string out(s.substr(begin, end - begin));
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string IntToText(long n, int width) {
  std::string digits = std::to_string(n);
  // Width is a minimum: 42 at width 5 gets three leading spaces, and a longer number is never cut.
  if (width <= 0 || digits.size() >= static_cast<size_t>(width)) return digits;
  return std::string(static_cast<size_t>(width) - digits.size(), ' ') + digits;
}

int16_t TextToInt(std::string_view s) {
  // Invalid text and a real zero both give 0; callers that must tell them apart use TryTextToInt.
  return TryTextToInt(s).value_or(0);
}
int32_t TextToLong(std::string_view s) {
  return TryTextToLong(s).value_or(0);
}
std::optional<int16_t> TryTextToInt(std::string_view s) {
  return ParseWholeNumber<int16_t>(s);
}
std::optional<int32_t> TryTextToLong(std::string_view s) {
  return ParseWholeNumber<int32_t>(s);
}

}  // namespace tui
