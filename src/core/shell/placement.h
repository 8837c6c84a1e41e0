// Where the main window may open: a stored normal-state rectangle checked against the work
// areas of the monitors (the platform supplies them).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/rect.h"

namespace orvel {

// The rectangle a window stored as r really gets: the platform keeps a window no larger
// than maxWidth x maxHeight, so a wider or taller one keeps its top-left corner and is cut.
Rect LimitWindowSize(const Rect& r, int32_t maxWidth, int32_t maxHeight);

// True when r shares at least one pixel with one of the count areas.
bool TouchesAnyArea(const Rect& r, const Rect* areas, size_t count);

// r moved onto area: as large as it was, but no larger than the area, and shifted by the
// least distance that puts it wholly inside.
Rect MoveOntoArea(const Rect& r, const Rect& area);

}  // namespace orvel
