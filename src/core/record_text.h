// Hex digit pairs as the HEX and S-record readers and writers use them: a table that gives a
// nibble for each character (0x10 and above for a character that is not a hex digit), and
// the upper-case digits the writers put out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace orvel::record_text {

constexpr uint8_t kNotHex = 0x10;

constexpr std::array<uint8_t, 256> MakeNibbles() {
  std::array<uint8_t, 256> t{};
  for (auto& v : t) v = 0xF0;
  for (int c = '0'; c <= '9'; ++c) t[c] = static_cast<uint8_t>(c - '0');
  for (int c = 'A'; c <= 'F'; ++c) t[c] = static_cast<uint8_t>(c - 'A' + 10);
  for (int c = 'a'; c <= 'f'; ++c) t[c] = static_cast<uint8_t>(c - 'a' + 10);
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
