// Data inspector: decoding the bytes at an offset as every row type, the calendar arithmetic
// for the date rows, and the parser and encoder of edited values.
#include "core/analysis/inspector.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <system_error>

#include "core/hex_digits.h"

namespace orvel {

namespace {

// One row of kTypes. The size is both what FitsAt asks for and what InspectValue reads. For UTF-8
// it is the longest sequence, and shorter ones need fewer bytes.
struct TypeInfo {
  const char* name;
  uint8_t size;
  // EncodeInspectorValue refuses a row without this flag. It sends each editable row that is not a
  // float to EncodeInteger, so setting the flag on another kind of row needs a branch there as
  // well.
  bool editable;
};

// Indexed by InspectorType.
constexpr TypeInfo kTypes[kInspectorTypeCount] = {
    {"binary", 1, false},
    {"int8", 1, true},
    {"uint8", 1, true},
    {"int16", 2, true},
    {"uint16", 2, true},
    {"int32", 4, true},
    {"uint32", 4, true},
    {"int64", 8, true},
    {"uint64", 8, true},
    {"float32", 4, true},
    {"float64", 8, true},
    {"character", 1, false},
    {"UTF-8", 4, false},
    {"DOS date and time", 4, false},
    {"Unix time (32 bit)", 4, false},
    {"Unix time (64 bit)", 8, false},
    {"FILETIME", 8, false},
};

// A value outside the enum falls back to entry 0, so the table is never read out of bounds. A
// negative one becomes a huge size_t and fails the same test.
const TypeInfo& Info(InspectorType type) {
  const auto i = static_cast<size_t>(type);
  return kTypes[i < kInspectorTypeCount ? i : 0];
}

// Bytes left from offset to the end of the buffer; 0 for an offset outside it.
size_t BytesLeft(size_t length, int64_t offset) {
  if (offset < 0 || static_cast<uint64_t>(offset) >= length) return 0;
  return length - static_cast<size_t>(offset);
}

// Takes the most significant byte first, whichever end it lies at, so the result does not depend
// on the host's byte order. The bytes 34 12 give 0x1234 as little-endian and 0x3412 as big-endian.
// n is at most 8.
uint64_t ReadUnsigned(const uint8_t* p, size_t n, ByteOrder order) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = order == ByteOrder::kLittle ? p[n - 1 - i] : p[i];
    v = (v << 8) | b;
  }
  return v;
}

// The inverse of ReadUnsigned. Bits above the low n bytes are dropped, which lets EncodeInteger
// pass a negative number as a full 64-bit pattern for a narrower type.
void WriteUnsigned(uint64_t v, size_t n, ByteOrder order, uint8_t* out) {
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = static_cast<uint8_t>(v >> (8 * i));
    out[order == ByteOrder::kLittle ? i : n - 1 - i] = b;
  }
}

// The value of the low n bytes of v as a signed number (two's complement).
int64_t SignExtend(uint64_t v, size_t n) {
  // Eight bytes fill the whole value, so the cast alone gives the sign.
  if (n >= 8) return static_cast<int64_t>(v);
  const uint64_t sign = uint64_t{1} << (8 * n - 1);
  // Flipping the sign bit and subtracting it again carries it into the upper bits. For one byte,
  // 0xFF becomes 0x7F - 0x80 = -1, while 0x7F becomes 0xFF - 0x80 = 127.
  return static_cast<int64_t>((v ^ sign) - sign);
}

template <typename T>
std::string NumberText(T value) {
  // Large enough for every type used here: a 64-bit integer takes at most 20 characters and the
  // shortest form of a double at most 24. That is why the error code of to_chars is not looked at.
  // It writes no terminator, so the string is built from the end pointer.
  char text[40];
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
  return std::string(text, r.ptr);
}

template <typename F>
std::string FloatText(F value) {
  // Only the sign of a NaN is shown; different payload bits give the same text.
  if (std::isnan(value)) return std::signbit(value) ? "-NaN" : "NaN";
  return NumberText(value);  // the shortest text that reads back as the same value
}

