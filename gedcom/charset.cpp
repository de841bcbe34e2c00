#include "gedcom/charset.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#include "text/cp437.h"
#include "text/text_utils.h"

namespace gedcom {
namespace {

// Accent marks, one letter each: g grave, a acute, c circumflex, t tilde,
// d diaeresis, r ring, "," cedilla; "-" none.
using Mark = char;
constexpr Mark kNoMark = '-';

// U+00C0..U+00FF: the letter without its accent and the accent.
constexpr std::string_view kLatin1Base =
    "AAAAAA?CEEEEIIIIDNOOOOO?OUUUUY?s"
    "aaaaaa?ceeeeiiiidnooooo?ouuuuy?y";
constexpr std::string_view kLatin1Mark =
    "gactdr-,gacdgacd-tgactd--gacda--"
    "gactdr-,gacdgacd-tgactd--gacda-d";

// U+0100..U+017F without accents; "#" marks the ligatures spelt out below.
constexpr std::string_view kLatinExtendedABase =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi##JjKkkLlLlLlLlLlNnNnNnnNn"
    "OoOoOo##RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";

// Letters outside these blocks that genealogy files commonly carry.
struct Fold {
  char32_t ch;
  std::string_view letters;
};
constexpr std::array<Fold, 12> kFolds = {{
    {0x0132, "IJ"},
    {0x0133, "ij"},
    {0x0152, "OE"},
    {0x0153, "oe"},
    {0x01A0, "O"},
    {0x01A1, "o"},
    {0x01AF, "U"},
    {0x01B0, "u"},
    {0x00C6, "AE"},
    {0x00E6, "ae"},
    {0x00DE, "TH"},
    {0x00FE, "th"},
}};

// The Latin-1 letter made of a base letter and an accent, or 0.
char32_t Compose(char base, Mark mark) {
  if (mark == kNoMark) return 0;
  for (size_t i = 0; i < kLatin1Base.size(); ++i)
    if (kLatin1Base[i] == base && kLatin1Mark[i] == mark) return static_cast<char32_t>(0xC0 + i);
  return 0;
}

// The base letter followed by a combining accent: the accented letter where
// code page 437 has it, else the letter alone.
std::string ComposeToCp437(char base, Mark mark) {
  const char32_t composed = Compose(base, mark);
  if (composed != 0) {
    const int code = text::UnicodeToCp437(composed);
    if (code > 0) return std::string(1, static_cast<char>(code));
  }
  return std::string(1, base);
}

Mark MarkOfCombining(char32_t ch) {
  switch (ch) {
    case 0x0300:
      return 'g';
    case 0x0301:
      return 'a';
    case 0x0302:
      return 'c';
    case 0x0303:
      return 't';
    case 0x0308:
      return 'd';
    case 0x030A:
      return 'r';
    case 0x0327:
      return ',';
    default:
      return kNoMark;
  }
}

bool IsCombining(char32_t ch) {
  return (ch >= 0x0300 && ch <= 0x036F) || (ch >= 0xFE20 && ch <= 0xFE2F);
}

bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A combining accent after the letter already written: the accented letter
// replaces the plain one when code page 437 has it; otherwise the accent is
// dropped.
void ApplyCombining(std::string& out, Mark mark) {
  if (out.empty() || !IsAsciiLetter(out.back())) return;
  const std::string composed = ComposeToCp437(out.back(), mark);
  out.back() = composed[0];
}

// The code page 437 form of one code point, spelt out by the rules of
// UnicodeCharToCp437: at most two letters.
struct Cp437Form {
  std::array<char, 2> bytes{};
  uint8_t length = 0;
};

Cp437Form FormOf(char32_t ch) {
  const std::string text = UnicodeCharToCp437(ch);
  Cp437Form form;
  form.length = static_cast<uint8_t>(std::min<size_t>(text.size(), form.bytes.size()));
  std::copy_n(text.begin(), form.length, form.bytes.begin());
  return form;
}

// Every code point below this has a form in the table; above it code page
// 437 has no character (its last glyph is U+266B) and no letter is folded.
constexpr char32_t kFormTableEnd = 0x2700;

// Built once, on first use: the conversion of each character is then one
// lookup, as cheap for accented text as copying is for plain text.
const std::array<Cp437Form, kFormTableEnd>& FormTable() {
  static const auto table = [] {
    auto forms = std::make_unique<std::array<Cp437Form, kFormTableEnd>>();
    for (char32_t ch = 0; ch < kFormTableEnd; ++ch) (*forms)[ch] = FormOf(ch);
    return forms;
  }();
  return *table;
}

void AppendCp437(std::string& out, char32_t ch) {
  if (ch >= kFormTableEnd) {
    out += '?';
    return;
  }
  const Cp437Form& form = FormTable()[ch];
  out.append(form.bytes.data(), form.length);
}

// The end of the run of ASCII bytes that starts at `pos`.
size_t AsciiRunEnd(std::string_view line, size_t pos) {
  // Eight bytes at a time while none of them has its high bit set.
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  for (uint64_t word = 0; pos + sizeof word <= line.size(); pos += sizeof word) {
    std::memcpy(&word, line.data() + pos, sizeof word);
    if ((word & kHighBits) != 0) break;
  }
  while (pos < line.size() && static_cast<uint8_t>(line[pos]) < 0x80) ++pos;
  return pos;
}

std::string Utf8ToCp437(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  size_t pos = 0;
  while (pos < line.size()) {
    // ASCII stands for itself in both sets.
    const size_t asciiEnd = AsciiRunEnd(line, pos);
    if (asciiEnd > pos) {
      out.append(line.data() + pos, asciiEnd - pos);
      pos = asciiEnd;
      continue;
    }
    const char32_t ch = text::DecodeUtf8(line, pos);
    if (ch == 0xFEFF) continue;  // a byte-order mark inside the text
    if (IsCombining(ch)) {
      ApplyCombining(out, MarkOfCombining(ch));
      continue;
    }
    AppendCp437(out, ch);
  }
  return out;
}

// Windows-1252 bytes 0x80-0x9F; 0 where the code page leaves a byte undefined.
constexpr std::array<char32_t, 32> kWindows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The form of each Windows-1252 byte; "?" where the code page leaves a byte
// undefined.
const std::array<Cp437Form, 256>& Windows1252Table() {
  static const std::array<Cp437Form, 256> table = [] {
    std::array<Cp437Form, 256> forms{};
    for (size_t byte = 0; byte < forms.size(); ++byte) {
      char32_t ch = static_cast<char32_t>(byte);
      if (byte >= 0x80 && byte < 0xA0) ch = kWindows1252High[byte - 0x80];
      forms[byte] = FormOf(ch == 0 ? U'?' : ch);
    }
    return forms;
  }();
  return table;
}

std::string Windows1252ToCp437(std::string_view line) {
  const auto& table = Windows1252Table();
  std::string out;
  out.reserve(line.size());
  for (char c : line) {
    const Cp437Form& form = table[static_cast<uint8_t>(c)];
    out.append(form.bytes.data(), form.length);
  }
  return out;
}

// ANSEL special characters 0xA1-0xCF; 0 where the set has none.
constexpr std::array<char32_t, 47> kAnselSpecial = {
    0x0141, 0x00D8, 0x0110, 0x00DE, 0x00C6, 0x0152, 0x02B9, 0x00B7, 0x266D, 0x00AE,  // A1-AA
    0x00B1, 0x01A0, 0x01AF, 0x02BC, 0,      0x02BB, 0x0142, 0x00F8, 0x0111, 0x00FE,  // AB-B4
    0x00E6, 0x0153, 0x02BA, 0x0131, 0x00A3, 0x00F0, 0,      0x01A1, 0x01B0, 0,       // B5-BE
    0,      0x00B0, 0x2113, 0x2117, 0x00A9, 0x266F, 0x00BF, 0x00A1, 0x00DF, 0x20AC,  // BF-C8
    0,      0,      0,      0,      0,      0,      0x00DF,                          // C9-CF
};

Mark MarkOfAnsel(uint8_t byte) {
  switch (byte) {
    case 0xE1:
      return 'g';
    case 0xE2:
      return 'a';
    case 0xE3:
      return 'c';
    case 0xE4:
      return 't';
    case 0xE8:
      return 'd';
    case 0xEA:
      return 'r';
    case 0xF0:
      return ',';
    default:
      return kNoMark;
  }
}

// In ANSEL an accent (0xE0-0xFE) stands before the letter it belongs to.
std::string AnselToCp437(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  Mark pending = kNoMark;
  bool accentPending = false;
  for (char c : line) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte >= 0xE0 && byte <= 0xFE) {
      if (!accentPending || pending == kNoMark) pending = MarkOfAnsel(byte);
      accentPending = true;
      continue;
    }
    if (byte < 0x80) {
      if (accentPending && IsAsciiLetter(c))
        out += ComposeToCp437(c, pending);
      else
        out += c;
    } else if (byte >= 0xA1 && byte <= 0xCF && kAnselSpecial[byte - 0xA1] != 0) {
      AppendCp437(out, kAnselSpecial[byte - 0xA1]);
    } else {
      out += '?';
    }
    accentPending = false;
    pending = kNoMark;
  }
  return out;
}

}  // namespace

