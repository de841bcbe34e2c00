// Bounds-checked access to the bytes of one disk record. Every codec reads
// and writes its fields at their byte offsets through these two helpers, so a
// short (truncated) record reads as if the missing bytes were zero and a write
// never leaves the record's buffer.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace store {

// Whether every byte is zero (a loop the compiler makes wide).
inline bool AllZero(std::span<const uint8_t> bytes) {
  uint8_t any = 0;
  for (uint8_t b : bytes) any |= b;
  return any == 0;
}

// Reads fields of a record; bytes beyond the end of the span read as zero.
class SpanReader {
 public:
  explicit SpanReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  uint8_t Byte(size_t offset) const { return offset < bytes_.size() ? bytes_[offset] : 0; }
  uint16_t Word(size_t offset) const {  // little-endian
    if (std::endian::native == std::endian::little && offset + 2 <= bytes_.size()) {
      uint16_t word;  // both bytes present: one load
      std::memcpy(&word, bytes_.data() + offset, sizeof word);
      return word;
    }
    return static_cast<uint16_t>(Byte(offset) | (Byte(offset + 1) << 8));
  }
  // A zero-filled text of `width` bytes without a length byte: the bytes up
  // to the first zero, or all `width` bytes when none is zero.
  std::string FixedText(size_t offset, size_t width) const;
  // The same text into `text`, whose buffer is kept where it is large enough.
  void FixedTextInto(size_t offset, size_t width, std::string& text) const {
    text.assign(FixedTextView(offset, width));
  }
  // The same text as a view of the record's bytes.
  std::string_view FixedTextView(size_t offset, size_t width) const {
    // Bytes beyond the span read as zero, so the text ends there at the latest.
    const size_t present = PresentCount(offset, width);
    // Empty fields and the many one-character ones (codes, sex) need no search.
    if (present == 0 || bytes_[offset] == 0) return {};
    const char* at = reinterpret_cast<const char*>(bytes_.data() + offset);
    if (present == 1) return {at, 1};
    const void* zero = std::memchr(at, 0, present);
    return {at, zero ? static_cast<size_t>(static_cast<const char*>(zero) - at) : present};
  }
  // A length byte and a slot of `maxLength` characters. A length byte above
  // the slot's size is taken as the slot's size, so a damaged length never
  // reads the bytes of the next field.
  std::string PrefixedText(size_t offset, size_t maxLength) const;
  // The same text into `text`, whose buffer is kept where it is large enough.
  void PrefixedTextInto(size_t offset, size_t maxLength, std::string& text) const {
    text.assign(PrefixedTextView(offset, maxLength));
    // Characters beyond the span read as zero.
    text.resize(PrefixedLength(offset, maxLength), '\0');
  }
  // The text's length: the length byte, at most maxLength.
  size_t PrefixedLength(size_t offset, size_t maxLength) const {
    return std::min<size_t>(Byte(offset), maxLength);
  }
  // The text's characters that lie inside the span, as a view of its bytes.
  [[gnu::always_inline]] std::string_view PrefixedTextView(size_t offset, size_t maxLength) const {
    const size_t present = PresentCount(offset + 1, PrefixedLength(offset, maxLength));
    if (present == 0) return {};
    return {reinterpret_cast<const char*>(bytes_.data() + offset + 1), present};
  }
  // Copies `out.size()` bytes from offset (zero beyond the end).
  void Copy(size_t offset, std::span<uint8_t> out) const;

 private:
  // How many of the `count` bytes from offset lie inside the span.
  size_t PresentCount(size_t offset, size_t count) const {
    return offset < bytes_.size() ? std::min(count, bytes_.size() - offset) : 0;
  }

  std::span<const uint8_t> bytes_;
};

// Writes fields of a record; bytes that would fall beyond the span are dropped.
class SpanWriter {
 public:
  explicit SpanWriter(std::span<uint8_t> bytes) : bytes_(bytes) {}

  void Byte(size_t offset, uint8_t value) {
    if (offset < bytes_.size()) bytes_[offset] = value;
  }
  void Word(size_t offset, uint16_t value) {  // little-endian
    if (std::endian::native == std::endian::little && offset + 2 <= bytes_.size()) {
      std::memcpy(bytes_.data() + offset, &value, sizeof value);  // one store
      return;
    }
    Byte(offset, static_cast<uint8_t>(value & 0xFF));
    Byte(offset + 1, static_cast<uint8_t>(value >> 8));
  }
  // Copies at most `width` characters of the text to offset and touches
  // nothing else (callers clear the field first so the rest stays zero).
  void FixedText(size_t offset, size_t width, std::string_view text);
  // Writes the length byte (the text cut to maxLength) and the characters;
  // the slot's bytes after the text keep what they held.
  void PrefixedText(size_t offset, size_t maxLength, std::string_view text);
  void Fill(size_t offset, size_t count, uint8_t value);

 private:
  // Copies at most `count` characters to offset, dropping what falls beyond.
  void Put(size_t offset, std::string_view text, size_t count);

  std::span<uint8_t> bytes_;
};

}  // namespace store
