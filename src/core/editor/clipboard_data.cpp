// The grid's clipboard data apart from the platform's clipboard calls.
#include "core/editor/clipboard_data.h"

#include <algorithm>
#include <cstring>

#include "core/store/piece_store.h"
#include "core/hex_digits.h"

namespace orvel {

namespace {

constexpr size_t kSpareSize = 4;  // never written, never read

bool IsPairSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

size_t PrivateBlockSize(size_t n) { return n + kPrivateBlockCountSize + kSpareSize; }

namespace {

void WriteCount(size_t n, uint8_t* block) {
  const uint32_t count = static_cast<uint32_t>(n);
  for (size_t i = 0; i < kPrivateBlockCountSize; ++i)
    block[i] = static_cast<uint8_t>(count >> (8 * i));
}

}  // namespace

void WritePrivateBlock(const uint8_t* bytes, size_t n, uint8_t* block) {
  WriteCount(n, block);
  // An empty source may come with a null pointer, which memcpy must not be given even for zero
  // bytes.
  if (n > 0) std::memcpy(block + kPrivateBlockCountSize, bytes, n);
}

bool WritePrivateBlock(const ByteStore& store, int64_t offset, size_t n, uint8_t* block) {
  WriteCount(n, block);
  // The count is already written, so a false return leaves a block whose count promises bytes that
  // were not read.
  return store.Read(offset, block + kPrivateBlockCountSize, n);
}

size_t PrivateBlockPasteCount(const uint8_t* block, size_t blockSize, size_t room) {
  if (blockSize < kPrivateBlockCountSize) return 0;
  uint32_t raw = 0;
  for (size_t i = 0; i < kPrivateBlockCountSize; ++i)
    raw |= static_cast<uint32_t>(block[i]) << (8 * i);
  // Taken as signed, so the bytes FF FF FF FF mean -1 and give 0.
  const int32_t count = static_cast<int32_t>(raw);
  if (count <= 0) return 0;
  // The size check above keeps the subtraction from wrapping. A count of 100 in an 11-byte block
  // with room for 50 gives 7.
  return std::min({static_cast<size_t>(count), room, blockSize - kPrivateBlockCountSize});
}

bool HexTextToBytes(const char* text, size_t length, size_t room, std::vector<uint8_t>& out) {
  out.clear();
  // Each byte takes at least two characters, so push_back never has to reallocate.
  out.reserve(std::min(length / 2, room));
  size_t i = 0;
  while (i < length) {
    if (IsPairSeparator(text[i])) {
      ++i;
      continue;
    }
    const int high = StrictHexDigit(text[i]);
    if (high < 0) break;
    if (i + 1 == length) return true;  // a trailing single digit is ignored
    const int low = StrictHexDigit(text[i + 1]);
    // In "41 4 2" the space after the 4 ends the scan here.
    if (low < 0) break;
    if (out.size() < room) out.push_back(static_cast<uint8_t>(high << 4 | low));
    i += 2;
  }
  // Both breaks leave i below length, which tells bad text from text read to its end.
  if (i == length) return true;
  out.clear();
  return false;
}

}  // namespace orvel
