// The document's bytes as a structure tree's ByteReader: reads go straight to the ByteStore, so
// a tree over a 64 GiB file reads only the pages its evaluated fields touch. A Tree belongs to
// one generation of the store (structure.h): make a new reader and tree after an edit.
#pragma once

#include "core/store/piece_store.h"
#include "core/structure/structure.h"

namespace orvel::ksy {

class StoreReader final : public ByteReader {
 public:
  explicit StoreReader(const ByteStore& store) : store_(store) {}
  int64_t Length() const override { return store_.Length(); }
  bool Read(int64_t offset, uint8_t* out, size_t n) const override {
    return store_.Read(offset, out, n);
  }

 private:
  const ByteStore& store_;
};

}  // namespace orvel::ksy