// Text beyond 95 characters is cut off, so a longer message needs a larger buffer.
std::string Printf(const char* format, ...) {
  char text[96];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kLastYear = 9999;  // four-digit years only

// "YYYY-MM-DD hh:mm:ss" for seconds since 1970-01-01 00:00:00, followed by fraction (may be
// empty), or the reason why the date cannot be shown.
std::string DateText(int64_t seconds, const char* fraction) {
  // Floor division, without a product that could overflow for the extreme 64-bit values.
  int64_t days = seconds / kSecondsPerDay;
  int64_t rest = seconds % kSecondsPerDay;
  // Division truncates towards zero, so a time before 1970 leaves a negative rest. For -1 second,
  // days 0 and rest -1 become days -1 and rest 86399, which is 1969-12-31 23:59:59.
  if (rest < 0) {
    rest += kSecondsPerDay;
    --days;
  }
  const CivilDate d = CivilFromDays(days);
  // The year is checked while it is still 64 bits wide, because extreme inputs give years that the
  // cast to int below could not hold.
  if (d.year < 1) return "out of range (before year 1)";
  if (d.year > kLastYear) return "out of range (after year 9999)";
  return Printf("%04d-%02u-%02u %02d:%02d:%02d%s", static_cast<int>(d.year), d.month, d.day,
                static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
                static_cast<int>(rest % 60), fraction);
}

std::string UnixTimeText(int64_t seconds) {
  std::string text = DateText(seconds, "");
  // A date starts with a digit and both refusals of DateText start with "out", so three characters
  // tell them apart. Rewording those refusals means changing this test and the one in
  // FileTimeText.
  if (text.compare(0, 3, "out") == 0) return text;
  text += " UTC";
  if (seconds < 0) text += " (before 1970)";
  return text;
}

// 100-ns intervals from 1601-01-01 to 1970-01-01.
constexpr int64_t kFileTimeTicksPerSecond = 10'000'000;
// Counted in seconds: 134774 days of 86400 seconds.
constexpr int64_t kFileTimeEpochSeconds = 11'644'473'600;

// Splits off whole seconds before moving the epoch. The quotient then fits a signed 64-bit number
// for every input, and the fraction stays positive for dates before 1970 too. Zero ticks give
// 1601-01-01 00:00:00 UTC.
std::string FileTimeText(uint64_t ticks) {
  const int64_t seconds = static_cast<int64_t>(ticks / kFileTimeTicksPerSecond);
  const unsigned fraction = static_cast<unsigned>(ticks % kFileTimeTicksPerSecond);
  char digits[16] = "";
  // Padded to seven digits, since one tick is 100 ns: 5 ticks show as ".0000005". A whole second
  // gets no fraction.
  if (fraction != 0) std::snprintf(digits, sizeof digits, ".%07u", fraction);
  std::string text = DateText(seconds - kFileTimeEpochSeconds, digits);
  if (text.compare(0, 3, "out") != 0) text += " UTC";
  return text;
}

bool IsLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// month must be 1 to 12, as it indexes the table; DosDateTimeText checks it before calling.
unsigned DaysInMonth(int64_t year, unsigned month) {
  static constexpr uint8_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// A DOS date (high half: year since 1980 in 7 bits, month, day) and time (hours, minutes,
// seconds / 2). The fields can hold values no clock shows; those are named.
std::string DosDateTimeText(uint32_t v) {
  // For example, 0x58216000 splits into date 0x5821 (year 44, month 1, day 1) and time 0x6000
  // (hour 12), giving 2024-01-01 12:00:00.
  const unsigned date = v >> 16, time = v & 0xFFFF;
  const int year = 1980 + static_cast<int>(date >> 9);
  const unsigned month = (date >> 5) & 0x0F, day = date & 0x1F;
  const unsigned hour = time >> 11, minute = (time >> 5) & 0x3F, second = (time & 0x1F) * 2;
  // The month has to be checked first, because the day check looks up its length. Four zero bytes
  // therefore show as month 0.
  if (month < 1 || month > 12) return Printf("invalid (month %u)", month);
  if (day < 1 || day > DaysInMonth(year, month)) return Printf("invalid (day %u)", day);
  if (hour > 23) return Printf("invalid (hour %u)", hour);
  if (minute > 59) return Printf("invalid (minute %u)", minute);
  // The field counts in steps of two and reaches 31, so its values 30 and 31 give the impossible
  // seconds 60 and 62.
  if (second > 59) return Printf("invalid (second %u)", second);
  return Printf("%04d-%02u-%02u %02u:%02u:%02u", year, month, day, hour, minute, second);
}

std::string CharacterText(uint8_t b, AnsiCharTest isAnsiChar) {
  switch (b) {
    case 0: return "'\\0'";
    case '\t': return "'\\t'";
    case '\n': return "'\\n'";
    case '\r': return "'\\r'";
    default: break;
  }
  if (b < 0x20 || b == 0x7F) return Printf("'\\x%02X'", b);
  // Without a test function, every byte from 0x80 on is shown as a character.
  if (b >= 0x80 && isAnsiChar && !isAnsiChar(b)) return Printf("no character (0x%02X)", b);
  // The byte is copied as it is, so one from 0x80 on is not converted to UTF-8.
  return std::string{'\'', static_cast<char>(b), '\''};
}

// One code point of UTF-8 from the n bytes at p: U+XXXX, the reason it is invalid, or
// kNoValue when the sequence runs past the end with every byte so far well-formed.
std::string Utf8Text(const uint8_t* p, size_t n) {
  // n must be at least 1; InspectValue returns earlier when no byte is left.
  const uint8_t b0 = p[0];
  size_t need;
  uint32_t cp;
  if (b0 < 0x80) return Printf("U+%04X", b0);
  if (b0 < 0xC0) return Printf("invalid (continuation byte 0x%02X)", b0);
  // The lead bytes C0 and C1 could only encode values below 0x80, which fit in one byte. Refusing
  // them here is why the later overlong test covers only three and four bytes.
  if (b0 < 0xC2) return "invalid (overlong sequence)";
  if (b0 < 0xE0) {
    need = 2;
    cp = b0 & 0x1F;
  } else if (b0 < 0xF0) {
    need = 3;
    cp = b0 & 0x0F;
  } else if (b0 < 0xF5) {
    need = 4;
    cp = b0 & 0x07;
  } else {
    return Printf("invalid (byte 0x%02X)", b0);
  }
  for (size_t i = 1; i < need; ++i) {
    // The end is tested before the byte is read. E2 82 at the end of the buffer gives kNoValue,
    // while E2 followed by 41 is invalid.
    if (i >= n) return kNoValue;
    if ((p[i] & 0xC0) != 0x80) return "invalid (sequence cut short)";
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  // Needs the complete code point: E0 80 80 passes the continuation test but decodes to 0.
  if ((need == 3 && cp < 0x800) || (need == 4 && cp < 0x10000))
    return "invalid (overlong sequence)";
  if (cp >= 0xD800 && cp <= 0xDFFF) return Printf("invalid (surrogate U+%04X)", cp);
  // The lead byte F4 can still go too high: F4 90 80 80 decodes to 0x110000.
  if (cp > 0x10FFFF) return "invalid (above U+10FFFF)";
  return Printf("U+%04X (%u bytes)", cp, static_cast<unsigned>(need));
}

// ---- Parsing ------------------------------------------------------------------------------

// The pieces joined into one text (appended one by one, which also keeps GCC 12's
// -Wrestrict false alarm on chained operator+ away).
std::string Join(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const std::string_view part : parts) text.append(part);
  return text;
}

// Strips only spaces and tabs; a line break stays and makes a number invalid. The result points
// into the caller's text.
std::string_view Trim(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

EncodedValue Failure(std::string message) {
  EncodedValue e;
  e.error = std::move(message);
  return e;
}

// Callers pass the text with its sign and 0x prefix, not what is left after parsing them, so the
// message quotes what was typed.
EncodedValue NotANumber(std::string_view text) {
  return Failure(Join({"\"", text, "\" is not a number."}));
}

EncodedValue Bytes(uint64_t bits, size_t size, ByteOrder order) {
  EncodedValue e;
  e.ok = true;
  e.size = size;
  WriteUnsigned(bits, size, order, e.bytes);
  return e;
}

// Reads the sign and the magnitude apart, checks the magnitude against the limit for that sign,
// and only then forms the bits.
EncodedValue EncodeInteger(InspectorType type, std::string_view text, ByteOrder order) {
  const size_t size = Info(type).size;
  const bool isSigned = type == InspectorType::kInt8 || type == InspectorType::kInt16 ||
                        type == InspectorType::kInt32 || type == InspectorType::kInt64;
  const unsigned bits = static_cast<unsigned>(8 * size);
  // The largest magnitude each sign may have.
  const uint64_t maxPositive = isSigned ? (uint64_t{1} << (bits - 1)) - 1
                                        : (bits == 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1);
  // One more than the positive limit: an int8 goes to 128 below zero and 127 above. It is 0 for
  // unsigned types, so any negative number other than -0 is out of range.
  const uint64_t maxNegative = isSigned ? uint64_t{1} << (bits - 1) : 0;
  const std::string range =
      isSigned ? Join({"-", NumberText(maxNegative), " to ", NumberText(maxPositive)})
               : Join({"0 to ", NumberText(maxPositive)});
  const auto outOfRange = [&] {
    return Failure(Join({text, " is out of the range of ", Info(type).name, " (", range, ")."}));
  };

  std::string_view rest = text;
  bool negative = false;
  if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  unsigned base = 10;
  // Hex is read as a number, not as a bit pattern: 0xFF is out of range for int8, and -0x80 is its
  // lowest value.
  if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
    base = 16;
    rest.remove_prefix(2);
  }
  // Catches a lone sign and a lone "0x".
  if (rest.empty()) return NotANumber(text);
  uint64_t magnitude = 0;
  bool overflow = false;
  for (const char c : rest) {
    const int digit = DigitBelow(c, static_cast<int>(base));
    if (digit < 0) return NotANumber(text);
    // Tested before the multiplication, which could wrap. At magnitude 1844674407370955161 a digit
    // 5 just fits and a 6 overflows. The loop goes on afterwards so that a bad character further
    // along is still reported as not a number; the wrapped magnitude is never used.
    if (magnitude > (~uint64_t{0} - static_cast<unsigned>(digit)) / base) overflow = true;
    magnitude = magnitude * base + static_cast<unsigned>(digit);
  }
  if (overflow) return outOfRange();
  // -0 takes the positive path, so unsigned types accept it.
  if (negative && magnitude != 0) {
    if (magnitude > maxNegative) return outOfRange();
    return Bytes(~magnitude + 1, size, order);  // two's complement of the magnitude
  }
  if (magnitude > maxPositive) return outOfRange();
  return Bytes(magnitude, size, order);
}

// Parses a float of type F (float or double): an optional sign, then what from_chars reads
// in general format ("inf", "infinity" and "nan" included), and nothing after it.
template <typename F>
EncodedValue EncodeFloat(InspectorType type, std::string_view text, ByteOrder order) {
  std::string_view rest = text;
  bool negative = false;
  if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  // A second sign is not a number; from_chars would take a '-' here.
  if (rest.empty() || rest.front() == '-' || rest.front() == '+') return NotANumber(text);
  F value{};
  const char* end = rest.data() + rest.size();
  const std::from_chars_result r = std::from_chars(rest.data(), end, value);
  // This comes before the range test on purpose: from_chars consumes all of "1e999" and then
  // reports the range, whereas "1e999x" stops early and is not a number. When nothing matches, the
  // pointer stays at the start and ends up here too.
  if (r.ptr != end) return NotANumber(text);
  if (r.ec == std::errc::result_out_of_range)
    return Failure(Join({text, " is out of the range of ", Info(type).name, "."}));
  if (r.ec != std::errc()) return NotANumber(text);
  // Negating the parsed value keeps the sign of zero: "-0" as float32 gives the bits 0x80000000.
  if (negative) value = -value;
  // The bit pattern is taken through an integer so that Bytes can lay it out in the requested
  // order. A float32 of 1 is 0x3F800000, stored little-endian as 00 00 80 3F.
  if constexpr (sizeof(F) == 4) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return Bytes(bits, 4, order);
  } else {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    return Bytes(bits, 8, order);
  }
}

}  // namespace

