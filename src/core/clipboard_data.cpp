// Stub (to be written).
#include "core/clipboard_data.h"
namespace orvel {
size_t PrivateBlockSize(size_t n) { return n + 8; }
void WritePrivateBlock(const uint8_t*, size_t, uint8_t*) {}
size_t PrivateBlockPasteCount(const uint8_t*, size_t, size_t) { return 0; }
std::vector<uint8_t> HexTextToBytes(const char*, size_t) { return {}; }
}  // namespace orvel
