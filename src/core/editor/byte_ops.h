// The byte operations on a range of bytes, in place: the Fill dialog's four, the swaps, and
// the history's replay of them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvel {

// The code of a byte operation on a range.
enum BufferOp : int8_t {
  kFill = 0,
  kXor = 1,
  kOr = 2,
  kAnd = 3,
  kSwapBytes = 4,
  kSwapNibbles = 5,
};

// Applies op with value to the n bytes at p. False for a code outside the ones above, which
// changes nothing.
bool ApplyByteOp(uint8_t* p, size_t n, uint8_t value, BufferOp op);

}  // namespace orvel
