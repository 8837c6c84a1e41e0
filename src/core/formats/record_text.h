// Hex digit pairs as the HEX and S-record readers and writers use them: a table that gives a
// nibble for each character (0xF0 for a character that is not a hex digit), and
// the upper-case digits the writers put out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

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

// Reads n pairs from text into out and adds their values to sum. The result has bits above
// 0xFF set when any character was not a hex digit (out then holds garbage).
inline unsigned ReadPairs(const char* text, uint8_t* out, unsigned n, unsigned& sum) {
  unsigned bad = 0;
  for (unsigned i = 0; i < n; ++i) {
    const unsigned v = Pair(text + 2 * i);
    bad |= v;
    sum += v;
    out[i] = static_cast<uint8_t>(v);
  }
  return bad;
}

inline constexpr char kDigits[] = "0123456789ABCDEF";

// Writes b as two upper-case digits at out; returns out + 2.
inline char* PutPair(char* out, uint8_t b) {
  out[0] = kDigits[b >> 4];
  out[1] = kDigits[b & 15];
  return out + 2;
}

// Writes n bytes as pairs at out and adds them to sum; returns the end.
inline char* PutPairs(char* out, const uint8_t* data, unsigned n, unsigned& sum) {
  for (unsigned i = 0; i < n; ++i) {
    sum += data[i];
    out = PutPair(out, data[i]);
  }
  return out;
}

// A record's last pair, its checksum, and the line end; returns the end.
inline char* PutChecksumLine(char* out, uint8_t checksum) {
  out = PutPair(out, checksum);
  *out++ = '\r';
  *out++ = '\n';
  return out;
}

// Sizes out to bound characters, the most a writer can put out. False, with out empty, when
// there is no memory for it.
inline bool ReserveText(std::string& out, uint64_t bound) {
  try {
    out.resize(static_cast<size_t>(bound));
  } catch (const std::bad_alloc&) {
    out.clear();
    return false;
  }
  return true;
}

}  // namespace orvel::record_text
