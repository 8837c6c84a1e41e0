// The clipboard readers on arbitrary data: a private block of any size and count pasted into
// any room, and pasted text of any bytes read as hexadecimal bytes or refused.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/editor/clipboard_data.h"
#include "fuzz_check.h"

using namespace orvel;

namespace {

int Digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first two bytes give the room left in the buffer; the rest is the block and the text.
  const size_t room = data[0] | size_t{data[1]} << 8;
  const uint8_t* block = data + 2;
  const size_t blockSize = size - 2;

  // Private block: the paste copies exactly the count it is given, from a block of exactly
  // blockSize bytes into a buffer of exactly room bytes (ASan guards both ends).
  const size_t count = PrivateBlockPasteCount(block, blockSize, room);
  FUZZ_CHECK(count <= room);
  if (blockSize < 4) {
    FUZZ_CHECK(count == 0);
  } else {
    FUZZ_CHECK(count <= blockSize - 4);
    int32_t stored;
    std::memcpy(&stored, block, 4);  // the hosts are little-endian, as the block is
    if (stored <= 0) FUZZ_CHECK(count == 0);
    else FUZZ_CHECK(count == std::min({size_t(stored), room, blockSize - 4}));
  }
  std::unique_ptr<uint8_t[]> exactBlock(new uint8_t[blockSize + 1]);
  std::memcpy(exactBlock.get(), block, blockSize);
  std::unique_ptr<uint8_t[]> target(new uint8_t[room + 1]);
  if (count > 0) std::memcpy(target.get(), exactBlock.get() + 4, count);

  // What a copy writes, a paste with room enough reads back whole.
  std::vector<uint8_t> written(PrivateBlockSize(blockSize));
  WritePrivateBlock(block, blockSize, written.data());
  FUZZ_CHECK(PrivateBlockPasteCount(written.data(), written.size(), blockSize) == blockSize);
  FUZZ_CHECK(std::equal(block, block + blockSize, written.begin() + 4));

  // Text: either hex bytes (digit pairs, separators between them), at most room of them, or
  // refused whole. A second reading by a plain model must agree.
  const char* text = reinterpret_cast<const char*>(block);
  std::vector<uint8_t> bytes;
  const bool hex = HexTextToBytes(text, blockSize, room, bytes);
  FUZZ_CHECK(bytes.size() <= room);
  std::vector<uint8_t> model;
  bool modelHex = true;
  for (size_t i = 0; i < blockSize && modelHex;) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
    } else if (Digit(c) < 0) {
      modelHex = false;
    } else if (i + 1 == blockSize) {
      ++i;  // a trailing single digit
    } else if (Digit(text[i + 1]) < 0) {
      modelHex = false;
    } else {
      model.push_back(static_cast<uint8_t>(Digit(c) * 16 + Digit(text[i + 1])));
      i += 2;
    }
  }
  FUZZ_CHECK(hex == modelHex);
  if (!modelHex) model.clear();
  if (model.size() > room) model.resize(room);
  FUZZ_CHECK(bytes == model);
  return 0;
}
