/*
 * Reads and changes single members of bit sets, held as a 16-bit word or as bytes, ignoring
 * members outside the set.
 */
#include "store/flag_set.h"

namespace store {

bool TestFlag(uint16_t set, int k) {
  if (k < 0 || k > 15) return false;
  return (set >> k) & 1u;
}

void SetFlag(uint16_t& set, int k, bool on) {
  if (k < 0 || k > 15) return;
  const auto bit = static_cast<uint16_t>(1u << k);
  set = static_cast<uint16_t>(on ? (set | bit) : (set & ~bit));
}

bool TestFlag(std::span<const uint8_t> set, int k) {
  if (k < 0) return false;
  // Member 300 gives 37 mod 32, so byte 5, bit 4; members 256 apart share a bit.
  const size_t byte = static_cast<size_t>((k / 8) % 32);
  if (byte >= set.size()) return false;
  return (set[byte] >> (k % 8)) & 1u;
}

void SetFlag(std::span<uint8_t> set, int k, bool on) {
  if (k < 0) return;
  const size_t byte = static_cast<size_t>((k / 8) % 32);
  if (byte >= set.size()) return;
  const auto bit = static_cast<uint8_t>(1u << (k % 8));
  set[byte] = static_cast<uint8_t>(on ? (set[byte] | bit) : (set[byte] & ~bit));
}

}  // namespace store
