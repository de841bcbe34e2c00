/*
 * Checks that SetFlag and TestFlag treat a 16-bit word or a span of bytes as a set, with member n
 * at bit n mod 8 of byte n / 8.
 */
#include "store/flag_set.h"

#include <array>

#include "gtest/gtest.h"

namespace {

using namespace store;

TEST(FlagSet, MembersAreBitsOfTheirBytes) {
  uint16_t flags = 0;
  SetFlag(flags, 0, true);
  SetFlag(flags, 9, true);
  SetFlag(flags, 12, true);
  EXPECT_EQ(flags, 0x1201);
  EXPECT_TRUE(TestFlag(flags, 9));
  EXPECT_FALSE(TestFlag(flags, 8));
  SetFlag(flags, 9, false);
  EXPECT_EQ(flags, 0x1001);

  std::array<uint8_t, 2> bytes = {0, 0};
  SetFlag(bytes, 9, true);
  EXPECT_EQ(bytes, (std::array<uint8_t, 2>{0, 2}));  // member 9 is bit 1 of byte 1
  EXPECT_TRUE(TestFlag(bytes, 9));
}

TEST(FlagSet, MembersOutsideTheSetChangeNothing) {
  uint16_t flags = 0x00FF;
  SetFlag(flags, 16, true);
  SetFlag(flags, -1, true);
  EXPECT_EQ(flags, 0x00FF);
  EXPECT_FALSE(TestFlag(flags, 40));

  std::array<uint8_t, 4> guarded = {0, 0, 0, 0};  // a two-byte set and two bytes beyond it
  // Member 20 would fall in byte 2, just past the two-byte span, so a missing range check would
  // show in the guard bytes.
  SetFlag(std::span<uint8_t>(guarded).first(2), 20, true);
  EXPECT_EQ(guarded, (std::array<uint8_t, 4>{0, 0, 0, 0}));
  std::array<uint8_t, 32> large{};
  SetFlag(large, 8 * 33 + 3, true);  // byte index (33) mod 32 = 1
  EXPECT_EQ(large[1], 8);
}

}  // namespace
