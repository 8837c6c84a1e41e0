// A fast 64-bit checksum for large amounts of data: XXH64 (seed 0), a well-known hash that
// runs at memory speed, where a table CRC-32 takes a third of a second per GiB. Streaming:
// Update may be called with consecutive pieces of any size; Value gives the hash of
// everything fed so far.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvel {

class Hash64 {
 public:
  void Update(const uint8_t* data, size_t n);
  uint64_t Value() const;

 private:
  uint64_t lanes_[4] = {0x60EA27EEADC0B5D6ULL, 0xC2B2AE3D27D4EB4FULL, 0, 0x61C8864E7A143579ULL};
  uint8_t pending_[32] = {};
  size_t pendingLength_ = 0;
  uint64_t total_ = 0;
};

}  // namespace orvel
