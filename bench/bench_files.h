// Files for the store benchmarks: one of any length whose bytes are computed from the offset
// (it costs no memory), one held in memory as the system's file cache would hold it, and the
// random numbers that pick places in them.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/store/byte_source.h"

namespace orvel::bench {

class ComputedFile : public ByteSource {
 public:
  explicit ComputedFile(int64_t length) : length_(length) {}
  int64_t Length() const override { return length_; }
  bool ReadAt(int64_t offset, uint8_t* out, size_t n) override {
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>((offset + int64_t(i)) * 131 >> 3);
    return true;
  }

 private:
  int64_t length_;
};

// A read is a copy.
class MemoryFile : public ByteSource {
 public:
  MemoryFile(const uint8_t* bytes, int64_t length) : bytes_(bytes), length_(length) {}
  int64_t Length() const override { return length_; }
  bool ReadAt(int64_t offset, uint8_t* out, size_t n) override {
    std::memcpy(out, bytes_ + offset, n);
    return true;
  }

 private:
  const uint8_t* bytes_;
  int64_t length_;
};

// xorshift64: the same places in every run.
inline uint64_t NextRandom(uint64_t* x) {
  *x ^= *x << 13;
  *x ^= *x >> 7;
  *x ^= *x << 17;
  return *x;
}

// The memmem yardstick: every match of pattern in bytes, counted (glibc's memmem: native
// benchmarks only).
inline size_t CountWithMemmem(const std::vector<uint8_t>& bytes, const uint8_t* pattern, size_t m) {
  size_t count = 0;
  const uint8_t* p = bytes.data();
  const uint8_t* end = p + bytes.size();
  while (const void* hit = memmem(p, size_t(end - p), pattern, m)) {
    ++count;
    p = static_cast<const uint8_t*>(hit) + m;
  }
  return count;
}

}  // namespace orvel::bench
