// PieceStore: the document's bytes as a sequence of pieces, each a stretch of one of three
// sources:
//   - the file: a ByteSource read lazily in pages of 64 KiB through a bounded cache;
//   - the add store: bytes written by edits, appended in chunks that never move (past a
//     bound, older chunks move out to a spill file);
//   - a run: length bytes of one value, which costs no memory (New, Fill, inserted runs).
// The pieces live in a B+ tree whose branches keep the byte count of each subtree, so finding
// an offset costs O(log pieces). Neighbouring pieces that continue each other are merged, so a
// run of typing (each byte appended at the add store's end) stays one piece.
//
// Its byte-level calls are those of ByteStore (byte_store.h); on top of them it gives the
// undo history piece-level calls: a change is kept as the pieces it removed and the pieces
// it put in, not as bytes, so a Fill over 10 GiB is a few records and undoes at once. Pieces
// stay valid for the store's life (the add store never drops bytes, the source never
// changes), so a removed piece list can be spliced back at any later time.
//
// No call throws: a call that cannot be made (a range outside the document, memory
// exhausted) returns false and leaves the content as it was. Positions are 64-bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/byte_source.h"
#include "core/spill_file.h"

namespace orvel {

// One piece in 16 bytes: its kind in the top two bits of `where` and, below them, the offset
// in its source (file or add store) or, for a run, the byte value; then its length.
struct Piece {
  enum Kind : uint8_t { kSource = 0, kAdd = 1, kRun = 2 };
  static constexpr int kKindShift = 62;
  static constexpr uint64_t kOffsetMask = (uint64_t{1} << kKindShift) - 1;

  uint64_t where;
  int64_t length;

  static Piece Source(int64_t offset, int64_t length) { return {uint64_t(offset), length}; }
  static Piece Add(int64_t offset, int64_t length) {
    return {uint64_t(offset) | (uint64_t{kAdd} << kKindShift), length};
  }
  static Piece Run(uint8_t value, int64_t length) {
    return {value | (uint64_t{kRun} << kKindShift), length};
  }
  Kind kind() const { return static_cast<Kind>(where >> kKindShift); }
  // The offset in the file or the add store (kSource, kAdd).
  int64_t offset() const { return static_cast<int64_t>(where & kOffsetMask); }
  // The byte value (kRun).
  uint8_t value() const { return static_cast<uint8_t>(where); }
  // The piece without its first n bytes (0 <= n <= length).
  Piece Skip(int64_t n) const {
    return {kind() == kRun ? where : where + uint64_t(n), length - n};
  }
  // Whether next starts where this piece ends, so the two can be one piece.
  bool Continues(const Piece& next) const {
    if (kind() != next.kind()) return false;
    if (kind() == kRun) return where == next.where;
    return offset() + length == next.offset();
  }
  bool operator==(const Piece&) const = default;
};
static_assert(sizeof(Piece) == 16);

using PieceList = std::vector<Piece>;

// The total length of the pieces.
int64_t PiecesLength(const PieceList& pieces);
// How many add-store bytes the pieces refer to (counted once per piece; the history uses it
// for the memory that its kept pieces hold in the add store).
int64_t AddStoreBytes(const PieceList& pieces);

struct PieceStoreLimits {
  size_t cacheBytes = size_t{16} << 20;      // file pages kept in memory
  int64_t addMemoryBytes = int64_t{256} << 20;  // add-store bytes in memory before spilling
};

class PieceStore {
 public:
  explicit PieceStore(PieceStoreLimits limits = {}, SpillFileFactory spill = nullptr);
  ~PieceStore();
  PieceStore(const PieceStore&) = delete;
  PieceStore& operator=(const PieceStore&) = delete;

