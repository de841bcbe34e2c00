#include "store/byte_span.h"

#include <algorithm>
#include <cstring>

namespace store {

uint8_t SpanReader::Byte(size_t offset) const {
  return offset < bytes_.size() ? bytes_[offset] : 0;
}

uint16_t SpanReader::Word(size_t offset) const {
  return static_cast<uint16_t>(Byte(offset) | (Byte(offset + 1) << 8));
}

std::string SpanReader::FixedText(size_t offset, size_t width) const {
  std::string text;
  FixedTextInto(offset, width, text);
  return text;
}

void SpanReader::FixedTextInto(size_t offset, size_t width, std::string& text) const {
  // Bytes beyond the span read as zero, so the text ends there at the latest.
  if (offset >= bytes_.size()) return text.clear();
  const uint8_t* at = bytes_.data() + offset;
  const size_t present = std::min(width, bytes_.size() - offset);
  const void* zero = std::memchr(at, 0, present);
  const size_t length =
      zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - at) : present;
  text.assign(reinterpret_cast<const char*>(at), length);
}

std::string SpanReader::PrefixedText(size_t offset, size_t maxLength) const {
  const size_t length = std::min<size_t>(Byte(offset), maxLength);
  std::string text(length, '\0');
  for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>(Byte(offset + 1 + i));
  return text;
}

void SpanReader::Copy(size_t offset, std::span<uint8_t> out) const {
  const size_t present = offset < bytes_.size() ? std::min(out.size(), bytes_.size() - offset) : 0;
  if (present > 0) std::memcpy(out.data(), bytes_.data() + offset, present);
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(present), out.end(), uint8_t{0});
}

void SpanWriter::Byte(size_t offset, uint8_t value) {
  if (offset < bytes_.size()) bytes_[offset] = value;
}

void SpanWriter::Word(size_t offset, uint16_t value) {
  Byte(offset, static_cast<uint8_t>(value & 0xFF));
  Byte(offset + 1, static_cast<uint8_t>(value >> 8));
}

void SpanWriter::FixedText(size_t offset, size_t width, std::string_view text) {
  const size_t length = std::min(width, text.size());
  for (size_t i = 0; i < length; ++i) Byte(offset + i, static_cast<uint8_t>(text[i]));
}

void SpanWriter::PrefixedText(size_t offset, size_t maxLength, std::string_view text) {
  const size_t length = std::min(maxLength, text.size());
  Byte(offset, static_cast<uint8_t>(length));
  for (size_t i = 0; i < length; ++i) Byte(offset + 1 + i, static_cast<uint8_t>(text[i]));
}

void SpanWriter::Fill(size_t offset, size_t count, uint8_t value) {
  for (size_t i = 0; i < count; ++i) Byte(offset + i, value);
}

}  // namespace store
