// Comparing the document with another file: the walk over the bytes that differ.
//
// Byte p of ours (the document) pairs with byte p + theirOffset of theirs, so a start offset
// skips a header or lines a dump up with an image. Positions are ours: the compared extent is
// [0, max(ours' length, theirs' length - theirOffset)), and a byte of either side that has no
// partner past the end of the shorter side counts as differing. A run is a maximal stretch of
// differing bytes.
//
// Forward walks and the count ask both stores for ranges of kCompareBlockBytes or more and go
// over the two span walks at once (ForEachSpan inside ForEachSpan), so bytes held in memory
// are compared where they lie and a side over a lazily read file is read sequentially in
// large requests. Backward walks read blocks of kCompareBlockBytes through Read. Equal
// stretches are skipped with memcmp; only a chunk that holds a difference is looked at word
// by word.
//
// The count is resumable (DiffCounter): each Step does a bounded amount of work, so a window
// can run it in timer slices and go on painting and taking keys. It keeps a checkpoint at
// every block edge, which gives the number of a run (which difference this is) without a
// recount and lets an edit throw away only what was counted after its position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/colour.h"
#include "core/store/piece_store.h"

namespace orvel {

constexpr size_t kCompareBlockBytes = size_t{1} << 20;

// A run of differing bytes at ours' positions; length 0 for none.
struct DiffRun {
  int64_t start = 0;
  int64_t length = 0;
  bool found() const { return length > 0; }
  int64_t end() const { return start + length; }
  bool operator==(const DiffRun&) const = default;
};

// What a walk ended with. A side that cannot be read (its file changed under it) ends the
// walk as kReadFailed: nothing after the failed block is reported.
enum class DiffStatus { kFound, kNone, kReadFailed };

struct DiffFind {
  DiffStatus status = DiffStatus::kNone;
  DiffRun run;
};

class DiffSides {
 public:
  // A negative offset counts as 0. Both stores must outlive this object.
  DiffSides(const ByteStore& ours, const ByteStore& theirs, int64_t theirOffset = 0);

  const ByteStore& ours() const { return *ours_; }
  const ByteStore& theirs() const { return *theirs_; }
  int64_t theirOffset() const { return offset_; }
  int64_t OursLength() const { return ours_->Length(); }
  // Theirs' bytes from the offset on.
  int64_t TheirsLength() const;
  // Where both sides have bytes: [0, Common()). The lengths are read live, so an edit that
  // changes the document's length is seen at once.
  int64_t Common() const;
  // Everything compared: [0, Extent()).
  int64_t Extent() const;

  // The first run that starts at or after from (a run that began before from and goes on
  // past it is not one of them).
  DiffFind NextRun(int64_t from) const;
  // The last run that starts before `before`; a run that holds before - 1 counts, from its
  // start.
  DiffFind PreviousRun(int64_t before) const;

  // For each of the n bytes from position, whether it differs (1) or not (0): what painting
  // needs for one row. Bytes outside the extent are 0. False when a side could not be read
  // (every flag is 0 then).
  bool MarkDifferences(int64_t position, uint8_t* flags, size_t n) const;

  // Lower-level steps, exposed for the counter and the list text. The first position in
  // [from, to) whose byte differs (differ) or is equal (!differ); to when none. fail is set
  // when a side could not be read.
  int64_t FindForward(int64_t from, int64_t to, bool differ, bool* fail) const;
  // The last such position in [from, to); from - 1 when none.
  int64_t FindBackward(int64_t from, int64_t to, bool differ, bool* fail) const;
  // The runs that start in [from, to), given whether the byte before from differs; prevDiff
  // becomes whether to - 1 differs. False when a side could not be read.
  bool CountRuns(int64_t from, int64_t to, bool* prevDiff, uint64_t* runs) const;

 private:
  // Walks [from, to) (to <= Common()) over both sides' spans at once: visit(a, b, n, position)
  // with n paired bytes, valid during the call, until it returns false.
  enum class Walk { kDone, kStopped, kFailed };
  template <typename Visit>
  Walk WalkPaired(int64_t from, int64_t to, Visit&& visit) const;
  // Gives [p, p + n) of both sides (n <= kCompareBlockBytes, p + n <= Common()) in *a and *b:
  // a side's view of its file where it has one (valid until the next call), else the side
  // read into its scratch block.
  bool ViewOrReadBoth(int64_t p, size_t n, const uint8_t** a, const uint8_t** b) const;

  const ByteStore* ours_;
  const ByteStore* theirs_;
  int64_t offset_;
  mutable std::vector<uint8_t> a_, b_;  // scratch blocks, allocated at first use
};

// The count of runs, resumable. It counts over [0, Extent()) as the extent is at each step.
class DiffCounter {
 public:
  explicit DiffCounter(const DiffSides& sides);

  // Counts on through at most about budgetBytes compared bytes (whole blocks; at least one).
  // True when the count is complete (also after a read failure, which Failed() tells).
  bool Step(int64_t budgetBytes);
  bool Done() const { return failed_ || position_ >= sides_.Extent(); }
  bool Failed() const { return failed_; }
  // Counted so far: the runs that start before Position().
  int64_t Position() const { return position_; }
  uint64_t Runs() const { return runs_; }
  // Everything from position on changed (an edit there; lengths may have changed too): what
  // was counted from the last checkpoint at or before position on is counted again.
  void RestartFrom(int64_t position);
  // The runs that start before position; false (and nothing set) while the count has not got
  // there yet. The number of the run that starts at s is RunsBefore(s) + 1.
  bool RunsBefore(int64_t position, uint64_t* runs) const;

 private:
  struct Checkpoint {
    int64_t position;
    uint64_t runs;
    bool prevDiff;  // the byte at position - 1 differs
  };
  const DiffSides& sides_;
  std::vector<Checkpoint> checkpoints_;  // one at 0 and at every block edge counted
  int64_t position_ = 0;
  uint64_t runs_ = 0;
  bool prevDiff_ = false;
  bool failed_ = false;
};

// The list of differences as text: one run a line, "offset: ours | theirs" in hex, the offset
// ours' (the caller adds a base address to it), theirs' bytes those at offset + theirOffset.
// A side without a byte there shows "--"; a run longer than kDiffListRunBytes shows its first
// bytes and its length. At most maxLines lines; more is set when there were more runs.
constexpr size_t kDiffListRunBytes = 16;
struct DiffList {
  std::string text;
  uint64_t lines = 0;
  bool more = false;
  bool failed = false;  // a side could not be read; the text holds the runs before it
};
DiffList FormatDiffList(const DiffSides& sides, uint64_t maxLines, int64_t base = 0);

// The bytes of source from skip on: the other file of a comparison as its grid shows it, so
// that both grids have the same rows (its grid shows the skipped count as its base address).
std::unique_ptr<ByteSource> SkipSourceBytes(std::unique_ptr<ByteSource> source, int64_t skip);

// The background of a differing byte: the normal background mixed with red, so that it reads
// on light and dark schemes alike.
Colour DifferenceBackground(Colour backNormal);

}  // namespace orvel
