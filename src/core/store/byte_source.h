// ByteSource: bytes the store reads lazily, such as an open file. The platform layer
// implements it over a file handle; core tests implement it over memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvel {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The source's length when the store took it; fixed for the source's life.
  virtual int64_t Length() const = 0;
  // Copies exactly n bytes at offset into out. False when that cannot be done with the bytes
  // the source had when it was opened: a read error, or the file was changed, truncated or
  // replaced meanwhile. A source that failed once keeps failing.
  virtual bool ReadAt(int64_t offset, uint8_t* out, size_t n) = 0;
  // The n bytes at offset where they already lie in memory the source maps (a file's pages in
  // the system's cache), valid until the next call on the source, so that a long comparison or
  // search runs over them without a copy. nullptr when the source has no such view, or cannot
  // give one now: the caller then reads the bytes with ReadAt, which reports any failure.
  virtual const uint8_t* ViewAt(int64_t offset, size_t n) {
    (void)offset;
    (void)n;
    return nullptr;
  }
};

}  // namespace orvel
