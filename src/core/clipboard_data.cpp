// The grid's clipboard data apart from the platform's clipboard calls.
#include "core/clipboard_data.h"

#include <algorithm>
#include <cstring>

#include "core/hex_digits.h"

namespace orvel {

namespace {

constexpr size_t kSpareSize = 4;  // never written, never read

}  // namespace

size_t PrivateBlockSize(size_t n) { return n + kPrivateBlockCountSize + kSpareSize; }

void WritePrivateBlock(const uint8_t* bytes, size_t n, uint8_t* block) {
  const uint32_t count = static_cast<uint32_t>(n);
  for (size_t i = 0; i < kPrivateBlockCountSize; ++i)
    block[i] = static_cast<uint8_t>(count >> (8 * i));
  if (n > 0) std::memcpy(block + kPrivateBlockCountSize, bytes, n);
}

size_t PrivateBlockPasteCount(const uint8_t* block, size_t blockSize, size_t room) {
  if (blockSize < kPrivateBlockCountSize) return 0;
  uint32_t raw = 0;
  for (size_t i = 0; i < kPrivateBlockCountSize; ++i)
    raw |= static_cast<uint32_t>(block[i]) << (8 * i);
  // A raw count of 0x80000000 or more turns negative here and yields 0 below.
  const int32_t count = static_cast<int32_t>(raw);
  if (count <= 0) return 0;
  // A count of 10 in a 12-byte block with room 100 gives 8, so the paste stays inside the block.
  return std::min({static_cast<size_t>(count), room, blockSize - kPrivateBlockCountSize});
}

std::vector<uint8_t> HexTextToBytes(const char* text, size_t length) {
  std::vector<uint8_t> bytes;
  bytes.reserve(length / 2);
  for (size_t i = 0; i + 1 < length; i += 2) {
    bytes.push_back(UnmaskedHexPair(text[i], text[i + 1]));
  }
  return bytes;
}

}  // namespace orvel
