// The block format's lines: a label cut to its first 19 characters and
// padded with "." to 19, the delimiter, the fields separated by the
// delimiter, CR LF. Numbers are unsigned decimal, booleans "TRUE" or
// "FALSE", texts their characters as stored (code page 437), but for CR
// and LF, which become blanks so that every block keeps its lines; in the
// fields marked for it every delimiter becomes "_". A record ends with an
// empty line.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "ksascii/record_fields.h"
#include "store/byte_words.h"

namespace ksascii {

// Copies texts with the characters that a text field changes changed: CR
// and LF (which become blanks) and, in the fields that replace it, the
// delimiter. The words of eight (or four) characters that hold none of
// them, nor another control character below CR, are copied at once; the
// others and short texts character by character through the table of what
// each becomes.
class TextCopier {
 public:
  // `delimiter`: the character that becomes "_", or 0 for none.
  explicit TextCopier(char delimiter);
  // The text's characters to `to`, which has room for them.
  [[gnu::always_inline]] void Copy(char* to, std::string_view text) const {
    const size_t n = text.size();
    if (n >= 8)
      CopyWords<uint64_t>(to, text.data(), n);
    else if (n >= 4)
      CopyWords<uint32_t>(to, text.data(), n);
    else
      CopyEach(to, text.data(), n);
  }

 private:
  // Words of the text (n >= the word's size); the last one ends with the
  // text and may overlap the one before, whose characters it writes again
  // as they were written.
  template <class Word>
  [[gnu::always_inline]] void CopyWords(char* to, const char* from, size_t n) const {
    const Word delimiters = static_cast<Word>(delimiters_);
    for (size_t i = 0; i < n; i += sizeof(Word)) {
      const size_t at = i + sizeof(Word) <= n ? i : n - sizeof(Word);
      Word word;
      std::memcpy(&word, from + at, sizeof word);
      if (store::BytesBelow(word, kBelowLineBreaks) | store::ZeroBytes<Word>(word ^ delimiters))
        CopyEach(to + at, from + at, sizeof(Word));
      else
        std::memcpy(to + at, &word, sizeof word);
    }
  }
  void CopyEach(char* to, const char* from, size_t n) const {
    for (size_t i = 0; i < n; ++i) to[i] = written_[static_cast<uint8_t>(from[i])];
  }

  // Bytes below this one (CR) take the table.
  static constexpr uint8_t kBelowLineBreaks = '\r' + 1;
  std::array<char, 256> written_{};
  // The delimiter in every byte, or CR where none is replaced.
  uint64_t delimiters_;
};

// Writes the block format's lines into a buffer of its own, which grows as
// needed and keeps its room for the next records after Clear.
class BlockSink final : public FieldSink {
 public:
  explicit BlockSink(char delimiter);
  BlockSink(const BlockSink&) = delete;
  BlockSink& operator=(const BlockSink&) = delete;
  // Defined here and inlined into the walks, which are made for this sink:
  // the field names it does not use are never made, and each field costs a
  // test for room, its delimiter and its characters.
  [[gnu::always_inline]] void BeginLine(const LineLabel& label) override {
    std::memcpy(Room(kLabelWidth), label.padded.data(), kLabelWidth);
    at_ += kLabelWidth;
  }
  [[gnu::always_inline]] void Text(const FieldName& /*name*/, std::string_view value,
                                   bool replaced) override {
    char* at = Room(1 + value.size());
    *at = delimiter_;
    (replaced ? replaced_ : kept_).Copy(at + 1, value);
    at_ += 1 + value.size();
  }
  [[gnu::always_inline]] void Number(const FieldName& /*name*/, uint32_t value) override {
    constexpr size_t kDigits = 10;  // of the largest uint32_t
    char* at = Room(1 + kDigits);
    *at = delimiter_;
    // The many one-digit numbers (zeros of empty links, counts) at once.
    if (value < 10) {
      at[1] = static_cast<char>('0' + value);
      at_ += 2;
      return;
    }
    at_ = Decimal(at + 1, value);
  }
  [[gnu::always_inline]] void Boolean(const FieldName& /*name*/, bool value) override {
    // "TRUE" and its terminating zero, or "FALSE": five bytes either way,
    // the zero inside the room and overwritten by what follows.
    char* at = Room(6);
    *at = delimiter_;
    std::memcpy(at + 1, value ? "TRUE" : "FALSE", 5);
    at_ += value ? 5 : 6;
  }
  [[gnu::always_inline]] void EndLine(bool delimiterAfterLast = false) override {
    char* at = Room(3);
    if (delimiterAfterLast) *at++ = delimiter_;
    at[0] = '\r';
    at[1] = '\n';
    at_ = at + 2;
  }
  void EndRecord() override {
    char* at = Room(2);
    at[0] = '\r';
    at[1] = '\n';
    at_ = at + 2;
  }
  // The lines written since the last Clear.
  std::string_view Written() const { return {out_.data(), static_cast<size_t>(at_ - out_.data())}; }
  void Clear() { at_ = out_.data(); }

 private:
  // Where the next n characters go: at_, with room for them in out_ (the
  // characters up to at_ written).
  char* Room(size_t n) {
    if (static_cast<size_t>(end_ - at_) < n) Grow(n);
    return at_;
  }
  void Grow(size_t n);
  // The decimal digits of a number to `to`; the end of them.
  static char* Decimal(char* to, uint32_t value);

  char delimiter_;
  std::string out_;
  char* at_ = out_.data();
  char* end_ = at_;
  // Each character as a text field writes it: CR and LF as blanks always
  // (kept), the delimiter as "_" in the replaced fields (replaced).
  TextCopier kept_;
  TextCopier replaced_;
};

}  // namespace ksascii
