// ByteStore: the one owner of the document's bytes. The grid and every feature read and write
// the document through it; nothing else holds a pointer into the bytes.
//
// Reads: the length, a generation that changes with every edit (so a reader can tell whether
// what it decoded is still current without comparing bytes or addresses), a copy of a range
// into a caller's buffer, and a walk over a range span by span.
//
// Writes: replace a range by other bytes (of any length), insert, erase, fill a range with one
// value, and transform a range in place (the byte operations). Each write bumps the
// generation. A write that cannot be made (a range outside the document, memory exhausted)
// returns false and leaves the content as it was.
//
// Positions and lengths are 64-bit throughout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/byte_source.h"

namespace orvel {

class ByteStore {
 public:
  ByteStore();
  ~ByteStore();
  ByteStore(const ByteStore&) = delete;
  ByteStore& operator=(const ByteStore&) = delete;

  // ---- Whole content -----------------------------------------------------------------
  // Empty.
  void Clear();
  // length bytes of one value (New, a fresh grid). Costs no memory for the bytes.
  bool ResetToRun(int64_t length, uint8_t value);
  // A copy of n bytes (tests, small loads).
  bool ResetToBytes(const uint8_t* bytes, size_t n);
  // The n bytes of a block the caller filled (a load, a firmware image), taken over without a
  // copy. A block of nullptr empties the store.
  bool ResetToBlock(std::unique_ptr<uint8_t[]> block, size_t n);
  // The bytes of a source (an open file), read when they are first needed. The store owns
  // the source from here on.
  bool ResetToSource(std::unique_ptr<ByteSource> source);

  // ---- Reads -------------------------------------------------------------------------
  int64_t Length() const;
  bool Empty() const { return Length() == 0; }
  // Changes with every write and every reset; never repeats within a store's life.
  uint64_t Generation() const;
  // Copies the n bytes at offset into out. False when the range does not lie inside the
  // document or a source could not be read (out is then zero-filled).
  bool Read(int64_t offset, uint8_t* out, size_t n) const;
  // The byte at offset, or 0 outside the document or on a failed read.
  uint8_t ByteAt(int64_t offset) const;
  // Calls visit for each span of [offset, offset + length) in order, with a pointer valid only
  // during the call and the span's length (never 0). visit returns false to stop. Returns true
  // when the whole range was visited; false when visit stopped, the range does not lie inside
  // the document, or a source could not be read.
  using SpanVisitor = std::function<bool(const uint8_t* data, size_t n)>;
  bool ForEachSpan(int64_t offset, int64_t length, const SpanVisitor& visit) const;

  // ---- Writes ------------------------------------------------------------------------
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
  // consecutive parts of the range: op(bytes, n, at) where at is the part's distance from
  // offset. Every part but the last has an even length, so an operation on byte pairs
  // counted from offset never sees a pair split across two calls.
  using TransformOp = std::function<void(uint8_t* bytes, size_t n, int64_t at)>;
  bool Transform(int64_t offset, int64_t length, const TransformOp& op);

  // ---- The source --------------------------------------------------------------------
  // A source stopped being readable as it was when the store took it (the file was changed
  // by another program, or a read failed). The document then must not be saved from it.
  bool SourceFailed() const;

  // The whole content as one writable block, for the undo history alone: its steps are
  // applied to a flat buffer (History::Record, Undo and Redo take one). The one place that
  // still sees the bytes as a flat block; it goes when the history keeps pieces. The caller
  // writes through the pointer, so the call counts as a write (the generation changes).
  // nullptr for an empty store.
  uint8_t* FlatBlockForHistory();

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace orvel
