/*
 * Computes XXH64 with seed 0 over data that arrives in parts. Update mixes whole 32-byte blocks
 * into four lanes and keeps the remainder in pending_; Value folds lanes, total length and
 * remainder into the result without changing the state, so more data may follow.
 */
#include "core/save/hash64.h"

#include <cstring>

namespace orvel {

namespace {

constexpr uint64_t kP1 = 0x9E3779B185EBCA87ULL;
constexpr uint64_t kP2 = 0xC2B2AE3D27D4EB4FULL;
constexpr uint64_t kP3 = 0x165667B19E3779F9ULL;
constexpr uint64_t kP4 = 0x85EBCA77C2B2AE63ULL;
constexpr uint64_t kP5 = 0x27D4EB2F165667C5ULL;

// r must be 1 to 63; 0 would shift by 64, which is undefined.
uint64_t Rotl(uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }
// Assembled byte by byte, lowest first, so the hash is the same on any machine and p needs no
// alignment.
uint64_t Load64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
uint32_t Load32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t Round(uint64_t acc, uint64_t input) {
  acc += input * kP2;
  return Rotl(acc, 31) * kP1;
}
uint64_t Merge(uint64_t acc, uint64_t lane) {
  acc ^= Round(0, lane);
  return acc * kP1 + kP4;
}

}  // namespace

// With 20 bytes pending, 50 new ones split up as 12 to complete the block, 32 mixed directly and 6
// left pending.
void Hash64::Update(const uint8_t* data, size_t n) {
  total_ += n;
  if (pendingLength_ > 0) {
    const size_t take = n < 32 - pendingLength_ ? n : 32 - pendingLength_;
    std::memcpy(pending_ + pendingLength_, data, take);
    pendingLength_ += take;
    data += take;
    n -= take;
    // Going on would let the tail copy below reset pendingLength_ and lose the collected bytes.
    if (pendingLength_ < 32) return;
    for (int i = 0; i < 4; ++i) lanes_[i] = Round(lanes_[i], Load64(pending_ + 8 * i));
    pendingLength_ = 0;
  }
  uint64_t a = lanes_[0], b = lanes_[1], c = lanes_[2], d = lanes_[3];
  for (; n >= 32; data += 32, n -= 32) {
    a = Round(a, Load64(data));
    b = Round(b, Load64(data + 8));
    c = Round(c, Load64(data + 16));
    d = Round(d, Load64(data + 24));
  }
  lanes_[0] = a, lanes_[1] = b, lanes_[2] = c, lanes_[3] = d;
  std::memcpy(pending_, data, n);
  pendingLength_ = n;
}

uint64_t Hash64::Value() const {
  uint64_t h;
  // Below 32 bytes no round has run, so the lanes hold only their starting values and are left
  // out.
  if (total_ >= 32) {
    h = Rotl(lanes_[0], 1) + Rotl(lanes_[1], 7) + Rotl(lanes_[2], 12) + Rotl(lanes_[3], 18);
    for (const uint64_t lane : lanes_) h = Merge(h, lane);
  } else {
    h = kP5;  // seed 0
  }
  h += total_;
  // A remainder of 13 bytes is taken as one group of 8, one of 4 and a single byte.
  const uint8_t* p = pending_;
  size_t n = pendingLength_;
  for (; n >= 8; p += 8, n -= 8) h = Rotl(h ^ Round(0, Load64(p)), 27) * kP1 + kP4;
  if (n >= 4) {
    h = Rotl(h ^ (uint64_t(Load32(p)) * kP1), 23) * kP2 + kP3;
    p += 4;
    n -= 4;
  }
  for (; n > 0; ++p, --n) h = Rotl(h ^ (*p * kP5), 11) * kP1;
  h ^= h >> 33;
  h *= kP2;
  h ^= h >> 29;
  h *= kP3;
  h ^= h >> 32;
  return h;
}

}  // namespace orvel
