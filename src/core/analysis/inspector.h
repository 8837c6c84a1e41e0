// Data inspector: what the bytes from an offset mean as numbers, characters and dates, the
// parser and encoder that turn a typed value back into bytes, and the "Copy all" text.
// Dates are computed here with plain calendar arithmetic, not with platform time functions,
// so every value is the same on every platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvel {

// The rows of the inspector, in the order they are shown.
enum class InspectorType : uint8_t {
  kBinary,
  kInt8,
  kUint8,
  kInt16,
  kUint16,
  kInt32,
  kUint32,
  kInt64,
  kUint64,
  kFloat32,
  kFloat64,
  kCharacter,    // one byte of the ANSI code page
  kUtf8,         // one code point, 1 to 4 bytes
  kDosDateTime,  // 32 bits: date in the high half, time in the low half
  kUnixTime32,   // signed seconds since 1970-01-01 UTC
  kUnixTime64,
  kFileTime,  // unsigned 100-ns intervals since 1601-01-01 UTC
};
constexpr int kInspectorTypeCount = 17;

enum class ByteOrder : uint8_t { kLittle, kBig };

// The text shown for a row whose type needs more bytes than remain before the end.
constexpr char kNoValue[] = "-";

const char* InspectorTypeName(InspectorType type);
// Bytes the type reads. For UTF-8 that is its longest sequence; a shorter sequence needs only
// as many bytes as its first byte announces.
size_t InspectorTypeSize(InspectorType type);
// The integers and the floats can be edited; the other rows are read-only.
bool IsEditableType(InspectorType type);

// Whether a byte from 0x80 up is a character of the ANSI code page. The Win32 layer asks the
// platform; without a test, every such byte counts as a character.
using AnsiCharTest = bool (*)(uint8_t byte);

// The value text of one type for the bytes at data[offset...] of a buffer of length bytes.
// kNoValue when fewer bytes remain than the type needs; no byte past length is read.
std::string InspectValue(InspectorType type, const uint8_t* data, size_t length, int64_t offset,
                         ByteOrder order, AnsiCharTest isAnsiChar = nullptr);

struct InspectorRow {
  InspectorType type;
  std::string value;
};
// Every row, in the order of InspectorType.
std::vector<InspectorRow> InspectBytes(const uint8_t* data, size_t length, int64_t offset,
                                       ByteOrder order, AnsiCharTest isAnsiChar = nullptr);
// One "name: value" line per row, in the given order, each ended by CR LF.
std::string InspectorCopyText(const std::vector<InspectorRow>& rows);

// Whether a value of the type written at offset stays inside a buffer of length bytes.
bool FitsAt(InspectorType type, size_t length, int64_t offset);

// A typed value turned into the bytes of its type, or the message that says why it cannot be.
struct EncodedValue {
  bool ok = false;
  uint8_t bytes[8] = {};
  size_t size = 0;
  std::string error;
};
// Integers: decimal, or hexadecimal after 0x, with an optional sign; a value outside the type's
// range is refused. Floats: decimal or exponent notation, "inf", "infinity" and "nan" in any
// case, with an optional sign; a value too large or too small for the type is refused.
// Spaces around the value are ignored. Only editable types can be encoded.
EncodedValue EncodeInspectorValue(InspectorType type, std::string_view text, ByteOrder order);

// Days from 1970-01-01 to the given day of the proleptic Gregorian calendar, and back.
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day);
struct CivilDate {
  int64_t year;
  unsigned month;
  unsigned day;
};
CivilDate CivilFromDays(int64_t days);

}  // namespace orvel