GedcomCharset CharsetFromHeaderValue(std::string_view value) {
  const std::string name = text::UpperText(text::Trim(value, 'B'));
  if (name == "UTF-8" || name == "UTF8") return GedcomCharset::Utf8;
  if (name == "ANSEL") return GedcomCharset::Ansel;
  if (name == "ANSI") return GedcomCharset::Windows1252;
  return GedcomCharset::AsIs;
}

std::string UnicodeCharToCp437(char32_t ch) {
  const int code = text::UnicodeToCp437(ch);
  // Code 0 would end a zero-filled field; it stands only for itself.
  if (code > 0 || ch == 0) return std::string(1, static_cast<char>(code < 0 ? 0 : code));
  for (const Fold& fold : kFolds)
    if (fold.ch == ch) return std::string(fold.letters);
  if (ch >= 0xC0 && ch <= 0xFF) {
    const char base = kLatin1Base[ch - 0xC0];
    if (base != '?') return std::string(1, base);
  }
  if (ch >= 0x100 && ch <= 0x17F) {
    const char base = kLatinExtendedABase[ch - 0x100];
    if (base != '#') return std::string(1, base);
  }
  return "?";
}

std::string Utf16ToUtf8(std::span<const uint8_t> in, bool bigEndian, bool last, size_t& read) {
  constexpr char32_t kReplacement = 0xFFFD;
  const auto unitAt = [&](size_t at) {
    const auto first = static_cast<char32_t>(in[at]);
    const auto second = static_cast<char32_t>(in[at + 1]);
    return bigEndian ? (first << 8) | second : (second << 8) | first;
  };
  const auto isHigh = [](char32_t u) { return u >= 0xD800 && u <= 0xDBFF; };
  const auto isLow = [](char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; };
  std::string out;
  out.reserve(in.size() * 3 / 2);
  size_t at = 0;
  while (at + 2 <= in.size()) {
    const char32_t unit = unitAt(at);
    if (!isHigh(unit)) {
      text::AppendUtf8(out, isLow(unit) ? kReplacement : unit);
      at += 2;
      continue;
    }
    if (at + 4 > in.size()) {
      if (!last) break;  // its pair comes with the next block
      text::AppendUtf8(out, kReplacement);
      at += 2;
      continue;
    }
    const char32_t low = unitAt(at + 2);
    if (isLow(low)) {
      text::AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
      at += 4;
    } else {
      text::AppendUtf8(out, kReplacement);
      at += 2;
    }
  }
  if (last) at = in.size();  // an odd last byte is no character
  read = at;
  return out;
}

std::string ConvertToCp437(std::string_view line, GedcomCharset charset) {
  switch (charset) {
    case GedcomCharset::Utf8:
      return Utf8ToCp437(line);
    case GedcomCharset::Ansel:
      return AnselToCp437(line);
    case GedcomCharset::Windows1252:
      return Windows1252ToCp437(line);
    case GedcomCharset::AsIs:
      break;
  }
  return std::string(line);
}

bool ConversionChangesLine(std::string_view line, GedcomCharset charset) {
  switch (charset) {
    case GedcomCharset::Utf8:
    case GedcomCharset::Ansel:
      return AsciiRunEnd(line, 0) < line.size();
    case GedcomCharset::Windows1252: {
      const auto& table = Windows1252Table();
      return std::any_of(line.begin(), line.end(), [&table](char c) {
        const Cp437Form& form = table[static_cast<uint8_t>(c)];
        return form.length != 1 || form.bytes[0] != c;
      });
    }
    case GedcomCharset::AsIs:
      break;
  }
  return false;
}

}  // namespace gedcom
