// Sharing the grid frame between the grid and the side pane.
#include "core/shell/side_pane.h"

#include <algorithm>

namespace orvel {

int32_t StoredPaneWidth(int64_t stored) {
  if (stored < kMinPaneWidth || stored > kMaxPaneWidth) return kDefaultPaneWidth;
  return static_cast<int32_t>(stored);
}

FrameSplit SplitFrame(int32_t frameWidth, int32_t preferredPaneWidth, bool paneShown) {
  FrameSplit split;
  const int32_t width = std::max(frameWidth, 0);
  split.gridWidth = width;
  split.paneLeft = width;
  if (!paneShown) return split;
  const int32_t gridKeeps = std::min(kMinGridShare, width - width / 2);  // half, rounded up
  split.paneWidth = std::clamp(preferredPaneWidth, 0, width - gridKeeps);
  split.gridWidth = width - split.paneWidth;
  split.paneLeft = split.gridWidth;
  return split;
}

int32_t PaneWidthForEdge(int32_t frameWidth, int32_t x) {
  const int64_t wanted = int64_t{frameWidth} - x;
  const int64_t most = std::max<int64_t>(int64_t{frameWidth} - kMinGridShare, kMinPaneWidth);
  return static_cast<int32_t>(
      std::clamp<int64_t>(wanted, kMinPaneWidth, std::min<int64_t>(most, kMaxPaneWidth)));
}

int32_t RowAt(int32_t y, int32_t rowsTop, int32_t rowHeight, int32_t count) {
  if (rowHeight <= 0 || y < rowsTop) return -1;
  const int64_t row = (int64_t{y} - rowsTop) / rowHeight;
  return row < count ? static_cast<int32_t>(row) : -1;
}

}  // namespace orvel
