// The data inspector's value parser and its decoding. The first byte picks a row type and a
// byte order; the rest is both the text typed into that row and the bytes the rows decode.
// Invariants: a parsed value has its type's size and reads back as the same value; every
// row of every offset shows a text without reading past the end; what a numeric row shows
// parses back to the bytes it came from.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "core/analysis/inspector.h"
#include "fuzz_check.h"

using namespace orvel;

namespace {

bool IsNaNText(const std::string& text) { return text.find("NaN") != std::string::npos; }

// The bytes encoded from the value a row shows for them equal the bytes themselves.
void CheckRoundTrip(InspectorType type, const uint8_t* bytes, size_t length, int64_t offset,
                    ByteOrder order) {
  const std::string shown = InspectValue(type, bytes, length, offset, order);
  FUZZ_CHECK(!shown.empty());
  if (!IsEditableType(type) || shown == kNoValue) return;
  const EncodedValue e = EncodeInspectorValue(type, shown, order);
  FUZZ_CHECK(e.ok);
  FUZZ_CHECK(e.size == InspectorTypeSize(type));
  if (!IsNaNText(shown)) FUZZ_CHECK(std::memcmp(e.bytes, bytes + offset, e.size) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto type = static_cast<InspectorType>(data[0] % kInspectorTypeCount);
  const ByteOrder order =
      (data[0] / kInspectorTypeCount) % 2 ? ByteOrder::kBig : ByteOrder::kLittle;
  // A copy of exactly the rest, so that a read past its end is a reported overflow.
  const size_t length = size - 1;
  std::unique_ptr<uint8_t[]> rest(new uint8_t[length ? length : 1]);
  if (length) std::memcpy(rest.get(), data + 1, length);

  // The rest as typed text.
  const std::string_view text(reinterpret_cast<const char*>(rest.get()), length);
  const EncodedValue e = EncodeInspectorValue(type, text, order);
  if (e.ok) {
    FUZZ_CHECK(IsEditableType(type));
    FUZZ_CHECK(e.size == InspectorTypeSize(type));
    FUZZ_CHECK(e.error.empty());
    // The encoded bytes read back as a value that encodes to the same bytes.
    CheckRoundTrip(type, e.bytes, e.size, 0, order);
  } else {
    FUZZ_CHECK(!e.error.empty());
  }

  // The rest as bytes: every row at the first offsets and at the last ones.
  for (size_t offset = 0; offset <= length; ++offset) {
    if (offset == 16 && length > 32) offset = length - 16;
    for (int i = 0; i < kInspectorTypeCount; ++i)
      CheckRoundTrip(static_cast<InspectorType>(i), rest.get(), length,
                     static_cast<int64_t>(offset), order);
  }
  const std::string copy = InspectorCopyText(InspectBytes(rest.get(), length, 0, order));
  FUZZ_CHECK(!copy.empty() && copy.back() == '\n');
  return 0;
}
