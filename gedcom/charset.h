// Character sets of the GEDCOM files that are read. Texts in memory are
// code page 437; a file that declares UTF-8 (or starts with its byte-order
// mark), ANSEL or ANSI (Windows-1252) has every line converted as it is read.
// A character without a code page 437 form becomes its unaccented letter (or
// letters, for a ligature such as OE), anything else "?". Files declaring
// IBMPC, ASCII, any other value or nothing keep their bytes as they stand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace gedcom {

enum class GedcomCharset { AsIs, Utf8, Ansel, Windows1252 };

// The set named by the value of a header CHAR line ("UTF-8", "ANSEL", ...;
// letter case and surrounding blanks do not matter).
GedcomCharset CharsetFromHeaderValue(std::string_view value);

// The code page 437 text of one line in the given set.
std::string ConvertToCp437(std::string_view line, GedcomCharset charset);
// Whether ConvertToCp437 changes the line: false when every byte stands for
// itself (plain ASCII in UTF-8 and ANSEL, printable ASCII in ANSI), so that
// a reader can keep such a line as it is.
bool ConversionChangesLine(std::string_view line, GedcomCharset charset);

// The UTF-8 form of the whole UTF-16 code units in `in`, in either byte
// order. A high surrogate at the end is left for the next block (unless
// `last`: the file ends there); a lone surrogate becomes U+FFFD. `read` is
// set to the bytes used.
std::string Utf16ToUtf8(std::span<const uint8_t> in, bool bigEndian, bool last, size_t& read);

// One Unicode character as code page 437: its own code when it has one, else
// its letter without accents, else "?".
std::string UnicodeCharToCp437(char32_t ch);

}  // namespace gedcom
