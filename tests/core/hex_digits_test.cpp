// The two ways of reading hex digits, side by side on the characters where they part.
#include "core/hex_digits.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// The refused characters stand right beside the accepted ranges: '/' and ':' around 0-9, '@' and
// 'G' around A-F, '`' and 'g' around a-f, so a bound that is off by one fails here.
TEST(HexDigits, StrictTakesOnlyDigitsOfEitherCase) {
  const struct { char c; int value; } cases[] = {
      {'0', 0}, {'9', 9}, {'A', 10}, {'F', 15}, {'a', 10}, {'f', 15},
      {'/', -1}, {':', -1}, {'@', -1}, {'G', -1}, {'`', -1}, {'g', -1}, {'\0', -1}, {'\x80', -1},
      {'\xB0', -1},  // '0' + 0x80
  };
  for (const auto& k : cases) {
    EXPECT_EQ(StrictHexDigit(k.c), k.value) << int(k.c);
    EXPECT_EQ(IsHexDigit(k.c), k.value >= 0) << int(k.c);
  }
}

TEST(HexDigits, DigitBelowStopsAtTheBase) {
  const struct { char c; int base; int value; } cases[] = {
      {'9', 10, 9}, {'A', 10, -1}, {'a', 10, -1}, {'A', 16, 10}, {'f', 16, 15}, {'g', 16, -1},
      {'1', 2, 1}, {'2', 2, -1},
  };
  for (const auto& k : cases) EXPECT_EQ(DigitBelow(k.c, k.base), k.value) << k.c << " " << k.base;
}

// Reading stops at the first character that cannot continue the number, so "5Z" gives 5 and "Z1"
// gives 0. Just the low byte remains: "1FF" is 0x1FF and gives 0xFF, and "-1" wraps to 0xFF.
TEST(HexDigits, LeadingHexByteReadsLikeTheCLibrary) {
  const struct { const char* text; uint8_t value; } cases[] = {
      {"A5", 0xA5}, {"a5", 0xA5}, {"5", 0x05}, {"", 0x00}, {"Z1", 0x00}, {"5Z", 0x05},
      {" F", 0x0F}, {"-1", 0xFF}, {"0x", 0x00}, {"1FF", 0xFF},
  };
  for (const auto& k : cases) EXPECT_EQ(LeadingHexByte(k.text), k.value) << '"' << k.text << '"';
}

}  // namespace
}  // namespace orvel
