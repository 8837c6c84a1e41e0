// A rectangle in pixels, as the core's geometry, the grid's repaints and the window
// placement use it.
#pragma once

#include <cstdint>

namespace orvel {

struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;   // exclusive
  int32_t bottom = 0;  // exclusive
  bool Empty() const { return right <= left || bottom <= top; }
  bool operator==(const Rect&) const = default;
};

}  // namespace orvel
