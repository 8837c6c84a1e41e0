// Reading the Go to field (notation in address_parse.h).
#include "core/shell/address_parse.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "core/hex_digits.h"

namespace orvel {
namespace {

constexpr uint64_t kHuge = std::numeric_limits<uint64_t>::max();

// A number: hex with an optional 0x, or decimal after '#'. A value too large for 64 bits
// reads as kHuge, which is past any buffer. False when the text is not a number.
bool ReadNumber(std::string_view t, uint64_t* value) {
  int radix = 16;
  if (!t.empty() && t[0] == '#') {
    radix = 10;
    t.remove_prefix(1);
  } else if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    t.remove_prefix(2);
  }
  if (t.empty()) return false;
  uint64_t v = 0;
  for (char c : t) {
    const int d = DigitBelow(c, radix);
    if (d < 0) return false;
    v = v > (kHuge - uint64_t(d)) / uint64_t(radix) ? kHuge : v * uint64_t(radix) + uint64_t(d);
  }
  *value = v;
  return true;
}

bool StartsWithEnd(std::string_view t) {
  return t.size() >= 3 && (t[0] | 0x20) == 'e' && (t[1] | 0x20) == 'n' && (t[2] | 0x20) == 'd';
}

AddressResult Cell(int64_t offset) { return {AddressError::kNone, offset}; }
AddressResult Error(AddressError e) { return {e, -1}; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

AddressResult ParseStartOffset(std::string_view text, int64_t length) {
  uint64_t n = 0;
  if (!ReadNumber(TrimBlanks(text), &n)) return Error(AddressError::kNotAnAddress);
  if (n > uint64_t(std::max<int64_t>(length, 0))) return Error(AddressError::kPastEnd);
  return Cell(int64_t(n));
}

AddressResult ParseGoToAddress(std::string_view text, int64_t base, int64_t caret,
                               int64_t length) {
  text = TrimBlanks(text);
  if (text.empty()) return Error(AddressError::kNotAnAddress);

  // The last offset as unsigned; with an empty buffer no cell exists and every well-formed
  // address is past the end.
  const bool empty = length <= 0;
  const uint64_t last = empty ? 0 : uint64_t(length - 1);
  const auto within = [&](uint64_t offset) {
    return empty || offset > last ? Error(AddressError::kPastEnd) : Cell(int64_t(offset));
  };
  uint64_t n = 0;

  if (StartsWithEnd(text)) {
    std::string_view rest = text.substr(3);
    if (rest.empty()) return within(last);
    if (rest[0] != '-' || !ReadNumber(rest.substr(1), &n)) return Error(AddressError::kNotAnAddress);
    if (empty) return Error(AddressError::kPastEnd);
    return n > last ? Error(AddressError::kNotAnAddress) : Cell(int64_t(last - n));
  }
  if (text[0] == '+' || text[0] == '-') {
    if (!ReadNumber(text.substr(1), &n)) return Error(AddressError::kNotAnAddress);
    const uint64_t c = caret > 0 ? uint64_t(caret) : 0;
    if (text[0] == '-') {
      if (n > c) return Error(AddressError::kNotAnAddress);
      return within(c - n);
    }
    return within(n > kHuge - c ? kHuge : c + n);
  }
  if (!ReadNumber(text, &n)) return Error(AddressError::kNotAnAddress);
  const uint64_t b = base > 0 ? uint64_t(base) : 0;
  if (n < b) return Error(AddressError::kNotAnAddress);  // before the first cell
  return within(n - b);
}

std::string PastEndMessage(int64_t base, int64_t length) {
  if (length <= 0) return "The address is past the end of the buffer (the buffer is empty)";
  char text[96];
  std::snprintf(text, sizeof text, "The address is past the end of the buffer (last is %llX)",
                static_cast<unsigned long long>(base + length - 1));
  return text;
}

}  // namespace orvel
