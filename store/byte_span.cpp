/*
 * Moves texts and raw bytes between a record's span and its callers, clipping each transfer to the
 * bytes the span really holds.
 */
#include "store/byte_span.h"

#include <algorithm>
#include <cstring>

namespace store {

std::string SpanReader::FixedText(size_t offset, size_t width) const {
  std::string text;
  FixedTextInto(offset, width, text);
  return text;
}

std::string SpanReader::PrefixedText(size_t offset, size_t maxLength) const {
  std::string text;
  PrefixedTextInto(offset, maxLength, text);
  return text;
}

void SpanReader::Copy(size_t offset, std::span<uint8_t> out) const {
  // The offset is compared first because the unsigned subtraction would wrap past the end. With 10
  // bytes, offset 8 and an `out` of 4, two bytes are copied and two zeroed.
  const size_t present = offset < bytes_.size() ? std::min(out.size(), bytes_.size() - offset) : 0;
  if (present > 0) std::memcpy(out.data(), bytes_.data() + offset, present);
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(present), out.end(), uint8_t{0});
}

void SpanWriter::FixedText(size_t offset, size_t width, std::string_view text) {
  Put(offset, text, width);
}

void SpanWriter::PrefixedText(size_t offset, size_t maxLength, std::string_view text) {
  const size_t length = std::min(maxLength, text.size());
  // The cast keeps the length intact only while maxLength is at most 255.
  Byte(offset, static_cast<uint8_t>(length));
  Put(offset + 1, text, length);
}

void SpanWriter::Put(size_t offset, std::string_view text, size_t count) {
  // Returning here keeps the subtraction below from wrapping.
  if (offset >= bytes_.size()) return;
  const size_t length = std::min({count, text.size(), bytes_.size() - offset});
  if (length > 0) std::memcpy(bytes_.data() + offset, text.data(), length);
}

void SpanWriter::Fill(size_t offset, size_t count, uint8_t value) {
  for (size_t i = 0; i < count; ++i) Byte(offset + i, value);
}

}  // namespace store
