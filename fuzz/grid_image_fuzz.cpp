// The stored-image decoder and its repair on arbitrary values. A value of 596 bytes is
// decoded as it stands; shorter and longer ones are laid over the default image (the first
// bytes replaced, the rest cut), so both reach the decoder with every field varied.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/grid_image.h"
#include "fuzz_check.h"

using namespace orvel;

namespace {

uint32_t Stored32(const GridImage& image, size_t offset) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(image[offset + i]) << (8 * i);
  return v;
}

void CheckInvariants(const GridState& s) {
  FUZZ_CHECK(s.viewMode < kViewModeCount);
  for (int m = 0; m < kViewModeCount; ++m) {
    FUZZ_CHECK(s.columnsByMode[m] >= 1 && s.columnsByMode[m] <= kMaxColumns);
  }
  FUZZ_CHECK(s.columns == s.columnsByMode[s.viewMode]);
  const int32_t digits[kViewModeCount] = {2, 3, 8, 1};
  FUZZ_CHECK(std::equal(digits, digits + kViewModeCount, s.digitsPerCell));
  FUZZ_CHECK(s.asciiPaneEnabled == 0 || s.asciiPaneEnabled == 1);
  FUZZ_CHECK(s.asciiView == 0 || s.asciiView == 1);
  FUZZ_CHECK(std::memchr(s.fileName, '\0', kPathSize) != nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GridImage image = EncodeGridImage(GridState{});
  std::memcpy(image.data(), data, std::min(size, kGridImageSize));

  GridState state;
  state.dataLength = 0x1234;  // the live length must survive any stored value
  DecodeGridImage(image, state);
  CheckInvariants(state);
  FUZZ_CHECK(state.dataLength == 0x1234);
  FUZZ_CHECK(state.textNormal == Stored32(image, 56));         // colours are taken as stored
  FUZZ_CHECK(state.asciiBackSelected == Stored32(image, 84));
  FUZZ_CHECK(!RepairGridSettings(state));                      // nothing left to repair

  // The repaired record stores and loads again unchanged.
  const GridImage stored = EncodeGridImage(state);
  GridState again;
  again.dataLength = 0x1234;
  DecodeGridImage(stored, again);
  FUZZ_CHECK(EncodeGridImage(again) == stored);
  return 0;
}
