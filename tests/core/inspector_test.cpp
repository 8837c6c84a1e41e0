// The data inspector's decoding of every row type in both byte orders, its calendar, the
// value parser and encoder used by editing, the "Copy all" text, and writing a value.
#include "core/analysis/inspector.h"

#include <gtest/gtest.h>

#include "core/fake_host.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace orvel {
namespace {

using T = InspectorType;
constexpr ByteOrder kLE = ByteOrder::kLittle;
constexpr ByteOrder kBE = ByteOrder::kBig;

// The value of type for exactly these bytes at the very end of a heap buffer, after three
// bytes of other data: a read past the end is a heap overflow that the sanitizer reports.
std::string AtEnd(T type, std::vector<uint8_t> bytes, ByteOrder order,
                  AnsiCharTest isAnsiChar = nullptr) {
  // The value starts at offset 3 and runs to the last byte, so the offset handling is exercised
  // too, and multi-byte values normally sit at an unaligned address.
  const size_t length = bytes.size() + 3;
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[length]);
  std::memset(buffer.get(), 0x5A, 3);
  // An empty vector may hand out a null data pointer, which memcpy must not receive even for zero
  // bytes. With no bytes, offset 3 equals the length, so the call asks for a value exactly at the
  // end.
  if (!bytes.empty()) std::memcpy(buffer.get() + 3, bytes.data(), bytes.size());
  return InspectValue(type, buffer.get(), length, 3, order, isAnsiChar);
}

// One byte sequence, in memory order, and the two texts it gives. The bytes are not swapped
// between the readings: 0x34 0x12 is 0x1234 = 4660 little-endian and 0x3412 = 13330 big-endian.
struct DecodeCase {
  T type;
  std::vector<uint8_t> bytes;
  const char* little;
  const char* big;
};

TEST(InspectorDecode, EveryTypeInBothByteOrdersAtTheEndOfTheBuffer) {
  // Floats are expected in the shortest digits that still identify the value: the smallest float32
  // subnormal, about 1.4e-45, shows as "1e-45". Many big-endian float texts are tiny because the
  // exponent byte lands at the low end: 0x0000803F is 32831 steps of that subnormal, or
  // 4.6006e-41.
  const DecodeCase cases[] = {
      {T::kBinary, {0xA5}, "10100101", "10100101"},
      {T::kInt8, {0x80}, "-128", "-128"},
      {T::kUint8, {0xFF}, "255", "255"},
      {T::kInt16, {0xFE, 0xFF}, "-2", "-257"},
      {T::kUint16, {0x34, 0x12}, "4660", "13330"},
      {T::kInt32, {0x00, 0x00, 0x00, 0x80}, "-2147483648", "128"},
      {T::kUint32, {0xFF, 0xFF, 0xFF, 0xFF}, "4294967295", "4294967295"},
      {T::kInt64, {0, 0, 0, 0, 0, 0, 0, 0x80}, "-9223372036854775808", "128"},
      {T::kInt64, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "-1", "-1"},
      {T::kUint64, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}, "18374686479671623679",
       "18446744073709551614"},
      {T::kFloat32, {0x00, 0x00, 0x80, 0x3F}, "1", "4.6006e-41"},
      {T::kFloat32, {0x00, 0x00, 0x80, 0x7F}, "inf", "4.6096e-41"},
      {T::kFloat32, {0x7F, 0x80, 0x00, 0x00}, "4.6096e-41", "inf"},
      {T::kFloat32, {0x00, 0x00, 0x80, 0xFF}, "-inf", "4.6275e-41"},
      {T::kFloat32, {0x00, 0x00, 0xC0, 0x7F}, "NaN", "6.9055e-41"},
      {T::kFloat32, {0xFF, 0xFF, 0xFF, 0xFF}, "-NaN", "-NaN"},
      {T::kFloat32, {0xFF, 0xFF, 0x7F, 0x7F}, "3.4028235e+38", "-NaN"},
      {T::kFloat32, {0x01, 0x00, 0x00, 0x00}, "1e-45", "2.3509887e-38"},
      {T::kFloat64, {0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}, "0.1",
       "-1.5423487136675799e-180"},
      {T::kFloat64, {0, 0, 0, 0, 0, 0, 0, 0x80}, "-0", "6.3e-322"},
      {T::kFloat64, {0, 0, 0, 0, 0, 0, 0xF0, 0x7F}, "inf", "3.0418e-319"},
      {T::kFloat64, {0xFF, 0xF0, 0, 0, 0, 0, 0, 0}, "3.04814e-319", "-inf"},
      {T::kFloat64, {0, 0, 0, 0, 0, 0, 0xF8, 0x7F}, "NaN", "3.143e-319"},
      {T::kCharacter, {'A'}, "'A'", "'A'"},
      {T::kCharacter, {0}, "'\\0'", "'\\0'"},
      {T::kCharacter, {'\n'}, "'\\n'", "'\\n'"},
      {T::kCharacter, {0x1B}, "'\\x1B'", "'\\x1B'"},
      {T::kCharacter, {0x7F}, "'\\x7F'", "'\\x7F'"},
      {T::kCharacter, {0xE9}, "'\xE9'", "'\xE9'"},
  };
  for (const DecodeCase& c : cases) {
    // Types repeat in the table, so the trace adds the little-endian text to tell which row
    // failed.
    SCOPED_TRACE(std::string(InspectorTypeName(c.type)) + " " + c.little);
    EXPECT_EQ(AtEnd(c.type, c.bytes, kLE), c.little);
    EXPECT_EQ(AtEnd(c.type, c.bytes, kBE), c.big);
  }
}