const char* InspectorTypeName(InspectorType type) { return Info(type).name; }
size_t InspectorTypeSize(InspectorType type) { return Info(type).size; }
bool IsEditableType(InspectorType type) { return Info(type).editable; }

int64_t DaysFromCivil(int64_t y, unsigned month, unsigned day) {
  // After H. Hinnant, "chrono-Compatible Low-Level Date Algorithms": years start in March,
  // so the leap day is the last day of the year; eras are 400-year cycles of 146097 days.
  const int64_t m = month, d = day;
  // January and February belong to the year that began the March before.
  y -= m <= 2;
  // Floor division: year -1 falls in era -1 with yoe 399, which keeps yoe from going negative.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;                                    // 0..399
  // Counts days from 1 March: 1 April gives (153 + 2) / 5 = 31, and 1 January gives 306.
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;  // 0..365
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;            // 0..146096
  // The constant is the number of days from 0000-03-01 to 1970-01-01. For 1970-01-01 itself era is
  // 4 and doe 135080, so 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil. z needs room for the added constant; the day counts DateText
// passes are far smaller, having been divided by 86400.
CivilDate CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes out the leap days so that dividing by 365 gives the year of the era. The last term
  // matters only on the final day: for doe 146096 it gives 145999 / 365 = 399, where 146000 would
  // give 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months counted from March as 0. Day 31 gives 157 / 153 = 1, April, and the next line makes it
  // day 1.
  const int64_t mp = (5 * doy + 2) / 153;
  const unsigned day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
  const unsigned month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
  return CivilDate{yoe + era * 400 + (month <= 2), month, day};
}

