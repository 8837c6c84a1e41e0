// Stub (to be written).
#include "core/intel_hex.h"
namespace orvel {
uint8_t HexPairValue(char, char) { return 0; }
uint32_t MeasureHexImage(const char*, size_t, bool*) { return 0; }
bool BuildHexImage(const char*, size_t, uint8_t*) { return false; }
HexResult ReadHexImage(const char*, size_t, std::vector<uint8_t>&) { return HexResult::kBadFormat; }
}  // namespace orvel