// A value that does not fit completely must give kNoValue, never a partial reading. The loop casts
// 0 to kInspectorTypeCount - 1 to the enum, so it relies on the enumerators being contiguous from
// zero.
TEST(InspectorDecode, TooFewBytesBeforeTheEndShowAsADash) {
  for (int i = 0; i < kInspectorTypeCount; ++i) {
    const T type = static_cast<T>(i);
    SCOPED_TRACE(InspectorTypeName(type));
    // One byte short of the type at the end of the buffer (UTF-8: a four-byte lead).
    std::vector<uint8_t> bytes(InspectorTypeSize(type) - 1, 0x80);
    // 0x80 alone is a continuation byte and would be reported as invalid. The lead 0xF0 announces
    // four bytes, so the sequence counts as unfinished and gives the dash.
    if (type == T::kUtf8) bytes[0] = 0xF0;
    // One-byte types leave nothing here, since their size minus one is zero. They are covered by
    // the empty case after this block.
    if (!bytes.empty()) {
      EXPECT_EQ(AtEnd(type, bytes, kLE), kNoValue);
      EXPECT_EQ(AtEnd(type, bytes, kBE), kNoValue);
    }
    EXPECT_EQ(AtEnd(type, {}, kLE), kNoValue);  // the offset is the buffer's length
  }
  const uint8_t data[4] = {1, 2, 3, 4};
  EXPECT_EQ(InspectValue(T::kUint8, data, 4, -1, kLE), kNoValue);
  EXPECT_EQ(InspectValue(T::kUint8, data, 4, 4, kLE), kNoValue);
  // The offset must be compared in 64 bits: 1 << 40 cut down to 32 bits is 0, which would wrongly
  // yield the first byte.
  EXPECT_EQ(InspectValue(T::kUint8, data, 4, int64_t{1} << 40, kLE), kNoValue);
  EXPECT_EQ(InspectValue(T::kUint8, nullptr, 0, 0, kLE), kNoValue);
}

TEST(InspectorDecode, CharactersOutsideTheAnsiCodePageAreNamed) {
  // The callback rejects every byte, yet 'z' below still shows as a character, so its answer does
  // not matter for plain ASCII. Without a callback, as in the decoding table, 0xE9 is shown as it
  // is.
  const AnsiCharTest onlyAscii = [](uint8_t) { return false; };
  EXPECT_EQ(AtEnd(T::kCharacter, {0xE9}, kLE, onlyAscii), "no character (0xE9)");
  EXPECT_EQ(AtEnd(T::kCharacter, {'z'}, kLE, onlyAscii), "'z'");
}

