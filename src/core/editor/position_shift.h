// Where positions go when the document's length changes at one place. Everything that holds
// a byte position (caret, selection, anchor, previous caret, bookmarks, a firmware image's
// covered ranges) is carried over a change with these, so it keeps pointing at the same bytes.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "core/formats/firmware_image.h"

namespace orvel {

// One change at one place: at offset, removed bytes were taken out and inserted bytes put in
// their place. An insert removes none, an erase inserts none, a replacement of a different
// length does both. The bytes of [offset, offset + min(removed, inserted)) count as the same
// bytes rewritten; the rest of the removed range is gone.
struct Splice {
  int64_t offset = 0;
  int64_t removed = 0;
  int64_t inserted = 0;

  static Splice Insert(int64_t offset, int64_t count) { return {offset, 0, count}; }
  static Splice Erase(int64_t offset, int64_t count) { return {offset, count, 0}; }
  int64_t RemovedEnd() const { return offset + removed; }
  int64_t InsertedEnd() const { return offset + inserted; }
  int64_t Delta() const { return inserted - removed; }
  // The position is one of the removed bytes that the inserted ones do not take the place of.
  bool Drops(int64_t pos) const { return pos >= offset + inserted && pos < offset + removed; }
};

// A byte position after the change. Before offset it stays; from the end of the removed range
// on it moves by Delta() (so a byte an insert lands in front of moves on with its byte); a
// rewritten byte stays; a dropped byte gives the first byte after the change (InsertedEnd()).
int64_t ShiftPosition(int64_t pos, const Splice& change);

// An inclusive range of positions, such as the selection.
struct PositionRange {
  int64_t first = 0;
  int64_t last = 0;
  friend bool operator==(const PositionRange&, const PositionRange&) = default;
};
// The range after the change: its surviving bytes, from the first to the last of them. When
// every byte of it was dropped it collapses onto the first byte after the change.
PositionRange ShiftRange(PositionRange range, const Splice& change);

// Bookmarks after the change: a dropped one goes, the others move as ShiftPosition says. Only
// the bookmarks from offset on are touched, each changed in place.
// Made for the grid's sets of cells (std::set<int64_t> and std::set<uint32_t>).
template <typename Cell>
void ShiftBookmarks(std::set<Cell>& bookmarks, const Splice& change);

// A firmware image's covered ranges (absolute addresses, base + offset) after the change, so
// that a save writes the data where it now is. The removed bytes leave their ranges (which
// shrink, go, or join when the gap between them went); inserted bytes join a range that
// holds or touches the place they went in (first <= offset <= end), and otherwise lie in a
// gap, where a save writes them unless they are 0xFF. The result stays sorted, disjoint and
// never adjacent.
void ShiftCoveredRanges(std::vector<AddressRange>& covered, int64_t base, const Splice& change);

}  // namespace orvel
