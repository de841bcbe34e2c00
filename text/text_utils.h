// Text operations shared by every screen and file writer: case conversion that
// knows the user's accented letters (the alphabet table of ALPHABET.DAT),
// justification, trimming, words and number conversion. Texts are code page
// 437 bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace text {

struct AlphabetTable {
  std::string name = "None loaded";
  std::string lower;  // letters outside a-z, pair j = lower[j], upper[j]
  std::string upper;
  int pairCount = 0;
  bool loaded = false;
};
AlphabetTable& Alphabet();
// The text layer's reset: no alphabet table (plain letters only).
void ResetText();

// The table made of the three lines of ALPHABET.DAT: its name, the letters
// and their other-case forms, pair j being lower[j] and upper[j] (as many
// pairs as the shorter line has letters). No pair: no table (the default).
AlphabetTable AlphabetFromLines(std::string_view name, std::string_view lower,
                                std::string_view upper);

std::string UpperText(std::string_view s);
std::string LowerText(std::string_view s);
std::string CapitalizeWords(std::string_view s);
std::string JustifyLeft(std::string_view s, int width, char ch = ' ');
std::string JustifyRight(std::string_view s, int width, char ch = ' ');
std::string RightPart(std::string_view s, int n);
std::string LeftPart(std::string_view s, int n);
std::string Trim(std::string_view s, char mode, char ch = ' ');
// Trim's modes L, R and B (any case) without a copy: the part of s kept.
std::string_view TrimmedView(std::string_view s, char mode, char ch = ' ');
int LastPos(char ch, std::string_view s);
int FirstCapital(std::string_view s);
char FirstCapitalChar(std::string_view s);
int WordCount(std::string_view s);
int WordStart(std::string_view s, int from, int n);
std::string Words(std::string_view s, int first, int count);
std::string IntToText(long n, int width = 0);
// 0 when s is empty, not a whole number (leading blanks and one sign allowed)
// or outside the type's range.
int16_t TextToInt(std::string_view s);
int32_t TextToLong(std::string_view s);
// The same conversions, telling an invalid text apart from "0".
std::optional<int16_t> TryTextToInt(std::string_view s);
std::optional<int32_t> TryTextToLong(std::string_view s);

}  // namespace text
