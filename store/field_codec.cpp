#include "store/field_codec.h"

#include <array>

namespace store {

// Called for every record a pass reads, so it is made for the wider vector
// units too where the processor has them (chosen once, when the program
// starts).
#if defined(__x86_64__) && defined(__ELF__)
__attribute__((target_clones("avx2", "default")))
#endif
bool BytesKeepTheirClasses(const uint8_t* bytes, const uint8_t* classes, size_t n) {
  // Byte masks without branches, in blocks of 32 bytes that the compiler
  // turns into a few wide compares: a nonzero byte is out of place when its
  // class is unused (0xFF, which survives the mask 0xFE) or interior after a
  // zero byte (0x01, which only the mask 0xFF keeps). The last block may
  // overlap the one before it, which looks at some bytes twice.
  constexpr size_t kBlock = 32;
  uint8_t bad = bytes[0] != 0 ? classes[0] & 0xFE : 0;
  if (n <= kBlock) {
    for (size_t j = 1; j < n; ++j)
      bad |= (bytes[j] != 0 ? 0xFF : 0) & classes[j] & (bytes[j - 1] == 0 ? 0xFF : 0xFE);
    return bad == 0;
  }
  std::array<uint8_t, kBlock> blockBad{};  // one vector register
  const auto block = [&](size_t from) {
    for (size_t k = 0; k < kBlock; ++k) {
      const size_t j = from + k;
      const uint8_t nonzero = bytes[j] != 0 ? 0xFF : 0;
      const uint8_t afterZero = bytes[j - 1] == 0 ? 0xFF : 0xFE;
      blockBad[k] |= nonzero & classes[j] & afterZero;
    }
  };
  size_t from = 1;
  for (; from + kBlock <= n; from += kBlock) block(from);
  if (from < n) block(n - kBlock);
  for (uint8_t b : blockBad) bad |= b;
  return bad == 0;
}

}  // namespace store
