// The grid's clipboard data, apart from the platform's clipboard calls: the private
// "HexGridFormat" block (a 32-bit little-endian count, the bytes, 4 spare bytes) and the
// reading of pasted text as hexadecimal pairs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvel {

constexpr size_t kPrivateBlockCountSize = 4;  // the 32-bit count in front of the bytes

// Size of the block for n bytes: n + 8.
size_t PrivateBlockSize(size_t n);
// Writes the count and the bytes into block (PrivateBlockSize(n) bytes); spare bytes untouched.
void WritePrivateBlock(const uint8_t* bytes, size_t n, uint8_t* block);
// How many data bytes a private block of blockSize bytes really holds for a paste into room
// bytes: min(count, room, blockSize - 4), and 0 for a negative count or a block under 4 bytes.
size_t PrivateBlockPasteCount(const uint8_t* block, size_t blockSize, size_t room);

// Reads text (already upper-cased by the caller, as the platform's CharUpperBuffA does) as
// consecutive digit pairs: one byte per pair, ((v(c1) * 16) mod 256) | v(c2) with
// v(c) = c - 48 for c <= '9' (signed) else c - 55; a trailing odd character is ignored and
// no character is rejected.
std::vector<uint8_t> HexTextToBytes(const char* text, size_t length);

}  // namespace orvel
