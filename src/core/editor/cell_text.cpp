// The text of a byte in each view mode. Written digit by digit rather than with snprintf so
// the paint path does no locale or format-string work.
#include "core/editor/cell_text.h"

#include "core/editor/grid_state.h"

namespace orvel {

int FormatCellText(int mode, uint8_t byte, char* buffer) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  int n = 0;
  switch (mode) {
    case kHex:
      buffer[n++] = kDigits[byte >> 4];
      buffer[n++] = kDigits[byte & 0x0F];
      break;
    case kDec:
      buffer[n++] = static_cast<char>('0' + byte / 100);
      buffer[n++] = static_cast<char>('0' + byte / 10 % 10);
      buffer[n++] = static_cast<char>('0' + byte % 10);
      break;
    case kBin:
      for (int bit = 7; bit >= 0; --bit) buffer[n++] = static_cast<char>('0' + ((byte >> bit) & 1));
      break;
    case kChar:
      // Byte 0 would end the text at once: it gives the empty text.
      if (byte != 0) buffer[n++] = static_cast<char>(byte);
      break;
    default:
      return 0;  // unknown mode: the buffer is left as it was
  }
  buffer[n] = '\0';
  return n;
}

int FormatUnreadableCellText(int mode, char* buffer) {
  if (mode != kHex && mode != kDec && mode != kBin) return 0;
  const int n = FormatCellText(mode, 0, buffer);
  for (int i = 0; i < n; ++i) buffer[i] = kUnreadableMark;
  return n;
}

Colour UnreadableBackground(Colour backNormal) {
  const uint32_t r = backNormal & 0xFF, g = (backNormal >> 8) & 0xFF, b = (backNormal >> 16) & 0xFF;
  const uint32_t light = (r * 3 + g * 6 + b) / 10;
  const uint32_t grey = light >= 128 ? light * 3 / 4 : light + (255 - light) / 3;
  return grey | (grey << 8) | (grey << 16);
}

}  // namespace orvel
