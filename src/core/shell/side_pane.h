// The grid frame's share-out between the grid (left) and the side pane at its right (the data
// inspector), and the row under a point of the pane. Plain arithmetic, tested natively.
#pragma once

#include <cstdint>

namespace orvel {

constexpr int32_t kDefaultPaneWidth = 330;
constexpr int32_t kMinPaneWidth = 240;  // room for the pane's two byte-order switches
constexpr int32_t kMaxPaneWidth = 2000;
constexpr int32_t kMinGridShare = 120;  // the grid keeps this much, or half of a narrow frame

// A stored width, or the default when it is outside kMinPaneWidth..kMaxPaneWidth.
int32_t StoredPaneWidth(int64_t stored);

struct FrameSplit {
  int32_t gridWidth = 0;  // header and grid window: 0..gridWidth
  int32_t paneLeft = 0;   // the pane: paneLeft..paneLeft + paneWidth
  int32_t paneWidth = 0;  // 0 while the pane is hidden
};
// How a frame of the given client width is shared. The pane gets its preferred width as far
// as the grid keeps kMinGridShare (or half of a frame narrower than twice that); it is never
// wider than the frame and never negative. The preferred width itself is not changed, so
// the pane comes back to it when the frame grows again.
FrameSplit SplitFrame(int32_t frameWidth, int32_t preferredPaneWidth, bool paneShown);

// The preferred width a drag of the pane's left edge to x (frame client coordinates) asks for.
int32_t PaneWidthForEdge(int32_t frameWidth, int32_t x);

// The row under y (pane client coordinates) of count rows rowHeight high from rowsTop, or -1.
int32_t RowAt(int32_t y, int32_t rowsTop, int32_t rowHeight, int32_t count);

}  // namespace orvel
