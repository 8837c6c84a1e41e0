// The byte operations in place. The loops are kept simple (plain byte loops, or whole 64-bit
// words and a byte tail) so that the compiler turns them into vector code.
#include "core/editor/byte_ops.h"

#include <cstring>
#include <utility>

namespace orvel {
namespace {

// Runs op over the whole 64-bit words of the n bytes at p; returns how many bytes it covered.
template <typename WordOp>
size_t ForEachWord(uint8_t* p, size_t n, WordOp op) {
  const size_t words = n & ~size_t{7};
  for (size_t i = 0; i < words; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    w = op(w);
    std::memcpy(p + i, &w, 8);
  }
  return words;
}

}  // namespace

bool ApplyByteOp(uint8_t* p, size_t n, uint8_t value, BufferOp op) {
  switch (op) {
    case kFill:
      std::memset(p, value, n);
      return true;
    case kXor:
      for (size_t i = 0; i < n; ++i) p[i] ^= value;
      return true;
    case kOr:
      for (size_t i = 0; i < n; ++i) p[i] |= value;
      return true;
    case kAnd:
      for (size_t i = 0; i < n; ++i) p[i] &= value;
      return true;
    case kSwapBytes: {
      // Pairs counted from the range's first byte; an odd last byte stays. In a word the
      // pairs are its 16-bit lanes, whatever the address or byte order.
      size_t i = ForEachWord(p, n, [](uint64_t w) {
        return ((w & 0x00FF00FF00FF00FFull) << 8) | ((w >> 8) & 0x00FF00FF00FF00FFull);
      });
      for (; i + 1 < n; i += 2) std::swap(p[i], p[i + 1]);
      return true;
    }
    case kSwapNibbles: {
      size_t i = ForEachWord(p, n, [](uint64_t w) {
        return ((w & 0x0F0F0F0F0F0F0F0Full) << 4) | ((w >> 4) & 0x0F0F0F0F0F0F0F0Full);
      });
      for (; i < n; ++i) p[i] = static_cast<uint8_t>((p[i] >> 4) | (p[i] << 4));
      return true;
    }
    default:
      return false;
  }
}

}  // namespace orvel
