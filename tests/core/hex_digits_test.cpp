// The three ways of reading hex digits, side by side on the characters where they part.
#include "core/hex_digits.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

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

// The unmasked digit of a character outside '0'-'9' and 'A'-'F' can lie outside 0..15 and
// spills into the high nibble.
TEST(HexDigits, UnmaskedLetsTheLowDigitSpill) {
  const struct { char high, low; uint8_t unmasked; } cases[] = {
      {'A', '5', 0xA5},
      {'0', 'G', 0x10},  // G: 71 - 55 = 16
      {'G', 'G', 0x10},  // (16 * 16) mod 256 = 0, then | 16
      {'0', 'a', 0x2A},  // a: 97 - 55 = 42; pasted text is upper-cased first
      {'0', '/', 0xFF},  // '/': 47 - 48 = -1, which fills the whole byte
      {'\x80', '1', 0x01},  // 0x80 counts as negative and takes the digit branch
  };
  for (const auto& k : cases) EXPECT_EQ(UnmaskedHexPair(k.high, k.low), k.unmasked) << k.high << k.low;
}

TEST(HexDigits, LeadingHexByteReadsLikeTheCLibrary) {
  const struct { const char* text; uint8_t value; } cases[] = {
      {"A5", 0xA5}, {"a5", 0xA5}, {"5", 0x05}, {"", 0x00}, {"Z1", 0x00}, {"5Z", 0x05},
      {" F", 0x0F}, {"-1", 0xFF}, {"0x", 0x00}, {"1FF", 0xFF},
  };
  for (const auto& k : cases) EXPECT_EQ(LeadingHexByte(k.text), k.value) << '"' << k.text << '"';
}

}  // namespace
}  // namespace orvel
