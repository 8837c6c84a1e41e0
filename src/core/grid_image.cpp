// Stub: stored image codec (to be written).
#include "core/grid_image.h"
namespace orvel {
GridImage EncodeGridImage(const GridState&) { return {}; }
void DecodeGridImage(const GridImage&, GridState&) {}
bool RepairGridSettings(GridState&) { return false; }
}  // namespace orvel
