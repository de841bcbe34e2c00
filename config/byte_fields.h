// Field access inside fixed-size disk records: little-endian words and
// length-prefixed texts in slots, all bounds-checked against the record, so
// a damaged record (a length byte larger than its slot, a short buffer) can
// never make a read or write leave the record's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace config {

uint8_t GetByte(std::span<const uint8_t> record, size_t offset);
void PutByte(std::span<uint8_t> record, size_t offset, uint8_t value);

uint16_t GetWord(std::span<const uint8_t> record, size_t offset);
void PutWord(std::span<uint8_t> record, size_t offset, uint16_t value);

// A length-prefixed text in a slot of maxLength + 1 bytes. A length byte
// above maxLength is taken as maxLength.
std::string GetString(std::span<const uint8_t> record, size_t offset, size_t maxLength);
// Writes the length byte and the characters (cut to maxLength). The bytes of
// the slot beyond the text are left as they are, and a text equal to what the
// slot already holds leaves the slot untouched, so that a record read and
// written back unchanged stays byte-identical.
void PutString(std::span<uint8_t> record, size_t offset, size_t maxLength, std::string_view text);

}  // namespace config
