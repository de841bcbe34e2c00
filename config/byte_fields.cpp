/*
 * Builds word and text access on two byte routines, GetByte and PutByte, which alone check the
 * record's bounds. Reads past the end give 0 and writes there are dropped, so a field that
 * straddles the end is handled byte by byte.
 */
#include "config/byte_fields.h"

#include <algorithm>

namespace config {

uint8_t GetByte(std::span<const uint8_t> record, size_t offset) {
  return offset < record.size() ? record[offset] : 0;
}

void PutByte(std::span<uint8_t> record, size_t offset, uint8_t value) {
  if (offset < record.size()) record[offset] = value;
}

uint16_t GetWord(std::span<const uint8_t> record, size_t offset) {
  // Low byte first: bytes 0x73 0x00 give 115.
  return static_cast<uint16_t>(GetByte(record, offset) | (GetByte(record, offset + 1) << 8));
}

void PutWord(std::span<uint8_t> record, size_t offset, uint16_t value) {
  PutByte(record, offset, static_cast<uint8_t>(value & 0xFF));
  PutByte(record, offset + 1, static_cast<uint8_t>(value >> 8));
}

std::string GetString(std::span<const uint8_t> record, size_t offset, size_t maxLength) {
  size_t length = std::min<size_t>(GetByte(record, offset), maxLength);
  std::string text;
  text.reserve(length);
  for (size_t i = 0; i < length; ++i)
    text.push_back(static_cast<char>(GetByte(record, offset + 1 + i)));
  return text;
}

void PutString(std::span<uint8_t> record, size_t offset, size_t maxLength, std::string_view text) {
  // Cutting comes before the comparison: with maxLength 2, "inch" becomes "in" and equals a stored
  // "in", so nothing is written. The length is one byte, so maxLength must not exceed 255.
  text = text.substr(0, std::min(text.size(), maxLength));
  if (GetString(record, offset, maxLength) == text) return;
  PutByte(record, offset, static_cast<uint8_t>(text.size()));
  for (size_t i = 0; i < text.size(); ++i)
    PutByte(record, offset + 1 + i, static_cast<uint8_t>(text[i]));
}

}  // namespace config