TEST(InspectorDecode, Utf8CodePointsAndInvalidSequences) {
  // A code point is built from the payload bits: 0xC3 0xA9 gives 3 << 6 | 0x29 = 0xE9. The refused
  // rows sit just past a limit: F4 90 80 80 would be U+110000, and F0 8F BF BF would be U+FFFF,
  // which fits in three bytes. The dash is kept for sequences that further bytes could still
  // complete, while a byte already known to be wrong gives a reason.
  const std::pair<std::vector<uint8_t>, const char*> cases[] = {
      {{'A'}, "U+0041"},
      {{0xC3, 0xA9}, "U+00E9 (2 bytes)"},
      {{0xE2, 0x82, 0xAC}, "U+20AC (3 bytes)"},
      {{0xF0, 0x9F, 0x98, 0x80}, "U+1F600 (4 bytes)"},
      {{0xF4, 0x8F, 0xBF, 0xBF}, "U+10FFFF (4 bytes)"},
      {{0xF4, 0x90, 0x80, 0x80}, "invalid (above U+10FFFF)"},
      {{0xED, 0xA0, 0x80}, "invalid (surrogate U+D800)"},
      {{0xC0, 0x80}, "invalid (overlong sequence)"},
      {{0xE0, 0x80, 0x80}, "invalid (overlong sequence)"},
      {{0xF0, 0x8F, 0xBF, 0xBF}, "invalid (overlong sequence)"},
      {{0x80}, "invalid (continuation byte 0x80)"},
      {{0xFF}, "invalid (byte 0xFF)"},
      {{0xC3, 0x41}, "invalid (sequence cut short)"},
      {{0xE2, 0x41}, "invalid (sequence cut short)"},  // known bad before the end is reached
      {{0xE2, 0x82}, "-"},                              // well-formed so far, cut by the end
      {{0xC3}, "-"},
  };
  for (const auto& [bytes, expected] : cases) {
    SCOPED_TRACE(expected);
    EXPECT_EQ(AtEnd(T::kUtf8, bytes, kLE), expected);
    // UTF-8 is a sequence of single bytes, so the selected byte order must not change the result.
    EXPECT_EQ(AtEnd(T::kUtf8, bytes, kBE), expected);
  }
  // A short sequence needs only its own bytes, also when it ends the buffer.
  EXPECT_EQ(AtEnd(T::kUtf8, {'x'}, kLE), "U+0078");
}

// ---- Dates ------------------------------------------------------------------------------

std::vector<uint8_t> Bytes32(uint32_t v) {
  // Shifting puts the lowest byte first whatever the byte order of the machine running the test,
  // which copying the integer's memory would not.
  return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}
std::vector<uint8_t> Bytes64(uint64_t v) {
  std::vector<uint8_t> b;
  for (int i = 0; i < 8; ++i) b.push_back(uint8_t(v >> (8 * i)));
  return b;
}
// The parameter is a copy, so the caller's bytes keep their order and can be used again for the
// little-endian check.
std::vector<uint8_t> Reversed(std::vector<uint8_t> b) { return {b.rbegin(), b.rend()}; }

// Checks one value in both byte orders: little-endian bytes read little-endian, and the same
// bytes reversed read big-endian.
void ExpectBothOrders(T type, const std::vector<uint8_t>& little, const char* expected) {
  SCOPED_TRACE(expected);
  EXPECT_EQ(AtEnd(type, little, kLE), expected);
  // Reversing the bytes keeps the value the same, so one expected text serves both readings.
  // DecodeCase instead keeps the bytes and expects two texts.
  EXPECT_EQ(AtEnd(type, Reversed(little), kBE), expected);
}

// Fields are checked one at a time and the first bad one is named: the zero stamp has both month 0
// and day 0 but reports the month. For example, 0x025D is 1 << 9 | 2 << 5 | 29, or 29 February
// 1981. Seconds are stored halved, so the last valid time ends in 58, and a stored 30 means second
// 60.
TEST(InspectorDates, DosDateAndTime) {
  // High half: the date, (year - 1980) << 9 | month << 5 | day.
  // Low half: the time, hours << 11 | minutes << 5 | seconds / 2.
  const std::pair<uint32_t, const char*> cases[] = {
      {0x00210000, "1980-01-01 00:00:00"},  // the first day
      {0xFF9FBF7D, "2107-12-31 23:59:58"},  // the last second
      {0x005DA000, "1980-02-29 20:00:00"},  // 1980 is a leap year
      {0x025D0000, "invalid (day 29)"},     // 1981 is not
      {0x00000000, "invalid (month 0)"},    // a zero stamp, as unused entries hold it
      {0x01A10000, "invalid (month 13)"},
      {0x00200000, "invalid (day 0)"},
      {0x0021C000, "invalid (hour 24)"},
      {0x00210780, "invalid (minute 60)"},
      {0x0021001E, "invalid (second 60)"},
  };
  for (const auto& [value, expected] : cases)
    ExpectBothOrders(T::kDosDateTime, Bytes32(value), expected);
}

