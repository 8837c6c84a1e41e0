// A plain Grid::ReplaceBytes: writes the bytes, sets modified and repaints their rows. It
// stands in until the undo history provides the version that records the change.
#include <cstring>

#include "core/grid.h"

namespace orvel {

bool Grid::ReplaceBytes(int64_t offset, const uint8_t* bytes, size_t n) {
  if (offset < 0 || offset > s_.dataLength || n > size_t(s_.dataLength - offset)) return false;
  if (n == 0) return true;
  std::memcpy(s_.dataBuffer.get() + offset, bytes, n);
  s_.modified = 1;
  InvalidateCellRange(static_cast<int32_t>(offset), static_cast<int32_t>(offset + int64_t(n) - 1));
  return true;
}

}  // namespace orvel
