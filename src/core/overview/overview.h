// The overview of a whole document: one block of bytes for each pixel row of a thin strip,
// each block summed up as a kind (all zeros, all 0xFF, text, high entropy, other) and an
// entropy, computed in steps so that a strip fills as it goes, and recomputed after an edit
// only for the blocks the edit touched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/colour.h"

namespace orvel {

class ByteStore;

enum class BlockKind : uint8_t {
  kPending,      // not computed yet
  kZeros,        // every byte 0x00
  kOnes,         // every byte 0xFF
  kText,         // mostly printable ASCII
  kHighEntropy,  // compressed, encrypted or random
  kOther,
};

struct OverviewBlock {
  BlockKind kind = BlockKind::kPending;
  uint8_t entropy = 0;  // bits per byte of the block's sample, times 32 (0..255 ~ 0..8 bits)
};

// A block's summary. The zeros and 0xFF kinds look at every byte of the block; the histogram
// behind text and entropy reads an even sample of at most kSampleBytes of it (the whole block
// when it is no longer), so a block of any size costs one pass over its bytes plus a bounded
// count. false when the store could not give the bytes.
constexpr int64_t kOverviewSampleBytes = int64_t{16} << 10;
bool SummariseBlock(const ByteStore& store, int64_t first, int64_t length, OverviewBlock* out);
// The kind of a block from the flags of its bytes and the histogram of its sample.
BlockKind KindOfBlock(bool allZero, bool allOnes, const uint64_t counts[256], uint64_t total,
                      double entropyBits);
// The colour a block is drawn in: black zeros, white 0xFF, blue text, red high entropy, and
// other bytes green, brighter with their entropy; pending blocks the strip's grey.
Colour OverviewColour(const OverviewBlock& block);
constexpr Colour kOverviewPendingColour = 0x00C0C0C0;

class Overview {
 public:
  // Blocks for a strip of rows pixel rows over a document of length bytes: blocks of
  // ceil(length / rows) bytes (at least one), all pending.
  void Reset(int64_t length, int32_t rows);
  // The bytes in [from, to) changed and the document's length is now length (to is
  // INT64_MAX when everything from `from` on may have moved). Those blocks become pending and
  // keep their old look until they are computed again; a length that no longer fits the
  // strip's rows within a factor of two starts over.
  void Changed(int64_t from, int64_t to, int64_t length);
  // Computes pending blocks, lowest first, until about maxBytes were read; true while blocks
  // remain pending. A block the store cannot read is left as it was.
  bool Step(const ByteStore& store, int64_t maxBytes);
  bool Done() const { return pending_ == 0; }
  size_t PendingCount() const { return pending_; }

  int32_t rows() const { return rows_; }
  int64_t length() const { return length_; }
  int64_t BlockBytes() const { return blockBytes_; }
  size_t BlockCount() const { return blocks_.size(); }
  const OverviewBlock& Block(size_t i) const { return blocks_[i]; }
  // The block that pixel row y of a strip rows high shows, and the row where offset lies;
  // -1 / 0 without blocks.
  int64_t BlockOfRow(int32_t y, int32_t rows) const;
  int32_t RowOfOffset(int64_t offset, int32_t rows) const;
  // The first byte that row y of a strip rows high stands for.
  int64_t OffsetOfRow(int32_t y, int32_t rows) const;

 private:
  void MarkPending(size_t first, size_t last);  // [first, last)
  std::vector<OverviewBlock> blocks_;
  std::vector<uint8_t> dirty_;  // 1: the block is to be computed (again)
  size_t pending_ = 0;
  size_t cursor_ = 0;  // no dirty block lies below it
  int64_t length_ = 0;
  int64_t blockBytes_ = 1;
  int32_t rows_ = 0;
};

}  // namespace orvel
