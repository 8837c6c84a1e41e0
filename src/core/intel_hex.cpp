// Intel HEX reader. Both passes walk the records with the same function, so they visit the
// same records. A record must lie wholly inside the text, from its mark through its
// checksum; one that is cut short by the end of the text makes the text unreadable, and no
// character past the text is ever looked at.
#include "core/intel_hex.h"

#include <cstring>

#include "core/grid_state.h"

namespace orvel {

namespace {

constexpr char kEndRecord[] = ":00000001FF";
constexpr size_t kEndRecordLength = sizeof kEndRecord - 1;
constexpr size_t kDataOffset = 9;  // mark, count, address (two pairs), type

uint8_t PairAt(const char* text, size_t offset) {
  return LaxHexPair(text[offset], text[offset + 1]);
}

enum class Walk { kDone, kCut, kStopped };

// Calls visit(recordStart, count, address) for every record of the walk; visit returns false
// to stop it. The first record starts at the first character, whatever it is; after a record
// the next ':' from its checksum field on starts the next one, unless it begins the end
// record or no ':' remains.
template <typename Visit>
Walk WalkRecords(const char* text, size_t length, Visit&& visit) {
  size_t start = 0;
  for (;;) {
    if (length < kDataOffset || start > length - kDataOffset) return Walk::kCut;
    const uint8_t count = PairAt(text, start + 1);
    const size_t checksumAt = start + kDataOffset + 2 * size_t{count};
    if (checksumAt + 2 > length) return Walk::kCut;
    const uint16_t address = static_cast<uint16_t>(PairAt(text, start + 3) << 8 | PairAt(text, start + 5));
    if (!visit(start, count, address)) return Walk::kStopped;
    const void* mark = std::memchr(text + checksumAt, ':', length - checksumAt);
    if (mark == nullptr) return Walk::kDone;
    start = static_cast<size_t>(static_cast<const char*>(mark) - text);
    if (length - start >= kEndRecordLength &&
        std::memcmp(text + start, kEndRecord, kEndRecordLength) == 0) {
      return Walk::kDone;
    }
  }
}

}  // namespace

uint32_t MeasureHexImage(const char* text, size_t length, bool* truncated) {
  uint32_t imageLength = 0;
  const Walk walk = WalkRecords(text, length, [&](size_t, uint8_t count, uint16_t address) {
    const uint32_t end = uint32_t{address} + count;
    if (end > imageLength) imageLength = end;
    return true;
  });
  if (truncated != nullptr) *truncated = walk == Walk::kCut;
  return imageLength;
}

bool BuildHexImage(const char* text, size_t length, uint8_t* image) {
  const Walk walk = WalkRecords(text, length, [&](size_t start, uint8_t count, uint16_t address) {
    uint8_t sum = static_cast<uint8_t>(count + (address >> 8) + (address & 0xFF) + PairAt(text, start + 7));
    for (size_t i = 0; i < count; ++i) {
      const uint8_t byte = PairAt(text, start + kDataOffset + 2 * i);
      image[address + i] = byte;  // a later record overwrites an earlier one
      sum = static_cast<uint8_t>(sum + byte);
    }
    const uint8_t checksum = PairAt(text, start + kDataOffset + 2 * size_t{count});
    return static_cast<uint8_t>(sum + checksum) == 0;
  });
  return walk == Walk::kDone;
}

HexResult ReadHexImage(const char* text, size_t length, std::vector<uint8_t>& image) {
  image.clear();
  bool truncated = false;
  const uint32_t imageLength = MeasureHexImage(text, length, &truncated);
  if (truncated) return HexResult::kBadFormat;
  image.assign(imageLength, kFreshByte);
  if (!BuildHexImage(text, length, image.data())) {
    image.clear();
    return HexResult::kBadFormat;
  }
  return HexResult::kOk;
}

}  // namespace orvel
