// Test helpers around the byte store: a document's bytes as a vector, a store made of given
// bytes, and bytes poked into a grid's store outside its history (a test's setup).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/store/piece_store.h"
#include "core/editor/grid.h"

namespace orvel::test {

// The n bytes at offset (everything from offset with n < 0), read through the store.
inline std::vector<uint8_t> ContentOf(const ByteStore& store, int64_t offset = 0, int64_t n = -1) {
  if (n < 0) n = store.Length() - offset;
  std::vector<uint8_t> out(static_cast<size_t>(n));
  store.Read(offset, out.data(), out.size());
  return out;
}
inline std::vector<uint8_t> ContentOf(const Grid& grid, int64_t offset = 0, int64_t n = -1) {
  return ContentOf(grid.bytes(), offset, n);
}

inline std::unique_ptr<ByteStore> StoreOf(const std::vector<uint8_t>& bytes) {
  auto store = std::make_unique<ByteStore>();
  store->ResetToBytes(bytes.data(), bytes.size());
  return store;
}

inline void Poke(Grid& grid, int64_t offset, const std::vector<uint8_t>& bytes) {
  grid.BytesForTesting().Replace(offset, static_cast<int64_t>(bytes.size()), bytes.data(),
                                 bytes.size());
}
inline void Poke(Grid& grid, int64_t offset, uint8_t byte) { Poke(grid, offset, std::vector<uint8_t>{byte}); }

}  // namespace orvel::test
