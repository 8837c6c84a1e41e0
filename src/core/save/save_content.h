// The new content of a save: its length, the stretches of it that are bytes of the very file
// being saved (which a save in place need not write again), and a reader for the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/save/save_plan.h"

namespace orvel {

struct SaveContent {
  int64_t length = 0;
  // The content as stretches, in order: file stretches with their offset in the file being
  // saved (only when the target is the very file they come from), the rest with a negative
  // offset; empty: all of it is new.
  std::vector<SaveSpan> spans;
  // Copies n bytes of the new content at offset into out. A save reads file stretches itself,
  // through its own handle, so read is asked only for the others (the document's file source
  // may be released while the save writes).
  std::function<bool(int64_t offset, uint8_t* out, size_t n)> read;
};

class ByteStore;

// The whole of a store as a save's content. With fromTarget (the store's source is the very
// file being saved), its source pieces become file stretches, neighbours from memory or runs
// joined into one stretch, so a save writes only what changed; without, every byte counts as
// new. The store must not change during the save.
SaveContent ContentOfStore(const ByteStore& store, bool fromTarget);

}  // namespace orvel
