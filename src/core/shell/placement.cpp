// The geometry of placing the main window on the monitors' work areas.
#include "core/shell/placement.h"

#include <algorithm>

namespace orvel {

namespace {

// The 64-bit extent of a span, so that spans of stored junk near the 32-bit limits cannot
// overflow.
int64_t Extent(int32_t from, int32_t to) { return int64_t{to} - from; }

// A span of length n moved into [low, high): its new start.
int32_t MoveSpan(int32_t start, int64_t length, int32_t low, int32_t high) {
  if (start < low) return low;
  if (int64_t{start} + length > high) return static_cast<int32_t>(high - length);
  return start;
}

}  // namespace

Rect LimitWindowSize(const Rect& r, int32_t maxWidth, int32_t maxHeight) {
  Rect out = r;
  if (Extent(r.left, r.right) > maxWidth) out.right = static_cast<int32_t>(int64_t{r.left} + maxWidth);
  if (Extent(r.top, r.bottom) > maxHeight) out.bottom = static_cast<int32_t>(int64_t{r.top} + maxHeight);
  return out;
}

bool TouchesAnyArea(const Rect& r, const Rect* areas, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const Rect& a = areas[i];
    if (std::max(r.left, a.left) < std::min(r.right, a.right) &&
        std::max(r.top, a.top) < std::min(r.bottom, a.bottom))
      return true;
  }
  return false;
}

Rect MoveOntoArea(const Rect& r, const Rect& area) {
  const int64_t width = std::clamp<int64_t>(Extent(r.left, r.right), 0, Extent(area.left, area.right));
  const int64_t height = std::clamp<int64_t>(Extent(r.top, r.bottom), 0, Extent(area.top, area.bottom));
  Rect out;
  out.left = MoveSpan(r.left, width, area.left, area.right);
  out.top = MoveSpan(r.top, height, area.top, area.bottom);
  out.right = static_cast<int32_t>(out.left + width);
  out.bottom = static_cast<int32_t>(out.top + height);
  return out;
}

}  // namespace orvel
