// A plain Grid::ReplaceBytes: writes the bytes, sets modified and repaints their rows. The
// version with an undo history replaces this file.
#include <cstring>

#include "core/grid.h"

namespace orvel {

bool Grid::ReplaceBytes(int64_t offset, const uint8_t* bytes, size_t n) {
  const int64_t length = s_.dataLength;
  if (offset < 0 || offset > length || n > uint64_t(length - offset)) return false;
  if (n == 0) return true;
  std::memcpy(s_.dataBuffer.get() + offset, bytes, n);
  s_.modified = 1;
  InvalidateCellRange(static_cast<int32_t>(offset), static_cast<int32_t>(offset + int64_t(n) - 1));
  return true;
}

}  // namespace orvel
