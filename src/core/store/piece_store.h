// ByteStore: the one owner of the document's bytes. The grid and every feature read and write
// the document through it; nothing else holds a pointer into the bytes.
//
// Reads: the length, a generation that changes with every edit (so a reader can tell whether
// what it decoded is still current without comparing bytes or addresses), a copy of a range
// into a caller's buffer, and a walk over a range span by span.
//
// Writes: replace a range by other bytes (of any length), insert, erase, fill a range with one
// value, and transform a range (the byte operations). Each write bumps the generation.
//
// The bytes are held as a sequence of pieces, each a stretch of one of three sources:
//   - the file: a ByteSource read lazily in pages of 64 KiB through a bounded cache;
//   - the add store: bytes written by edits, appended in chunks that never move (past a
//     bound, older chunks move out to a spill file);
//   - a run: length bytes of one value, which costs no memory (New, Fill, inserted runs).
// The pieces live in a B+ tree whose branches keep the byte count of each subtree, so finding
// an offset costs O(log pieces). Neighbouring pieces that continue each other are merged, so a
// run of typing (each byte appended at the add store's end) stays one piece.
//
// On top of the byte-level calls the store gives the undo history piece-level calls: a change
// is kept as the pieces it removed and the pieces it put in, not as bytes, so a Fill over
// 10 GiB is a few records and undoes at once. Pieces stay valid for the store's life (the add
// store never drops bytes, the source never changes), so a removed piece list can be spliced
// back at any later time.
//
// No call throws: a call that cannot be made (a range outside the document, memory
// exhausted) returns false and leaves the content as it was. Positions and lengths are 64-bit
// throughout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/store/byte_source.h"
#include "core/store/piece.h"
#include "core/store/spill_file.h"

namespace orvel {

struct ByteStoreLimits {
  size_t cacheBytes = size_t{16} << 20;      // file pages kept in memory
  int64_t addMemoryBytes = int64_t{256} << 20;  // add-store bytes in memory before spilling
};

class ByteStore {
 public:
  explicit ByteStore(ByteStoreLimits limits = {}, SpillFileFactory spill = nullptr);
  ~ByteStore();
  // The factory of the spill file, for a store made before the platform could give one (the
  // grid's); it makes the file the first time add-store bytes spill from now on.
  void SetSpillFileFactory(SpillFileFactory spill);
  ByteStore(const ByteStore&) = delete;
  ByteStore& operator=(const ByteStore&) = delete;

  // ---- Whole content ---------------------------------------------------------------------
  // Each reset builds the new content first: on failure the old one stays.
  // Empty.
  void Clear();
  // length bytes of one value (New, a fresh grid). Costs no memory for the bytes.
  bool ResetToRun(int64_t length, uint8_t value);
  // A copy of n bytes (tests, small loads).
  bool ResetToBytes(const uint8_t* bytes, size_t n);
  // The n bytes of a block the caller filled (a load, a firmware image), taken over without a
  // copy (on failure the block is freed). A block of nullptr with n == 0 empties the store.
  bool ResetToBlock(std::unique_ptr<uint8_t[]> block, size_t n);
  // A content laid out by layout over a block of n bytes the caller filled (taken over as
  // ResetToBlock does) and runs: a kAdd piece of layout is a stretch of the block (its offset
  // counts from the block's start), a kRun piece a run of its value (a firmware image: the
  // records' bytes and the gaps between them). False, with the old content kept and the block
  // freed, for a kSource piece, a stretch outside the block or a layout too long.
  bool ResetToLayout(std::unique_ptr<uint8_t[]> block, size_t n, const PieceList& layout);
  // The bytes of a source (an open file), read when they are first needed. The store owns
  // the source from here on.
  bool ResetToSource(std::unique_ptr<ByteSource> source);
  // The same content, from now on one piece of source (the file the content was just saved
  // to): the add store stays, and with it every piece a history keeps, which must no longer
  // refer to the old source. False, with nothing changed, when the lengths differ.
  bool RebaseOnSource(std::unique_ptr<ByteSource> source);

  // ---- Reads -----------------------------------------------------------------------------
  int64_t Length() const;
  bool Empty() const { return Length() == 0; }
  // Changes with every write and every reset; never repeats within a store's life.
  uint64_t Generation() const;
  // Copies the n bytes at offset into out. False when the range does not lie inside the
  // document or a source could not be read (out is then zero-filled).
  bool Read(int64_t offset, uint8_t* out, size_t n) const;
  // The n bytes at offset in place, when they are one stretch of the source that the source
  // can show mapped in memory (ByteSource::ViewAt): valid until the next call on the store.
  // nullptr otherwise (other pieces, a source without views, a range outside): Read them then.
  const uint8_t* View(int64_t offset, size_t n) const;
  // Whether any byte of [offset, offset + length) comes from the source (a file) rather than
  // from memory; false for a range outside the document.
  bool ReadsFileIn(int64_t offset, int64_t length) const;
  // The byte at offset, or 0 outside the document or on a failed read.
  uint8_t ByteAt(int64_t offset) const;
  // Calls visit for each span of [offset, offset + length) in order, with a pointer valid only
  // during the call and the span's length (never 0, at most kMaxSpan). visit returns false to
  // stop; a visit that writes to the store should then return false (what the rest of the
  // walk would show is not defined). Returns true when the whole range was visited;
  // false when visit stopped, the range does not lie inside the document, or a source could
  // not be read. Spans point into add chunks, cache pages, a block read for a long walk, or
  // a small buffer of a run's value.
  static constexpr size_t kMaxSpan = size_t{64} << 10;
  using SpanVisitor = std::function<bool(const uint8_t* data, size_t n)>;
  bool ForEachSpan(int64_t offset, int64_t length, const SpanVisitor& visit) const;

  // ---- Writes ----------------------------------------------------------------------------
  // Each write bumps the generation; one that cannot be made returns false and leaves the
  // content as it was.
  // Replaces the length bytes at offset by the n bytes at bytes (n may differ from length;
  // bytes may point into a span this store handed out).
  bool Replace(int64_t offset, int64_t length, const uint8_t* bytes, size_t n);
  bool Insert(int64_t offset, const uint8_t* bytes, size_t n) {
    return Replace(offset, 0, bytes, n);
  }
  bool Erase(int64_t offset, int64_t length) { return Replace(offset, length, nullptr, 0); }
  // Overwrites length bytes at offset with value (costs no memory for the bytes).
  bool Fill(int64_t offset, int64_t length, uint8_t value);
  // Inserts count bytes of value at offset (costs no memory for the bytes).
  bool InsertRun(int64_t offset, int64_t count, uint8_t value);
  // Rewrites the length bytes at offset through op, which is called with writable copies of
  // consecutive parts of the range, in fresh add-store room: op(bytes, n, at) where at is the
  // part's distance from offset. Every part but the last has an even length, so an operation
  // on byte pairs counted from offset never sees a pair split across two calls.
  using TransformOp = std::function<void(uint8_t* bytes, size_t n, int64_t at)>;
  bool Transform(int64_t offset, int64_t length, const TransformOp& op);

  // ---- The source ------------------------------------------------------------------------
  // A source stopped being readable as it was when the store took it (the file was changed
  // by another program, or a read failed), or the spill file could not be read back. The
  // document then must not be saved from it.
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
