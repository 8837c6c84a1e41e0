// The one place where Orvel reads hexadecimal digits. Two rules, which differ on purpose,
// each keeping the rule its readers have always followed:
//   StrictHexDigit      '0'-'9', 'A'-'F', 'a'-'f' give 0..15, every other character -1
//                       (typed digits, the Fill dialog's key filter, the paste, the search's
//                       hex patterns, and through record_text.h the Intel HEX and S-record
//                       readers); DigitBelow limits it to a base of 16 or less (the
//                       inspector's integers and the Go to field, in base 10 or 16).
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

// The digit's value when it is below base (2..16), else -1: "A" is a digit of base 16 only.
constexpr int DigitBelow(char c, int base) {
  const int digit = StrictHexDigit(c);
  return digit < base ? digit : -1;
}

inline uint8_t LeadingHexByte(const char* text) {
  return static_cast<uint8_t>(std::strtoul(text, nullptr, 16));
}

}  // namespace orvel
