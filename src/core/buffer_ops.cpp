// Stub: buffer operations (to be written).
#include "core/grid.h"
namespace orvel {
void Grid::FillBuffer(uint8_t) {}
void Grid::ClearBuffer() {}
void Grid::ApplyToSelection(uint8_t, int) {}
void Grid::ApplyToBuffer(uint8_t, int) {}
bool Grid::ResizeBuffer(uint64_t) { return false; }
void Grid::ReplaceBuffer(std::unique_ptr<uint8_t[]>, int32_t) {}
void Grid::ResetAfterLoad() {}
}  // namespace orvel
