// The byte operations of BufferOp on a range of bytes, in place.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvel {

// Applies op (a BufferOp code) with value to the n bytes at p. False for an unknown op code,
// which changes nothing.
bool ApplyByteOp(uint8_t* p, size_t n, uint8_t value, int op);

}  // namespace orvel