// Negative times need division that rounds down: -1 second belongs to day -1 at second 86399,
// whereas C++ division would give day 0. The 32-bit row is signed, so it spans 1901 to 2038.
TEST(InspectorDates, UnixTimesIncludingNegativeOnesAndTheEdgesOfFourDigitYears) {
  const std::pair<int32_t, const char*> cases32[] = {
      {0, "1970-01-01 00:00:00 UTC"},
      {-1, "1969-12-31 23:59:59 UTC (before 1970)"},
      {INT32_MIN, "1901-12-13 20:45:52 UTC (before 1970)"},
      {INT32_MAX, "2038-01-19 03:14:07 UTC"},
      {315532799, "1979-12-31 23:59:59 UTC"},
      {951782400, "2000-02-29 00:00:00 UTC"},
  };
  // The conversion to unsigned keeps the two's complement bits, so -1 becomes FF FF FF FF.
  for (const auto& [value, expected] : cases32)
    ExpectBothOrders(T::kUnixTime32, Bytes32(uint32_t(value)), expected);

  // Each limit is tested on both sides: 253402300799 is the last second of year 9999 and is shown,
  // one more is refused. The INT64 extremes must also end in a refusal, without overflow on the
  // way.
  const std::pair<int64_t, const char*> cases64[] = {
      {int64_t{1} << 32, "2106-02-07 06:28:16 UTC"},
      {4354819200, "2108-01-01 00:00:00 UTC"},
      {253402300799, "9999-12-31 23:59:59 UTC"},
      {253402300800, "out of range (after year 9999)"},
      {-62135596800, "0001-01-01 00:00:00 UTC (before 1970)"},
      {-62135596801, "out of range (before year 1)"},
      {INT64_MIN, "out of range (before year 1)"},
      {INT64_MAX, "out of range (after year 9999)"},
  };
  for (const auto& [value, expected] : cases64)
    ExpectBothOrders(T::kUnixTime64, Bytes64(uint64_t(value)), expected);
}

// The value is an unsigned count of 100-nanosecond ticks since 1601, so all bits set is far in the
// future, not -1. 1970 lies 134774 days later, and 134774 * 864000000000 = 116444736000000000. The
// seven-digit fraction appears only when it is not zero.
TEST(InspectorDates, FileTimes) {
  const std::pair<uint64_t, const char*> cases[] = {
      {0, "1601-01-01 00:00:00 UTC"},
      {116444736000000000, "1970-01-01 00:00:00 UTC"},
      {116444736000000001, "1970-01-01 00:00:00.0000001 UTC"},
      {0x01D5DD4C0A1B2C3D, "2020-02-07 00:17:53.4103613 UTC"},
      {2650467743999000000, "9999-12-31 23:59:59.9000000 UTC"},
      {2650467744000000000, "out of range (after year 9999)"},
      {~uint64_t{0}, "out of range (after year 9999)"},
  };
  for (const auto& [value, expected] : cases)
    ExpectBothOrders(T::kFileTime, Bytes64(value), expected);
}

// Every day from 0001-01-01 to 9999-12-31, against a plain day-by-day walk of the calendar.
TEST(InspectorDates, CalendarWalksEveryDayOfFourDigitYears) {
  const auto daysIn = [](int64_t y, unsigned m) -> unsigned {
    static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The Gregorian rule, applied to all years back to year 1: 1900 is not a leap year, 2000 is.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
  };
  EXPECT_EQ(DaysFromCivil(1970, 1, 1), 0);
  EXPECT_EQ(DaysFromCivil(1601, 1, 1), -134774);
  // The walk advances by one day per step and uses neither conversion under test, so an error
  // shared by both functions still shows up.
  CivilDate walk{1, 1, 1};
  const int64_t first = DaysFromCivil(1, 1, 1), last = DaysFromCivil(9999, 12, 31);
  // This matches the lower limit for Unix times: -719162 * 86400 = -62135596800. It is an
  // assertion because a wrong start would put the whole walk out of step.
  ASSERT_EQ(first, -719162);
  for (int64_t z = first; z <= last; ++z) {
    const CivilDate d = CivilFromDays(z);
    // The fields are compared by hand because FAIL leaves the test at the first wrong day. One
    // calendar error would otherwise be reported for a large part of over three million days.
    if (d.year != walk.year || d.month != walk.month || d.day != walk.day) {
      FAIL() << "day " << z << ": " << d.year << "-" << d.month << "-" << d.day << ", expected "
             << walk.year << "-" << walk.month << "-" << walk.day;
    }
    if (++walk.day > daysIn(walk.year, walk.month)) {
      walk.day = 1;
      if (++walk.month > 12) {
        walk.month = 1;
        ++walk.year;
      }
    }
  }
  // Far outside: still consistent both ways (no overflow for any 64-bit Unix time).
  for (const int64_t z : {int64_t{-106751991167301}, int64_t{106751991167300}}) {
    // These are the days of INT64_MIN and INT64_MAX seconds, divided by 86400 and rounded down.
    // There is no calendar walk this far out, so the check is that the two conversions undo each
    // other.
    const CivilDate d = CivilFromDays(z);
    EXPECT_EQ(DaysFromCivil(d.year, d.month, d.day), z);
  }
}

