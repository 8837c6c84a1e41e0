// The text of a byte in each view mode, and which bytes are printable.
#pragma once

#include <cstdint>

namespace orvel {

// Bytes shown as themselves in the ASCII pane and taken by typing in Char mode: 32..126.
inline bool IsPrintable(uint8_t byte) { return byte >= 32 && byte <= 126; }

// Writes a NUL-terminated text into buffer (at least 9 bytes): Hex "%02X", Dec "%03u",
// Bin eight digits from bit 7, Char the byte itself (byte 0 gives the empty text).
// Any other mode writes nothing. Returns the number of characters written.
int FormatCellText(int mode, uint8_t byte, char* buffer);

}  // namespace orvel
