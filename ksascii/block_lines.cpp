#include "ksascii/block_lines.h"

#include <cstring>

namespace ksascii {

BlockSink::BlockSink(char delimiter) : delimiter_(delimiter) {
  for (size_t c = 0; c < 256; ++c) kept_[c] = static_cast<char>(c);
  // A line break inside a text would break the block's line order.
  kept_['\r'] = ' ';
  kept_['\n'] = ' ';
  replaced_ = kept_;
  replaced_[static_cast<uint8_t>(delimiter)] = '_';
}

}  // namespace ksascii
