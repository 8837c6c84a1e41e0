// The lengths a user types: the New file size dialog's buffer length, and the Insert bytes
// dialog's count and byte value.
#include "core/shell/buffer_size.h"

#include <algorithm>
#include <cstdio>

#include "core/hex_digits.h"

namespace orvel {

// Returns true only for plain decimal digits with optional spaces around them; 0 is accepted, and
// *size is left untouched on failure.
bool ParseBufferSize(const char* text, int32_t* size) {
  while (*text == ' ') ++text;
  if (*text < '0' || *text > '9') return false;
  int64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    // Checked after each digit, so value never passes 21474836479 and the int64_t cannot overflow
    // however long the text is.
    if (value > INT32_MAX) return false;  // larger than any buffer length
  }
  while (*text == ' ') ++text;
  if (*text != '\0') return false;
  *size = static_cast<int32_t>(value);
  return true;
}

// A negative diskRoom applies no disk limit; a tie keeps byDisk false.
InsertLimit InsertLimitFor(int64_t length, int64_t diskRoom) {
  InsertLimit limit{INT64_MAX - std::max<int64_t>(length, 0), false};
  if (diskRoom >= 0) {
    // A rewrite needs room for a copy of the new content and for the file's own growth, length + 2
    // * growth in all. With length 1000 and diskRoom 5000 the limit is 2000: a 3000-byte copy plus
    // 2000 bytes of growth.
    const int64_t forSave = diskRoom > length ? (diskRoom - length) / 2 : 0;
    if (forSave < limit.most) limit = {forSave, true};
  }
  return limit;
}

namespace {

const char* SkipSpaces(const char* text) {
  while (*text == ' ') ++text;
  return text;
}

enum class Number { kOk, kNone, kNegative, kOver64Bits };

// Decimal, or hex after 0x; hexOnly reads hex digits with or without the prefix. The whole
// text must be the number.
Number ReadNumber(const char* text, bool hexOnly, uint64_t* out) {
  text = SkipSpaces(text);
  // Any text starting with a minus is kNegative, whatever follows it.
  if (*text == '-') return Number::kNegative;
  int radix = hexOnly ? 16 : 10;
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    radix = 16;
    text += 2;
  }
  uint64_t value = 0;
  const char* digits = text;
  bool over = false;
  // The scan goes on after an overflow so that a stray character later in the text still gives
  // kNone, not kOver64Bits.
  for (;; ++text) {
    const int digit = DigitBelow(*text, radix);
    if (digit < 0) break;
    // Tested by division before multiplying, since the product itself could wrap. In decimal,
    // 1844674407370955161 may take a final 5 but not a 6.
    if (value > (UINT64_MAX - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(radix))
      over = true;
    value = value * static_cast<uint64_t>(radix) + static_cast<uint64_t>(digit);
  }
  // No digits at all, as in an empty text or a bare 0x, is kNone too.
  if (text == digits || *SkipSpaces(text) != '\0') return Number::kNone;
  if (over) return Number::kOver64Bits;
  *out = value;
  return Number::kOk;
}

}  // namespace

// Returns an empty string on success, otherwise the message to show; *out is written only when
// both fields are valid.
std::string ParseInsertRequest(const char* countText, const char* valueText, InsertLimit limit,
                               InsertRequest* out) {
  uint64_t count = 0;
  switch (ReadNumber(countText, false, &count)) {
    case Number::kNone:
      return "The count must be a decimal number, or a hex number after 0x.";
    case Number::kNegative:
      return "The count cannot be negative.";
    case Number::kOver64Bits:
      return "The count is too large: it does not fit in 64 bits.";
    case Number::kOk:
      break;
  }
  if (count == 0) return "The count must be at least 1.";
  if (count > static_cast<uint64_t>(std::max<int64_t>(limit.most, 0))) {
    char text[160];
    if (limit.byDisk) {
      std::snprintf(text, sizeof text,
                    "The count is too large: the disk has room to save at most %lld more bytes.",
                    static_cast<long long>(limit.most));
    } else {
      std::snprintf(text, sizeof text,
                    "The count is too large: the document can grow by at most %lld bytes.",
                    static_cast<long long>(limit.most));
    }
    return text;
  }
  uint64_t value = 0;
  // Here 10 means 16, with or without 0x.
  if (ReadNumber(valueText, true, &value) != Number::kOk || value > 0xFF)
    return "The byte value must be a hex number from 00 to FF.";
  *out = {static_cast<int64_t>(count), static_cast<uint8_t>(value)};
  return {};
}

}  // namespace orvel
