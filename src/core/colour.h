// A colour as the whole core stores and computes it: the grid's record, its painting roles and
// the comparison's difference colour.
#pragma once

#include <cstdint>

namespace orvel {

using Colour = uint32_t;  // 0x00BBGGRR, as a Windows COLORREF

}  // namespace orvel