#ifndef _WIN32
// The C library's own conversion as an oracle, on random times within four-digit years.
TEST(InspectorDates, UnixTimesAgreeWithGmtime) {
  std::mt19937_64 random(13);
  // The bounds are the first and last second the inspector shows as a date, so the expected text
  // never has to be an out-of-range message.
  std::uniform_int_distribution<int64_t> seconds(-62135596800, 253402300799);
  for (int i = 0; i < 20000; ++i) {
    const int64_t t = seconds(random);
    const time_t tt = static_cast<time_t>(t);
    std::tm tm{};
    ASSERT_NE(gmtime_r(&tt, &tm), nullptr);
    char expected[64];
    // The tm structure counts years from 1900 and months from 0, hence the additions. The suffix
    // must follow the same rule as the inspector: it appears for negative times and not for 0.
    std::snprintf(expected, sizeof expected, "%04d-%02d-%02d %02d:%02d:%02d UTC%s",
                  tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  t < 0 ? " (before 1970)" : "");
    ASSERT_EQ(AtEnd(T::kUnixTime64, Bytes64(uint64_t(t)), kLE), expected) << t;
  }
}
#endif

// ---- Parsing and encoding ------------------------------------------------------------------

struct EncodeCase {
  T type;
  const char* text;
  std::vector<uint8_t> little;  // empty: refused with error
  // Empty for accepted text. The loop reads it only when little is empty, which can stand for a
  // refusal because every accepted value has at least one byte.
  const char* error;
};

