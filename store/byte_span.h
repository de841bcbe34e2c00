// Bounds-checked access to the bytes of one disk record. Every codec reads
// and writes its fields at their byte offsets through these two helpers, so a
// short (truncated) record reads as if the missing bytes were zero and a write
// never leaves the record's buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace store {

// Reads fields of a record; bytes beyond the end of the span read as zero.
class SpanReader {
 public:
  explicit SpanReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  uint8_t Byte(size_t offset) const;
  uint16_t Word(size_t offset) const;  // little-endian
  // A zero-filled text of `width` bytes without a length byte: the bytes up
  // to the first zero, or all `width` bytes when none is zero.
  std::string FixedText(size_t offset, size_t width) const;
  // The same text into `text`, whose buffer is kept where it is large enough.
  void FixedTextInto(size_t offset, size_t width, std::string& text) const;
  // A length byte and a slot of `maxLength` characters. A length byte above
  // the slot's size is taken as the slot's size, so a damaged length never
  // reads the bytes of the next field.
  std::string PrefixedText(size_t offset, size_t maxLength) const;
  // Copies `out.size()` bytes from offset (zero beyond the end).
  void Copy(size_t offset, std::span<uint8_t> out) const;

 private:
  std::span<const uint8_t> bytes_;
};

// Writes fields of a record; bytes that would fall beyond the span are dropped.
class SpanWriter {
 public:
  explicit SpanWriter(std::span<uint8_t> bytes) : bytes_(bytes) {}

  void Byte(size_t offset, uint8_t value);
  void Word(size_t offset, uint16_t value);  // little-endian
  // Copies at most `width` characters of the text to offset and touches
  // nothing else (callers clear the field first so the rest stays zero).
  void FixedText(size_t offset, size_t width, std::string_view text);
  // Writes the length byte (the text cut to maxLength) and the characters;
  // the slot's bytes after the text keep what they held.
  void PrefixedText(size_t offset, size_t maxLength, std::string_view text);
  void Fill(size_t offset, size_t count, uint8_t value);

 private:
  std::span<uint8_t> bytes_;
};

}  // namespace store
