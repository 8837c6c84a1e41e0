// Stub: mouse selection and scrolling (to be written).
#include "core/grid.h"
namespace orvel {
int32_t Grid::CaretFromPoint(int32_t&, int32_t) { return -1; }
bool Grid::UpdateScrollZone(int32_t) { return false; }
void Grid::OnLButtonDown(int32_t, int32_t) {}
void Grid::OnMouseMove(int32_t, int32_t, bool) {}
void Grid::OnLButtonUp() {}
void Grid::OnLButtonDblClk(int32_t, int32_t) {}
void Grid::OnCaptureChanged() {}
void Grid::AutoScrollTick() {}
void Grid::OnVScroll(int) {}
}  // namespace orvel
