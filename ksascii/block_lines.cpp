/*
 * Holds the parts of the block format that are not inlined: filling the character tables,
 * enlarging the buffer and writing the digits of numbers above 9.
 */
#include "ksascii/block_lines.h"

#include <algorithm>
#include <charconv>

namespace ksascii {

TextCopier::TextCopier(char delimiter) {
  for (size_t c = 0; c < 256; ++c) written_[c] = static_cast<char>(c);
  // A line break inside a text would break the block's line order.
  written_['\r'] = ' ';
  written_['\n'] = ' ';
  if (delimiter != 0) written_[static_cast<uint8_t>(delimiter)] = '_';
  // A comma, 0x2C, gives 0x2C in all eight bytes for CopyWords to compare at once. CR can stand in
  // for no delimiter because words holding it go through the table anyway.
  delimiters_ =
      store::kEveryByte<uint64_t> * static_cast<uint8_t>(delimiter != 0 ? delimiter : '\r');
}

BlockSink::BlockSink(char delimiter) : delimiter_(delimiter), kept_(0), replaced_(delimiter) {}

void BlockSink::Grow(size_t n) {
  // The offset is taken before the resize, which can move the characters and leave at_ and end_
  // pointing at the old place.
  const size_t used = static_cast<size_t>(at_ - out_.data());
  out_.resize(std::max(2 * out_.size(), used + n + 4096));
  at_ = out_.data() + used;
  end_ = out_.data() + out_.size();
}

// Numbers below 100,000 (every record number) by pairs of digits from the
// end, larger ones by to_chars.
char* BlockSink::Decimal(char* to, uint32_t value) {
  if (value >= 100000) {
    constexpr size_t kDigits = 10;
    return std::to_chars(to, to + kDigits, value).ptr;
  }
  static constexpr std::array<char, 200> kPairs = [] {
    std::array<char, 200> pairs{};
    for (size_t k = 0; k < 100; ++k) {
      pairs[2 * k] = static_cast<char>('0' + k / 10);
      pairs[2 * k + 1] = static_cast<char>('0' + k % 10);
    }
    return pairs;
  }();
  // 12345 has 1 + 4 = 5 digits: the loop writes 45 and then 23, and the 1 left over goes in front.
  const int digits = 1 + (value >= 10) + (value >= 100) + (value >= 1000) + (value >= 10000);
  char* const end = to + digits;
  char* at = end;
  for (; value >= 100; value /= 100) {
    at -= 2;
    std::memcpy(at, &kPairs[2 * (value % 100)], 2);
  }
  if (value >= 10)
    std::memcpy(at - 2, &kPairs[2 * value], 2);
  else
    at[-1] = static_cast<char>('0' + value);
  return end;
}

}  // namespace ksascii
