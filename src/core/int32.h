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

}  // namespace orvel