TEST(InspectorEncode, IntegersAndFloatsInBothByteOrders) {
  // Hexadecimal gives a number, not a bit pattern: 0xFF is 255 and does not fit int8, while
  // -0x8000 fits int16. Outer spaces are ignored, and the messages quote the number as typed. A
  // nonzero float that would round to zero is refused, so 1e-50 fails for float32, while 1e-45
  // becomes the smallest subnormal.
  const EncodeCase cases[] = {
      {T::kInt8, "-128", {0x80}, ""},
      {T::kInt8, "127", {0x7F}, ""},
      {T::kInt8, "128", {}, "128 is out of the range of int8 (-128 to 127)."},
      {T::kInt8, "-129", {}, "-129 is out of the range of int8 (-128 to 127)."},
      {T::kInt8, "0xFF", {}, "0xFF is out of the range of int8 (-128 to 127)."},
      {T::kUint8, "255", {0xFF}, ""},
      {T::kUint8, "-0", {0x00}, ""},
      {T::kUint8, "256", {}, "256 is out of the range of uint8 (0 to 255)."},
      {T::kUint8, "-1", {}, "-1 is out of the range of uint8 (0 to 255)."},
      {T::kInt16, "0x1234", {0x34, 0x12}, ""},
      {T::kInt16, "-0x8000", {0x00, 0x80}, ""},
      {T::kUint16, "+65535", {0xFF, 0xFF}, ""},
      {T::kInt32, "-2", {0xFE, 0xFF, 0xFF, 0xFF}, ""},
      {T::kInt32, "  1000  ", {0xE8, 0x03, 0x00, 0x00}, ""},
      {T::kInt32, "2147483648", {},
       "2147483648 is out of the range of int32 (-2147483648 to 2147483647)."},
      {T::kUint32, "0xffffffff", {0xFF, 0xFF, 0xFF, 0xFF}, ""},
      {T::kUint32, "0x100000000", {},
       "0x100000000 is out of the range of uint32 (0 to 4294967295)."},
      {T::kInt64, "-9223372036854775808", {0, 0, 0, 0, 0, 0, 0, 0x80}, ""},
      {T::kInt64, "9223372036854775808", {},
       "9223372036854775808 is out of the range of int64 "
       "(-9223372036854775808 to 9223372036854775807)."},
      {T::kUint64, "18446744073709551615", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, ""},
      {T::kUint64, "18446744073709551616", {},
       "18446744073709551616 is out of the range of uint64 (0 to 18446744073709551615)."},
      {T::kUint64, "0x10000000000000000", {},
       "0x10000000000000000 is out of the range of uint64 (0 to 18446744073709551615)."},
      {T::kFloat32, "1", {0x00, 0x00, 0x80, 0x3F}, ""},
      {T::kFloat32, "+1.5", {0x00, 0x00, 0xC0, 0x3F}, ""},
      {T::kFloat32, "-inf", {0x00, 0x00, 0x80, 0xFF}, ""},
      {T::kFloat32, "Infinity", {0x00, 0x00, 0x80, 0x7F}, ""},
      {T::kFloat32, "3.4028235e38", {0xFF, 0xFF, 0x7F, 0x7F}, ""},
      {T::kFloat32, "1e-45", {0x01, 0x00, 0x00, 0x00}, ""},
      {T::kFloat32, "1e39", {}, "1e39 is out of the range of float32."},
      {T::kFloat32, "1e-50", {}, "1e-50 is out of the range of float32."},
      {T::kFloat64, "0.1", {0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}, ""},
      {T::kFloat64, "-0", {0, 0, 0, 0, 0, 0, 0, 0x80}, ""},
      {T::kFloat64, "5e-324", {1, 0, 0, 0, 0, 0, 0, 0}, ""},
      {T::kFloat64, "1e309", {}, "1e309 is out of the range of float64."},
      {T::kFloat64, "-1e-400", {}, "-1e-400 is out of the range of float64."},
  };
  for (const EncodeCase& c : cases) {
    SCOPED_TRACE(std::string(InspectorTypeName(c.type)) + " \"" + c.text + "\"");
    const EncodedValue le = EncodeInspectorValue(c.type, c.text, kLE);
    const EncodedValue be = EncodeInspectorValue(c.type, c.text, kBE);
    if (c.little.empty()) {
      EXPECT_FALSE(le.ok);
      EXPECT_EQ(le.error, c.error);
      EXPECT_FALSE(be.ok);
      continue;
    }
    // Both results must be accepted before their bytes are compared. Stopping here also puts the
    // encoder's own message in the failure output.
    ASSERT_TRUE(le.ok) << le.error;
    ASSERT_TRUE(be.ok) << be.error;
    EXPECT_EQ(std::vector<uint8_t>(le.bytes, le.bytes + le.size), c.little);
    EXPECT_EQ(std::vector<uint8_t>(be.bytes, be.bytes + be.size), Reversed(c.little));
  }
}

TEST(InspectorEncode, NotANumberAndEmptyTextAreRefusedWithAMessage) {
  // The same malformed texts must fail for integers and floats alike. A single sign is allowed,
  // directly before the number and before any 0x prefix, so "0x-1", "- 1" and "+-1" are refused.
  for (const T type : {T::kInt32, T::kUint8, T::kFloat32, T::kFloat64}) {
    for (const char* text : {"12a", "0x", "-", "+", "1 2", "--1", "+-1", "- 1", "0x-1", "1.5x",
                             "abc", "0x1G", "\xE9"}) {
      SCOPED_TRACE(std::string(InspectorTypeName(type)) + " \"" + text + "\"");
      const EncodedValue e = EncodeInspectorValue(type, text, kLE);
      EXPECT_FALSE(e.ok);
      EXPECT_EQ(e.error, "\"" + std::string(text) + "\" is not a number.");
    }
    // Spaces alone count as no input, so the user is asked for a value and is not told that the
    // text is not a number.
    const EncodedValue empty = EncodeInspectorValue(type, "  ", kLE);
    EXPECT_FALSE(empty.ok);
    EXPECT_EQ(empty.error, std::string("Type a value for ") + InspectorTypeName(type) + ".");
  }
  // Hexadecimal is for integers; a float takes decimal text only.
  EXPECT_EQ(EncodeInspectorValue(T::kFloat32, "0x10", kLE).error, "\"0x10\" is not a number.");
  EXPECT_EQ(EncodeInspectorValue(T::kInt32, "1e3", kLE).error, "\"1e3\" is not a number.");
  // NaN compares unequal even to itself, so the encoded bytes are copied into a float and tested
  // with isnan. The copy takes little-endian bytes as they are, which presumes a little-endian
  // host.
  EXPECT_TRUE(std::isnan([] {
    const EncodedValue e = EncodeInspectorValue(T::kFloat32, "nan", kLE);
    float f;
    std::memcpy(&f, e.bytes, 4);
    return f;
  }()));
  // The type is refused, not the text: "0" would be a valid number for the integer rows.
  const EncodedValue readOnly = EncodeInspectorValue(T::kFileTime, "0", kLE);
  EXPECT_FALSE(readOnly.ok);
  EXPECT_EQ(readOnly.error, "The FILETIME row cannot be edited.");
}

