// The text of a byte in each view mode, which bytes are printable, and how a byte that could
// not be read is shown.
#pragma once

#include <cstdint>

#include "core/colour.h"

namespace orvel {

// Bytes shown as themselves in the ASCII pane and taken by typing in Char mode: 32..126.
inline bool IsPrintable(uint8_t byte) { return byte >= 32 && byte <= 126; }

// Writes a NUL-terminated text into buffer (at least 9 bytes): Hex "%02X", Dec "%03u",
// Bin eight digits from bit 7, Char the byte itself (byte 0 gives the empty text).
// Any other mode writes nothing. Returns the number of characters written.
int FormatCellText(int mode, uint8_t byte, char* buffer);

// A cell whose byte could not be read (its file changed under the document) is shown as
// unknown: kUnreadableMark for each digit of the mode ("??" in Hex, "???" in Dec, eight in
// Bin) and once in the ASCII pane, on UnreadableBackground instead of the normal background.
constexpr char kUnreadableMark = '?';
// Writes the NUL-terminated text of such a cell in mode into buffer (at least 9 bytes);
// returns its length (0, buffer untouched, for a mode without digits).
int FormatUnreadableCellText(int mode, char* buffer);
// A grey that stands out from backNormal: darker than a light background, lighter than a dark
// one.
Colour UnreadableBackground(Colour backNormal);

}  // namespace orvel
