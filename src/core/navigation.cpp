// Stub: caret, selection and keyboard (to be written).
#include "core/grid.h"
namespace orvel {
void Grid::GoToCell(int32_t) {}
void Grid::SelectRange(int32_t, int32_t) {}
void Grid::MoveCaret(int32_t) {}
void Grid::ShapeSelection(int32_t) {}
void Grid::OnKeyDown(int) {}
void Grid::OnKeyUp(int) {}
}  // namespace orvel
