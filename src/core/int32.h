// Wide intermediate results (a row times the row height, a caret plus a page of cells) are
// computed in 64 bits and pinned back into the grid's 32-bit range of cells and pixels.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace orvel {

inline int32_t ClampToInt32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Pixel coordinates and scroll distances of rows far outside any window (a document's rows
// lie up to 2^63 pixels apart) are pinned at 2^24 pixels either way: still far outside every
// window, and far enough from the 32-bit limits that the platform, and a caret it moves along
// with a scroll, can add to them.
constexpr int64_t kFarPixels = int64_t{1} << 24;
inline int32_t ClampToPixels(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, -kFarPixels, kFarPixels));
}

}  // namespace orvel
