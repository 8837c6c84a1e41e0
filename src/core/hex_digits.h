// The ways Orvel reads hexadecimal digits. They differ on purpose, each keeping the rule its
// reader has always followed:
//   StrictHexDigit      '0'-'9', 'A'-'F', 'a'-'f' give 0..15, every other character -1
//                       (typed digits, the Fill dialog's key filter, the paste, and through
//                       record_text.h the Intel HEX and S-record readers).
//   UnmaskedHexPair     every character gives a digit: c - '0' up to '9', c - 'A' + 10 above,
//                       not cut to four bits, so a low character beyond 'F' spills into the
//                       high nibble; no character is refused (the rule pasted text once
//                       followed; the paste now reads StrictHexDigit pairs).
//   LeadingHexByte      the C library's base-16 reading of the text's leading number (blanks,
//                       a sign and "0x" allowed, empty or no digits gives 0), low 8 bits
//                       (the Fill dialog's value).
// The unmasked rule takes the character as signed, so bytes from 0x80 up count as below '9'.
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

// c - 48 up to '9', c - 55 above it, modulo 256.
constexpr uint8_t UnmaskedHexDigit(char c) {
  const int v = static_cast<signed char>(c);
  return static_cast<uint8_t>(v <= '9' ? v - 48 : v - 55);
}

// ((high * 16) mod 256) | low, with the unmasked digit values.
constexpr uint8_t UnmaskedHexPair(char high, char low) {
  return static_cast<uint8_t>((UnmaskedHexDigit(high) << 4) | UnmaskedHexDigit(low));
}

inline uint8_t LeadingHexByte(const char* text) {
  return static_cast<uint8_t>(std::strtoul(text, nullptr, 16));
}

}  // namespace orvel