  // ---- Whole content (as ByteStore) ------------------------------------------------------
  void Clear();
  bool ResetToRun(int64_t length, uint8_t value);
  bool ResetToBytes(const uint8_t* bytes, size_t n);
  bool ResetToSource(std::unique_ptr<ByteSource> source);
  // The n bytes of a block the caller filled, taken over without a copy (on failure the
  // block is freed and the content stays as it was).
  bool ResetToBlock(std::unique_ptr<uint8_t[]> block, size_t n);

  // ---- Reads (as ByteStore) --------------------------------------------------------------
  int64_t Length() const;
  bool Empty() const { return Length() == 0; }
  uint64_t Generation() const;
  bool Read(int64_t offset, uint8_t* out, size_t n) const;
  uint8_t ByteAt(int64_t offset) const;
  using SpanVisitor = std::function<bool(const uint8_t* data, size_t n)>;
  // Spans point into add chunks, cache pages or a small buffer of a run's value; each is
  // valid only during its call, and visit must not write to the store.
  bool ForEachSpan(int64_t offset, int64_t length, const SpanVisitor& visit) const;

  // ---- Writes (as ByteStore) -------------------------------------------------------------
  bool Replace(int64_t offset, int64_t length, const uint8_t* bytes, size_t n);
  bool Insert(int64_t offset, const uint8_t* bytes, size_t n) {
    return Replace(offset, 0, bytes, n);
  }
  bool Erase(int64_t offset, int64_t length) { return Replace(offset, length, nullptr, 0); }
  bool Fill(int64_t offset, int64_t length, uint8_t value);
  bool InsertRun(int64_t offset, int64_t count, uint8_t value);
  using TransformOp = std::function<void(uint8_t* bytes, size_t n, int64_t at)>;
  // Copies each part of the range into fresh add-store room and applies op there; every
  // part but the last has an even length.
  bool Transform(int64_t offset, int64_t length, const TransformOp& op);

  bool SourceFailed() const;

  // ---- Pieces, for the undo history ------------------------------------------------------
  // Copies the pieces that make up [offset, offset + length) into *out (replacing what it
  // held), the first and last cut to the range. False when the range is outside.
  bool Pieces(int64_t offset, int64_t length, PieceList* out) const;
  // Appends n bytes to the add store, outside the document, and gives the piece that refers
  // to them (empty for n == 0). Bytes may point into a span this store handed out.
  bool AddToStore(const uint8_t* bytes, size_t n, Piece* out);
  // As Transform, but the transformed copy only goes to the add store: *out refers to it and
  // the document is unchanged (splice it in to make the change).
  bool TransformToStore(int64_t offset, int64_t length, const TransformOp& op, Piece* out);
  // Replaces [offset, offset + eraseLength) by the pieces of insert. When removed is given,
  // it receives (replacing what it held) the pieces that were there, so that
  //   Splice(offset, PiecesLength(insert), *removed, &back)
  // undoes the change and Splice(offset, eraseLength, back, ...) makes it again. The pieces of
  // insert must be ones this store gave out (from Pieces, AddToStore, TransformToStore, a
  // removed list, or Piece::Run). Neighbours that continue each other are merged.
  bool Splice(int64_t offset, int64_t eraseLength, const PieceList& insert,
              PieceList* removed = nullptr);

  // ---- Inspection (tests, benchmarks) ----------------------------------------------------
  size_t PieceCount() const;
  // Whether the tree's counts and sums agree, no piece is empty and no two neighbours
  // continue each other (tests).
  bool Consistent() const;
  // Bytes the store allocated for its tree nodes and its add store in memory (not the page
  // cache).
  size_t AllocatedBytes() const;
  // Bytes of file and spill pages held in the cache now.
  size_t CacheBytes() const;
  // Add-store bytes written so far, and how many of those live in the spill file.
  int64_t AddStoreLength() const;
  int64_t SpilledBytes() const;
  // Test seam: the next `count` allocations the store makes succeed, then they fail with
  // std::bad_alloc inside the store (a negative count: never fail).
  void FailAllocationsAfterForTesting(int64_t count);

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace orvel
