// Positions carried over a change of the document's length.
//
// Every change reduces to one plain insert or one plain erase at a single place: a replacement
// rewrites min(removed, inserted) bytes in place, then either erases the rest of the removed
// bytes after them or inserts the rest of the inserted ones there.
#include "core/editor/position_shift.h"

#include <algorithm>
#include <limits>

namespace orvel {

namespace {

struct PlainChange {
  int64_t at = 0;     // where the bytes go in or come out
  int64_t count = 0;  // > 0 inserted, < 0 erased, 0 nothing
};

PlainChange Plain(const Splice& c) {
  const int64_t kept = std::min(c.removed, c.inserted);
  return {c.offset + kept, c.inserted - c.removed};
}

}  // namespace

int64_t ShiftPosition(int64_t pos, const Splice& change) {
  const PlainChange p = Plain(change);
  if (pos < p.at || p.count == 0) return pos;
  if (p.count > 0) return pos + p.count;
  return pos < p.at - p.count ? p.at : pos + p.count;
}

PositionRange ShiftRange(PositionRange range, const Splice& change) {
  const PlainChange p = Plain(change);
  if (p.count >= 0) return {ShiftPosition(range.first, change), ShiftPosition(range.last, change)};
  const int64_t erasedEnd = p.at - p.count;
  const int64_t first = ShiftPosition(range.first, change);
  // A last byte that went gives the last byte before the erased range.
  const int64_t last = range.last >= p.at && range.last < erasedEnd ? p.at - 1
                                                                    : ShiftPosition(range.last, change);
  if (last < first) return {first, first};
  return {first, last};
}

template <typename Cell>
void ShiftBookmarks(std::set<Cell>& bookmarks, const Splice& change) {
  const PlainChange p = Plain(change);
  if (p.count == 0) return;
  const auto lowerBound = [&bookmarks](int64_t at) {
    if (at <= 0) return bookmarks.begin();
    if (static_cast<uint64_t>(at) > static_cast<uint64_t>(std::numeric_limits<Cell>::max())) return bookmarks.end();
    return bookmarks.lower_bound(static_cast<Cell>(at));
  };
  auto from = lowerBound(p.at);
  if (p.count < 0) from = bookmarks.erase(from, lowerBound(p.at - p.count));
  // Every key from here on moves by the same amount and stays above every key before it
  // (those are below p.at; the moved ones end at p.at or above), so the order of the set is
  // kept and each key can be changed where it stands. The keys are the set's own, not const
  // objects; only the iterator hands them out as const.
  for (auto it = from; it != bookmarks.end(); ++it)
    const_cast<Cell&>(*it) = static_cast<Cell>(static_cast<int64_t>(*it) + p.count);
}

template void ShiftBookmarks(std::set<int64_t>&, const Splice&);
template void ShiftBookmarks(std::set<uint32_t>&, const Splice&);

void ShiftCoveredRanges(std::vector<AddressRange>& covered, int64_t base, const Splice& change) {
  const PlainChange p = Plain(change);
  if (p.count == 0) return;
  const uint64_t at = static_cast<uint64_t>(base + p.at);
  if (p.count > 0) {
    const uint64_t n = static_cast<uint64_t>(p.count);
    for (AddressRange& r : covered) {
      if (r.first > at) {
        r.first += n;
        r.end += n;
      } else if (r.end >= at) {
        r.end += n;  // the new bytes go in inside it or right at its edge
      }
    }
    NormalizeRanges(covered);
    return;
  }
  const uint64_t end = at + static_cast<uint64_t>(-p.count);
  const uint64_t n = end - at;
  std::vector<AddressRange> out;
  out.reserve(covered.size());
  for (const AddressRange& r : covered) {
    AddressRange kept = r;
    if (r.end <= at) {
      // before the erased bytes
    } else if (r.first >= end) {
      kept.first -= n;
      kept.end -= n;
    } else {
      // It overlaps the erased bytes: what was before them and what was after them.
      kept.first = std::min(r.first, at);
      kept.end = r.end > end ? r.end - n : at;
    }
    if (kept.end > kept.first) out.push_back(kept);
  }
  NormalizeRanges(out);  // ranges whose gap went are adjacent now
  covered = std::move(out);
}

}  // namespace orvel
