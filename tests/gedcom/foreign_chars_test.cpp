/*
 * Checks that codes from 128 up are replaced one for one by ASCII characters, while lower codes,
 * control bytes included, stay as they are.
 */
#include "gedcom/foreign_chars.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GedcomForeignCharactersTest, Replacement) {
  EXPECT_EQ(gedcom::ReplaceForeignCharacters("\x80\x91\xA4\xA8"), "C*n?");
  EXPECT_EQ(gedcom::ReplaceForeignCharacters("abc\x01~"), "abc\x01~");
  // Every code from 128 to 255 becomes one printable character below 128.
  std::string all;
  for (int code = 128; code < 256; ++code) all += static_cast<char>(code);
  const std::string replaced = gedcom::ReplaceForeignCharacters(all);
  ASSERT_EQ(replaced.size(), 128u);
  // Offset n holds the replacement for code 128 + n, so 0xA4 is at offset 36, an "n".
  EXPECT_EQ(replaced.substr(0, 16), "CueaaaaceeeiiiAA");
  EXPECT_EQ(replaced.substr(16, 16), "E**ooouuyOU*****");
  EXPECT_EQ(replaced.substr(32, 16), "aiounN**?****!**");
  EXPECT_EQ(replaced.find_first_not_of('*', 48), std::string::npos);
}

}  // namespace
