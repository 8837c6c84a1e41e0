// SpillFile: where the piece store moves add-store bytes once the add store holds more in
// memory than its bound. The store writes each part once and then only reads it back; the
// file lives as long as the store that made it. The platform layer implements it over a
// temporary file that only the user can read and that goes with the document; core tests
// implement it over memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace orvel {

class SpillFile {
 public:
  virtual ~SpillFile() = default;
  // Writes the n bytes at bytes at offset, extending the file as needed. False on any
  // failure (a full disk): the store then keeps those bytes in memory.
  virtual bool WriteAt(int64_t offset, const uint8_t* bytes, size_t n) = 0;
  // Copies exactly n bytes at offset, all written before, into out. False on any failure.
  virtual bool ReadAt(int64_t offset, uint8_t* out, size_t n) = 0;
};

// Makes the store's spill file the first time it is needed; nullptr when none can be made
// (the bytes then stay in memory).
using SpillFileFactory = std::function<std::unique_ptr<SpillFile>()>;

}  // namespace orvel