// What a row shows, typed back in, gives the same bytes: editing a value without changing it
// writes nothing new, in either byte order.
TEST(InspectorEncode, ShownValuesEncodeBackToTheirBytes) {
  std::mt19937_64 random(7);
  // Eight bytes hold the widest editable type, and narrower types use the first ones. The fixed
  // samples reach the edges: zero, all bits set, the sign bit alone for 32-bit and 64-bit values,
  // the largest finite float32 and the smallest subnormals.
  std::vector<std::vector<uint8_t>> samples = {
      std::vector<uint8_t>(8, 0x00), std::vector<uint8_t>(8, 0xFF),
      {0, 0, 0, 0, 0, 0, 0, 0x80}, {0, 0, 0, 0x80, 0, 0, 0, 0}, {0x80, 0, 0, 0, 0, 0, 0, 0},
      {0xFF, 0xFF, 0x7F, 0x7F, 0xFF, 0xFF, 0xEF, 0x7F}, {1, 0, 0, 0, 0, 0, 0, 0}};
  for (int i = 0; i < 2000; ++i) {
    std::vector<uint8_t> b(8);
    // Only the low byte of each draw is kept. The generator's sequence is set by the standard and
    // no distribution is involved, so the samples are the same with every library.
    for (uint8_t& x : b) x = static_cast<uint8_t>(random());
    samples.push_back(b);
  }
  for (const auto& bytes : samples) {
    for (const ByteOrder order : {kLE, kBE}) {
      for (int i = 0; i < kInspectorTypeCount; ++i) {
        const T type = static_cast<T>(i);
        if (!IsEditableType(type)) continue;
        const std::string shown = InspectValue(type, bytes.data(), bytes.size(), 0, order);
        // The text must carry enough digits to identify a float exactly, and the parser must
        // accept special forms such as "-inf" and "-0".
        const EncodedValue e = EncodeInspectorValue(type, shown, order);
        ASSERT_TRUE(e.ok) << InspectorTypeName(type) << " " << shown << ": " << e.error;
        ASSERT_EQ(e.size, InspectorTypeSize(type));
        // The text does not show a NaN's payload, so 0x7FC00000 and 0x7F800001 cannot be told
        // apart once shown. Acceptance and size have been checked by this point; only the byte
        // comparison is skipped.
        if (shown.find("NaN") != std::string::npos) continue;  // any NaN will do
        ASSERT_EQ(std::memcmp(e.bytes, bytes.data(), e.size), 0)
            << InspectorTypeName(type) << " " << shown;
      }
    }
  }
}

// The arguments are type, buffer length and offset. Four bytes at offset 0 of 4 just fit, at
// offset 1 they do not. With INT64_MAX, adding the size to the offset would overflow, so the test
// has to hold without that sum.
TEST(InspectorEncode, FitsOnlyInsideTheBuffer) {
  EXPECT_TRUE(FitsAt(T::kInt32, 4, 0));
  EXPECT_FALSE(FitsAt(T::kInt32, 4, 1));
  EXPECT_TRUE(FitsAt(T::kUint8, 4, 3));
  EXPECT_FALSE(FitsAt(T::kUint8, 4, 4));
  EXPECT_FALSE(FitsAt(T::kUint8, 4, -1));
  EXPECT_FALSE(FitsAt(T::kFloat64, 0, 0));
  EXPECT_FALSE(FitsAt(T::kUint8, 4, INT64_MAX));
}

// ---- Copy all ----------------------------------------------------------------------------

