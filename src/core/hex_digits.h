// The two ways Orvel reads hexadecimal digits. They differ on purpose, each keeping the rule
// its reader has always followed:
//   StrictHexDigit      '0'-'9', 'A'-'F', 'a'-'f' give 0..15, every other character -1
//                       (typed digits, the Fill dialog's key filter, the paste, and through
//                       record_text.h the Intel HEX and S-record readers).
//   LeadingHexByte      the C library's base-16 reading of the text's leading number (blanks,
//                       a sign and "0x" allowed, empty or no digits gives 0), low 8 bits
//                       (the Fill dialog's value).
#pragma once

#include <cstdint>
#include <cstdlib>

namespace orvel {

constexpr int StrictHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

constexpr bool IsHexDigit(char c) { return StrictHexDigit(c) >= 0; }

inline uint8_t LeadingHexByte(const char* text) {
  return static_cast<uint8_t>(std::strtoul(text, nullptr, 16));
}

}  // namespace orvel
