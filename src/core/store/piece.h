// The ground floor of the store: a piece (a stretch of the file or the add store, or a run of
// one value), a list of pieces, and the allocation budget every part of the store draws from.
// The store's parts (the piece tree, the add store, the page cache) include only this header,
// never the store's public one.
#pragma once

#include <cstdint>
#include <new>
#include <vector>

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
inline int64_t PiecesLength(const PieceList& pieces) {
  int64_t total = 0;
  for (const Piece& p : pieces) total += p.length;
  return total;
}

// How many add-store bytes the pieces refer to (counted once per piece; the history uses it
// for the memory that its kept pieces hold in the add store).
inline int64_t AddStoreBytes(const PieceList& pieces) {
  int64_t total = 0;
  for (const Piece& p : pieces)
    if (p.kind() == Piece::kAdd) total += p.length;
  return total;
}

namespace detail {

// Allocation budget: a test seam that makes the store's allocations fail after a count.
struct AllocBudget {
  int64_t left = -1;  // negative: unlimited
  // Throws std::bad_alloc when the budget is spent.
  void Take() {
    if (left == 0) throw std::bad_alloc();
    if (left > 0) --left;
  }
};

}  // namespace detail

}  // namespace orvel
