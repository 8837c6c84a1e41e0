// Stub (to be written).
#include "core/cell_text.h"
namespace orvel {
int FormatCellText(int, uint8_t, char* buffer) { buffer[0] = 0; return 0; }
}  // namespace orvel
