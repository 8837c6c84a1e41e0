// Stub: cell geometry (to be written).
#include "core/grid.h"
namespace orvel {
void Grid::SetFontMetrics(int32_t, int32_t) {}
ColumnRow Grid::CellToColumnRow(int32_t) const { return {}; }
int32_t Grid::CellFromPoint(int32_t, int32_t) const { return -1; }
Rect Grid::NumericCellRect(int32_t) const { return {}; }
Rect Grid::AsciiCellRect(int32_t) const { return {}; }
int32_t Grid::AsciiPaneLeft() const { return 0; }
void Grid::SetViewMode(int) {}
void Grid::UpdateScrollRange() {}
void Grid::InvalidateCellRange(int32_t, int32_t) {}
void Grid::PlaceCaret() {}
}  // namespace orvel
