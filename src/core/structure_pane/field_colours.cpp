#include "core/structure_pane/field_colours.h"

#include <algorithm>


namespace orvel::ksy {

namespace {

// Soft hues (0x00BBGGRR), and the error's red last. A leaf's hue comes from its depth and
// its index's parity, so neighbours at the same depth always differ and a level down starts
// on another pair.
constexpr uint32_t kShades[kFieldShadeCount] = {
    0x0066AAFF,  // orange
    0x00FFAA55,  // blue
    0x0066DD66,  // green
    0x00EE77CC,  // violet
    0x0044EEEE,  // yellow
    0x00DDDD44,  // teal
    0x006060FF,  // error: red
};
// How much of the hue is mixed into the background, of 256.
constexpr uint32_t kMix = 128;

}  // namespace

uint8_t FieldShade(int depth, int64_t index, bool error) {
  if (error) return kErrorShade;
  return uint8_t(1 + (2 * std::max(depth, 0) + (index & 1)) % kFieldHues);
}

uint32_t ShadeColour(uint8_t shade, uint32_t background) {
  if (shade == 0 || shade > kFieldShadeCount) return background;
  const uint32_t hue = kShades[shade - 1];
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t b = (background >> shift) & 0xFF, h = (hue >> shift) & 0xFF;
    out |= ((b * (256 - kMix) + h * kMix) >> 8) << shift;
  }
  return out;
}

void MarkShade(int64_t from, std::vector<uint8_t>& cells, int64_t offset, int64_t size,
               uint8_t shade) {
  const int64_t to = from + int64_t(cells.size());
  const int64_t a = std::max(offset, from), b = std::min(offset + std::max<int64_t>(size, 0), to);
  if (a < b) std::fill(cells.begin() + (a - from), cells.begin() + (b - from), shade);
}

}  // namespace orvel::ksy