TEST(InspectorCopy, EveryRowAsANameValueLineInTheOrderShown) {
  // "A\xC3\xA9" then five more bytes, read from offset 0 of a buffer of 8 bytes.
  const uint8_t data[8] = {'A', 0xC3, 0xA9, 0x00, 0x00, 0x00, 0x80, 0x3F};
  // Each row decodes the same start on its own: the first two bytes are 0xC341, 49985 unsigned and
  // 49985 - 65536 = -15551 signed. The DOS row takes its time from that half, and 0xC341 >> 11 is
  // hour 24. Every line ends in CR LF, the last included.
  const std::string text = InspectorCopyText(InspectBytes(data, 8, 0, kLE));
  EXPECT_EQ(text,
            "binary: 01000001\r\n"
            "int8: 65\r\n"
            "uint8: 65\r\n"
            "int16: -15551\r\n"
            "uint16: 49985\r\n"
            "int32: 11125569\r\n"
            "uint32: 11125569\r\n"
            "int64: 4575657221419549505\r\n"
            "uint64: 4575657221419549505\r\n"
            "float32: 1.5590243e-38\r\n"
            "float64: 0.007812500019299786\r\n"
            "character: 'A'\r\n"
            "UTF-8: U+0041\r\n"
            "DOS date and time: invalid (hour 24)\r\n"
            "Unix time (32 bit): 1970-05-09 18:26:09 UTC\r\n"
            "Unix time (64 bit): out of range (after year 9999)\r\n"
            "FILETIME: out of range (after year 9999)\r\n");
  // From the last byte on, only the one-byte rows have a value.
  const std::vector<InspectorRow> last = InspectBytes(data, 8, 7, kBE);
  // A row without a value is still returned with the dash, so the number of rows does not depend
  // on how many bytes are left.
  ASSERT_EQ(last.size(), size_t(kInspectorTypeCount));
  for (const InspectorRow& row : last) {
    const bool oneByte = InspectorTypeSize(row.type) == 1;
    // UTF-8 is listed apart because its size is not 1, although it can need just one byte: the
    // last byte, 0x3F, is a complete character and so has a value.
    EXPECT_EQ(row.value == kNoValue, !oneByte && row.type != T::kUtf8)
        << InspectorTypeName(row.type);
  }
}

}  // namespace
}  // namespace orvel

// ---- Writing a value over a typed edit -----------------------------------------------------

namespace orvel::test {
namespace {

// A value written over the caret cell while a digit of it was typed: the written bytes stay,
// also when the typed edit is cancelled afterwards (character 27).
TEST(InspectorWrite, EndTypedEditKeepsAWrittenValueFromTheCancel) {
  // Both paths are run, with the typed edit ended before the write and with it still pending,
  // because the written value must survive the cancel in either case.
  for (const bool endFirst : {false, true}) {
    SCOPED_TRACE(endFirst ? "edit ended" : "edit left pending");
    GridFixture f(16);
    f.grid.OnChar('1');  // the first digit of cell 0: 0x1F, edit pending
    ASSERT_EQ(f.s().editPending, 1);
    if (endFirst) f.grid.EndTypedEdit();
    const uint8_t value[4] = {0xFE, 0xFF, 0xFF, 0xFF};
    ASSERT_TRUE(f.grid.ReplaceBytes(0, value, 4));
    EXPECT_EQ(f.s().modified, 1);
    // Restoring the byte from before the typing would put 0xFF back in cell 0, so finding 0xFE
    // afterwards shows that the cancel did not touch the write.
    f.grid.OnChar(27);
    // A written value is a change of its own: the cancel of the typed edit leaves it, with
    // or without the end (undo takes the write back).
    EXPECT_EQ(f.At(0), 0xFE);
  }
  // A new fixture starts with no changes, so the modified check at the end reflects the refused
  // writes alone.
  GridFixture f(16);
  const uint8_t value[4] = {1, 2, 3, 4};
  // Offset 13 plus 4 bytes is 17, one more than the buffer holds. The write is refused as a whole:
  // the three bytes that would fit are not written either, and cell 13 keeps 0xFF.
  EXPECT_FALSE(f.grid.ReplaceBytes(13, value, 4));  // past the end: nothing written
  EXPECT_FALSE(f.grid.ReplaceBytes(-1, value, 4));
  EXPECT_EQ(f.At(13), 0xFF);
  EXPECT_EQ(f.s().modified, 0);
}

}  // namespace
}  // namespace orvel::test
