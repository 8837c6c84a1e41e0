#include "core/grid.h"

namespace orvel {

Grid::Grid(GridHost& host) : host_(host) {}

}  // namespace orvel
