// Hex digit pairs as the HEX and S-record readers and writers use them: a table that gives a
// nibble for each character (0xF0 for a character that is not a hex digit), and
// the upper-case digits the writers put out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/hex_digits.h"

namespace orvel::record_text {

// StrictHexDigit as a table, 0xF0 for the characters it refuses.
constexpr std::array<uint8_t, 256> MakeNibbles() {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    const int digit = StrictHexDigit(static_cast<char>(c));
    t[static_cast<size_t>(c)] = digit < 0 ? 0xF0 : static_cast<uint8_t>(digit);
  }
  return t;
}
inline constexpr std::array<uint8_t, 256> kNibbles = MakeNibbles();

// The pair at text[0], text[1] as a value 0..255, or a value with bits above 0xFF set when
// either character is not a hex digit.
inline unsigned Pair(const char* text) {
  const unsigned hi = kNibbles[static_cast<uint8_t>(text[0])];
  const unsigned lo = kNibbles[static_cast<uint8_t>(text[1])];
  return (hi << 4) | lo | ((hi | lo) & 0xF0) << 8;
}

inline constexpr char kDigits[] = "0123456789ABCDEF";

// Writes b as two upper-case digits at out; returns out + 2.
inline char* PutPair(char* out, uint8_t b) {
  out[0] = kDigits[b >> 4];
  out[1] = kDigits[b & 15];
  return out + 2;
}

}  // namespace orvel::record_text
