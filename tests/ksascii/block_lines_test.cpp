// The block sink's fields: texts copied a word at a time with the changed
// characters at every place of every length, and numbers of every width.
#include "ksascii/block_lines.h"

#include <string>

#include "gtest/gtest.h"

namespace {

// The text as the block format writes it, character by character.
std::string Expected(const std::string& text, char delimiter, bool replaced) {
  std::string out;
  for (const char c : text)
    out += c == '\r' || c == '\n' ? ' ' : replaced && c == delimiter ? '_' : c;
  return out;
}

// Texts of 0 to 24 characters (the short ones, the words of four and eight
// and the overlapping last word) with one character that may change at each
// place, and with two changed characters in neighbouring words.
TEST(BlockSink, TextsOfEveryLengthWithChangedCharactersAtEveryPlace) {
  const std::string odd = {'\r', '\n', ',',    '*',    '|',    '~',    '_',
                           '\t', '\0', '\x0c', '\x0e', '\x80', '\xff', ' '};
  for (const char delimiter : {',', '*', '|', '~'}) {
    for (const bool replaced : {false, true}) {
      ksascii::BlockSink sink(delimiter);
      for (size_t length = 0; length <= 24; ++length) {
        for (size_t at = 0; at <= length; ++at) {
          for (const char c : odd) {
            std::string text(length, 'a');
            for (size_t k = 0; k < length; ++k) text[k] = static_cast<char>('a' + k);
            if (at < length) text[at] = c;
            if (length > 9) text[length - 1 - at % 8] = c;
            sink.Clear();
            sink.Text({}, text, replaced);
            EXPECT_EQ(sink.Written(), delimiter + Expected(text, delimiter, replaced))
                << "length " << length << " at " << at << " code " << int{c};
          }
        }
      }
    }
  }
}

TEST(BlockSink, NumbersOfEveryWidth) {
  ksascii::BlockSink sink('|');
  for (const uint32_t value : {0u, 7u, 9u, 10u, 42u, 99u, 100u, 505u, 999u, 1000u, 9999u, 10000u,
                               10203u, 65535u, 99999u, 100000u, 123456u, 4294967295u}) {
    sink.Clear();
    sink.Number({}, value);
    EXPECT_EQ(sink.Written(), "|" + std::to_string(value));
  }
}

}  // namespace
