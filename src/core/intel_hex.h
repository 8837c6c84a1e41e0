// Intel HEX reader: 16-bit addresses; the end record ":00000001FF" ends the walk and every
// other record is placed as data. No character past the text is ever read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/hex_digits.h"  // LaxHexPair: how the records' digits are read

namespace orvel {

constexpr size_t kMaxHexImage = 0xFFFF + 0xFF;  // 65,790 bytes

// Length of the image the text describes: the largest address + count over the records.
// A record must lie wholly inside the text, from its mark through its checksum; the walk
// stops at one that is cut short and sets *truncated (an empty text is cut short too).
uint32_t MeasureHexImage(const char* text, size_t length, bool* truncated = nullptr);

// Places the data of every record into image (at least MeasureHexImage bytes, pre-filled by
// the caller). Returns false at the first record whose checksum is wrong, or that is cut
// short by the end of the text.
bool BuildHexImage(const char* text, size_t length, uint8_t* image);

enum class HexResult { kOk, kBadFormat };

// Both passes: on kOk, image holds the bytes (0xFF where no record wrote).
HexResult ReadHexImage(const char* text, size_t length, std::vector<uint8_t>& image);

}  // namespace orvel
