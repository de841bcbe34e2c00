// Code page 437, the character set of every text in memory and in the files.
// Conversion to Unicode happens only at the terminal and where a file's
// character set asks for it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace text {

// The glyph of a code page 437 byte, including the symbols of codes 1-31 and
// 127 (a screen cell shows these, never control codes). Code 0 shows as space.
char32_t Cp437ToUnicode(uint8_t code);
// The code page 437 byte for a Unicode character, or -1 when it has none.
int UnicodeToCp437(char32_t ch);

// Decodes one UTF-8 character at text[pos] and advances pos past it. A byte
// that does not start a valid sequence is taken as itself (one byte).
char32_t DecodeUtf8(std::string_view text, size_t& pos);
void AppendUtf8(std::string& out, char32_t ch);
// Code page 437 text to UTF-8 (for standard output and logs).
std::string Cp437ToUtf8(std::string_view cp437);

}  // namespace text
