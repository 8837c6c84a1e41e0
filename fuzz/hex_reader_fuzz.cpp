// The Intel HEX reader on arbitrary text. libFuzzer hands over a heap block of exactly the
// input's length, so AddressSanitizer catches any read past the text.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/intel_hex.h"
#include "fuzz_check.h"

using namespace orvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);

  bool truncated = false;
  const uint32_t measured = MeasureHexImage(text, size, &truncated);
  FUZZ_CHECK(measured <= kMaxHexImage);

  std::vector<uint8_t> first;
  std::vector<uint8_t> second{1, 2, 3};
  const HexResult result = ReadHexImage(text, size, first);
  FUZZ_CHECK(ReadHexImage(text, size, second) == result);
  FUZZ_CHECK(first == second);
  if (result == HexResult::kOk) {
    FUZZ_CHECK(!truncated);
    FUZZ_CHECK(first.size() == measured);
  } else {
    FUZZ_CHECK(first.empty());
  }
  if (truncated) FUZZ_CHECK(result == HexResult::kBadFormat);
  return 0;
}
