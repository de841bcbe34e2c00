#include "store/field_codec.h"

namespace store {

// Called for every record a pass reads, so it is made for the wider vector
// units too where the processor has them (chosen once, when the program
// starts).
#if defined(__x86_64__) && defined(__ELF__)
__attribute__((target_clones("avx2", "default")))
#endif
bool BytesKeepTheirClasses(const uint8_t* bytes, const uint8_t* classes, size_t n) {
  // One pass of byte masks without branches, which the compiler turns into
  // wide compares: a nonzero byte is out of place when its class is unused
  // (0xFF, which survives the mask 0xFE) or interior after a zero byte (0x01,
  // which only the mask 0xFF keeps).
  uint8_t bad = bytes[0] != 0 ? classes[0] & 0xFE : 0;
  for (size_t j = 1; j < n; ++j) {
    const uint8_t nonzero = bytes[j] != 0 ? 0xFF : 0;
    const uint8_t afterZero = bytes[j - 1] == 0 ? 0xFF : 0xFE;
    bad |= nonzero & classes[j] & afterZero;
  }
  return bad == 0;
}

}  // namespace store
