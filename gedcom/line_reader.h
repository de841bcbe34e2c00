// The line reader of GEDCOM files. The file is read in blocks of
// 10000 bytes into one buffer; a carriage return or line feed ends a line
// that has characters, so CR LF, LF and CR line ends give the same lines and
// blank lines give none. Every other byte (tab, Ctrl-Z and NUL included)
// belongs to the line; characters beyond the 255th are dropped. The end of
// the file is reached when a block read returns nothing; the last line may
// lack a line end.
//
// Lines of a file in UTF-8, ANSEL or Windows-1252 (charset.h)
// are converted to code page 437 before they are cut to 255 characters. A
// file in UTF-16 (either byte order, with its byte-order mark) is turned
// into UTF-8 block by block as it is read, and then read as UTF-8.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "gedcom/charset.h"
#include "platform/dos_file.h"

namespace gedcom {

constexpr size_t kGedcomBlockSize = 10000;
constexpr size_t kGedcomLineLength = 255;

// Texts that the lines looked for begin with (ASCII, at most 8 texts of at
// most 8 characters; more throws std::invalid_argument), prepared once so
// that a line is told by a look at its first bytes.
class LineStarts {
 public:
  explicit LineStarts(std::span<const std::string_view> texts);
  LineStarts(std::initializer_list<std::string_view> texts)
      : LineStarts(std::span(texts.begin(), texts.size())) {}

  // One of the texts is empty: every line begins with it.
  bool HasEmpty() const { return hasEmpty_; }
  // Some text begins with this byte.
  bool MayBeginWith(uint8_t first) const {
    return ((firsts_[first >> 6] >> (first & 63)) & 1) != 0;
  }
  // Whether `rest`, the bytes from a line's start on, begins with one of the
  // texts; a text longer than `rest` counts when more bytes may follow.
  bool AnyBegins(std::string_view rest, bool moreFollows) const;

 private:
  static constexpr size_t kMostTexts = 8;
  static constexpr size_t kLongestText = 8;
  struct Start {
    size_t length = 0;
    uint64_t bytes = 0;  // the text as the first bytes of a word, the rest zero
    uint64_t mask = 0;   // all ones over the text's bytes
  };
  std::array<Start, kMostTexts> starts_{};
  size_t count_ = 0;
  std::array<uint64_t, 4> firsts_{};
  bool hasEmpty_ = false;
};

class GedcomLineReader {
 public:
  GedcomLineReader() = default;
  // Opens a GEDCOM file for reading; failures throw DosError.
  static GedcomLineReader OpenFile(std::string_view dosPath);
  // A reader over bytes held in memory (the same block rules apply).
  static GedcomLineReader FromBytes(std::string bytes);

  // Back to the start of the file with an empty buffer.
  void Rewind();
  // Replaces `line` with the next line. Returns true when the line was ended
  // by a line end; false when the end of the file came first (the line then
  // holds the unterminated last line, or nothing).
  bool ReadLine(std::string& line);
  // The same without a copy: `line` views the reader's buffer and stays valid
  // until the reader is next used.
  bool ReadLine(std::string_view& line);
  // Passes over the lines that do not begin with `first` (ASCII), up to the
  // next one that does or, in a converted set, may after conversion (left
  // for ReadLine), or the end of the file. Returns how many
  // lines ended by a line end were passed: the count ReadLine's true answers
  // would have made. The lines are not converted or copied.
  uint32_t SkipLinesNotBeginningWith(char first);
  // The same for lines that begin with none of the texts of `starts`; a
  // line whose start lies across two blocks of the file is left for ReadLine
  // as well.
  uint32_t SkipLinesNotBeginningWithAnyOf(const LineStarts& starts);
  // The last block read returned nothing.
  bool AtEnd() const { return atEnd_; }
  bool IsOpen() const { return file_.IsOpen() || memory_.has_value(); }

  GedcomCharset Charset() const { return charset_; }
  void SetCharset(GedcomCharset charset) { charset_ = charset; }
  // Looks at the header (rewinding before and after): a UTF-8 or UTF-16
  // byte-order mark or the CHAR line of the HEAD record chooses the set.
  void DetectCharset();

  // Bytes of the file taken into the buffer so far, and the file's size.
  uint64_t BytesRead() const { return offset_; }
  uint64_t Size() const;

 private:
  size_t FillBlock();
  size_t ReadRaw(std::span<uint8_t> into);
  size_t NextLineEnd() const;
  std::string_view Finished(bool convert);

  // The block, and after it room for the last 64 bytes the line-end bits
  // are taken from.
  static constexpr size_t kLineEndWords = (kGedcomBlockSize + 63) / 64;

  platform::DosFile file_;
  std::optional<std::string> memory_;
  std::array<uint8_t, kLineEndWords * 64> buffer_{};
  size_t fill_ = 0;
  size_t position_ = 0;
  // Bit i (of word i / 64) is set when byte i of the block is a CR or LF, so
  // that a line end is found with a look at a few words.
  std::array<uint64_t, kLineEndWords> lineEnds_{};
  // A line being put together across blocks or converted, and its result.
  std::string raw_;
  std::string converted_;
  uint64_t offset_ = 0;
  bool atEnd_ = false;
  bool skipByteOrderMark_ = false;
  enum class Utf16 { No, LittleEndian, BigEndian };
  Utf16 utf16_ = Utf16::No;
  GedcomCharset charset_ = GedcomCharset::AsIs;
};

// ---- Line tests shared by the import and the preview ----
// Positions count from 1; the "value" of a line is the line without its
// first 7 characters.

// x occurs at column 1. (Compared with the length of x, which is known
// where x is written out, so that the comparison is compiled in place.)
inline bool StartsWith(std::string_view line, std::string_view x) {
  return line.size() >= x.size() &&
         (x.empty() || std::memcmp(line.data(), x.data(), x.size()) == 0);
}
// The first occurrence of x in the line begins at column 3 (whatever the
// level digit says).
bool TagAt3(std::string_view line, std::string_view x);
bool Contains(std::string_view line, std::string_view x);
// The number written by the first character; anything but a digit is level 0.
int LevelOf(std::string_view line);
// The line without its first 7 characters.
std::string ValueOf(std::string_view line);
// The line without its first n characters.
std::string Without(std::string_view line, size_t n);
std::string_view WithoutView(std::string_view line, size_t n);
// The first `width` characters of the text (all of a shorter one).
std::string Cut(std::string_view text, size_t width);
// A record line ("0 @...") names its identifier from column 4 up to the
// character before the last "@", cut to 10 characters.
std::string RecordXref(std::string_view line);
// The identifier of a pointer from column `column` (1-based) up to the
// character before the last "@", cut to 10 characters; empty when the line
// has no "@" after that column.
std::string PointerXref(std::string_view line, size_t column);

}  // namespace gedcom
