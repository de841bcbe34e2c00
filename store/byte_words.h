// Tests of a record's short texts a word at a time: which bytes of a 32- or
// 64-bit word are zero or equal a given byte, for the length of a
// zero-filled text and the copies that change a few characters. Words are
// read in little-endian order, so that the lowest marked bit is the first
// byte found.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace store {

// Whether words can be read so here (else the callers go byte by byte).
constexpr bool kWordsInByteOrder = std::endian::native == std::endian::little;

template <class Word>
constexpr Word kEveryByte = static_cast<Word>(~Word{0} / 0xFF);

// The high bit of each zero byte of the word. The lowest bit marked is
// exact (a borrow may also mark bytes above a zero byte), which is all the
// callers look at: whether any byte is zero, and the first one.
template <class Word>
constexpr Word ZeroBytes(Word word) {
  return static_cast<Word>((word - kEveryByte<Word>)&~word & (kEveryByte<Word> << 7));
}

// Marks of the bytes below `limit` (at most 128), found as ZeroBytes finds
// zeros: whether there is one is exact.
template <class Word>
constexpr Word BytesBelow(Word word, uint8_t limit) {
  return static_cast<Word>((word - kEveryByte<Word> * limit) & ~word & (kEveryByte<Word> << 7));
}

// The same for the bytes equal to `byte`.
template <class Word>
constexpr Word BytesEqualTo(Word word, uint8_t byte) {
  return ZeroBytes(static_cast<Word>(word ^ (kEveryByte<Word> * byte)));
}

template <class Word>
inline Word LoadWord(const void* at) {
  Word word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// The number of bytes before the first zero byte among `n`, or `n`.
inline size_t ZeroFilledLength(const uint8_t* bytes, size_t n) {
  if (!kWordsInByteOrder || n < 8) {
    size_t length = 0;
    while (length < n && bytes[length] != 0) ++length;
    return length;
  }
  // Words of eight; the last one ends with the bytes and may overlap the one
  // before it, whose bytes are known to be nonzero.
  for (size_t i = 0; i < n; i += 8) {
    const size_t at = i + 8 <= n ? i : n - 8;
    if (const uint64_t zeros = ZeroBytes(LoadWord<uint64_t>(bytes + at)); zeros != 0)
      return at + static_cast<size_t>(std::countr_zero(zeros)) / 8;
  }
  return n;
}

}  // namespace store
