// The grid's clipboard data, apart from the platform's clipboard calls: the private
// "HexGridFormat" block (a 32-bit little-endian count, the bytes, 4 spare bytes) and the
// reading of pasted text as hexadecimal bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvel {

class ByteStore;

constexpr size_t kPrivateBlockCountSize = 4;  // the 32-bit count in front of the bytes

// The most bytes a copy publishes. Wine hands a clipboard block to its server in one write,
// which Linux cuts at 0x7FFFF000 bytes: a block of 2 GiB less 4 KiB made the program vanish
// ("wine client error: partial write"), while one of 2047 MiB was set and read back whole by
// another process. Windows takes larger blocks, but the block's count is a signed 32-bit
// number. A larger selection is refused with a message.
constexpr size_t kLargestCopy = size_t{2040} << 20;

// Size of the block for n bytes: n + 8.
size_t PrivateBlockSize(size_t n);
// Writes the count and the bytes into block (PrivateBlockSize(n) bytes); spare bytes untouched.
void WritePrivateBlock(const uint8_t* bytes, size_t n, uint8_t* block);
// The same with the n bytes at offset of a store; false when they cannot be read.
bool WritePrivateBlock(const ByteStore& store, int64_t offset, size_t n, uint8_t* block);
// How many data bytes a private block of blockSize bytes really holds for a paste into room
// bytes: min(count, room, blockSize - 4), and 0 for a negative count or a block under 4 bytes.
size_t PrivateBlockPasteCount(const uint8_t* block, size_t blockSize, size_t room);

// Reads pasted text as hexadecimal bytes: pairs of digits (either letter case), with spaces,
// tabs and line ends allowed between the pairs, as other tools copy them ("41 42 43"). At most
// room bytes go to out; the rest of the text is still checked. A trailing single digit is
// ignored. Returns false, with out empty, when the text holds any other character or a pair
// is split by a separator: such text is not hex bytes and nothing of it is pasted.
bool HexTextToBytes(const char* text, size_t length, size_t room, std::vector<uint8_t>& out);

}  // namespace orvel