bool FitsAt(InspectorType type, size_t length, int64_t offset) {
  return BytesLeft(length, offset) >= Info(type).size;
}

std::string InspectValue(InspectorType type, const uint8_t* data, size_t length, int64_t offset,
                         ByteOrder order, AnsiCharTest isAnsiChar) {
  const size_t left = BytesLeft(length, offset);
  // Returning here also keeps data + offset from being formed for an empty buffer or an offset
  // outside it.
  if (left == 0) return kNoValue;
  const uint8_t* p = data + offset;
  // Decoded before the size check, because a short sequence in the last bytes still has a value.
  if (type == InspectorType::kUtf8) return Utf8Text(p, left);
  const size_t size = Info(type).size;
  if (left < size) return kNoValue;
  const uint64_t v = ReadUnsigned(p, size, order);
  switch (type) {
    case InspectorType::kBinary: {
      // Most significant bit first: 5 gives 00000101.
      std::string bits(8, '0');
      for (int i = 0; i < 8; ++i)
        if (v & (0x80u >> i)) bits[i] = '1';
      return bits;
    }
    case InspectorType::kInt8:
    case InspectorType::kInt16:
    case InspectorType::kInt32:
    case InspectorType::kInt64: return NumberText(SignExtend(v, size));
    case InspectorType::kUint8:
    case InspectorType::kUint16:
    case InspectorType::kUint32:
    case InspectorType::kUint64: return NumberText(v);
    case InspectorType::kFloat32: {
      const uint32_t bits = static_cast<uint32_t>(v);
      float f;
      std::memcpy(&f, &bits, 4);
      return FloatText(f);
    }
    case InspectorType::kFloat64: {
      double f;
      std::memcpy(&f, &v, 8);
      return FloatText(f);
    }
    case InspectorType::kCharacter: return CharacterText(static_cast<uint8_t>(v), isAnsiChar);
    case InspectorType::kDosDateTime: return DosDateTimeText(static_cast<uint32_t>(v));
    case InspectorType::kUnixTime32:
    // Both widths are signed, so 0xFFFFFFFF in the 32-bit row is one second before 1970.
    case InspectorType::kUnixTime64: return UnixTimeText(SignExtend(v, size));
    case InspectorType::kFileTime: return FileTimeText(v);
    // Already returned above. A type outside the enum matches no case and also ends as kNoValue.
    case InspectorType::kUtf8: break;
  }
  return kNoValue;
}

