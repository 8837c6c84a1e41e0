// Document: what the program knows about the file behind the grid's buffer, beside the
// buffer itself and its name (both in the grid's record). The application owns one for the
// run; a new start gets a new one.
#pragma once

#include "core/firmware_image.h"

namespace orvel {

// The core's firmware document: the file's format (which Reload reads and Save writes) and,
// for HEX and S-record files, the ranges they covered, the start address and the header. Set
// by each successful load and by Save As; New makes it a raw document again. The base address
// lives with the grid (Grid::BaseAddress).
struct Document : FirmwareDocument {};

}  // namespace orvel
