// The text of a byte in each view mode.
#pragma once

#include <cstdint>

namespace orvel {

// Writes a NUL-terminated text into buffer (at least 9 bytes): Hex "%02X", Dec "%03u",
// Bin eight digits from bit 7, Char the byte itself (byte 0 gives the empty text).
// Any other mode writes nothing. Returns the number of characters written.
int FormatCellText(int mode, uint8_t byte, char* buffer);

}  // namespace orvel
