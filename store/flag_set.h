// Flag sets: member k is bit (k mod 8) of byte (k div 8). PersonFlags is a
// two-byte set (members 0-15) held as a 16-bit word.
#pragma once

#include <cstdint>
#include <span>

namespace store {

// Member k (0-15) of a 16-bit set; members outside 0-15 are never set.
bool TestFlag(uint16_t set, int k);
// Sets or clears member k (0-15) in place; a member outside the set changes nothing.
void SetFlag(uint16_t& set, int k, bool on);

// The same for sets of up to 32 bytes held as bytes: the byte index is
// (k div 8) mod 32; a byte index beyond the set's size changes nothing.
bool TestFlag(std::span<const uint8_t> set, int k);
void SetFlag(std::span<uint8_t> set, int k, bool on);

}  // namespace store