std::vector<InspectorRow> InspectBytes(const uint8_t* data, size_t length, int64_t offset,
                                       ByteOrder order, AnsiCharTest isAnsiChar) {
  std::vector<InspectorRow> rows;
  rows.reserve(kInspectorTypeCount);
  // Every type gets a row in enum order, even where too few bytes are left; its value is then
  // kNoValue.
  for (int i = 0; i < kInspectorTypeCount; ++i) {
    const auto type = static_cast<InspectorType>(i);
    rows.push_back({type, InspectValue(type, data, length, offset, order, isAnsiChar)});
  }
  return rows;
}

std::string InspectorCopyText(const std::vector<InspectorRow>& rows) {
  std::string text;
  for (const InspectorRow& row : rows) {
    text += InspectorTypeName(row.type);
    text += ": ";
    text += row.value;
    text += "\r\n";
  }
  return text;
}

EncodedValue EncodeInspectorValue(InspectorType type, std::string_view text, ByteOrder order) {
  if (!IsEditableType(type))
    return Failure(Join({"The ", InspectorTypeName(type), " row cannot be edited."}));
  // Trimmed before the empty test, so blanks alone ask for a value instead of being called not a
  // number.
  text = Trim(text);
  if (text.empty()) return Failure(Join({"Type a value for ", InspectorTypeName(type), "."}));
  if (type == InspectorType::kFloat32) return EncodeFloat<float>(type, text, order);
  if (type == InspectorType::kFloat64) return EncodeFloat<double>(type, text, order);
  return EncodeInteger(type, text, order);
}

}  // namespace orvel
