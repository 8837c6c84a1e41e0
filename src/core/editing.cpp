// Stub: typed editing (to be written).
#include "core/grid.h"
namespace orvel {
void Grid::OnChar(uint8_t) {}
}  // namespace orvel
