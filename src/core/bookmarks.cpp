// Bookmarks: an ordered set of cells (ordered as unsigned values). Rows are not stored;
// the row of a bookmark is computed at each query with the current view mode's column
// count, so a change of view mode regroups the bookmarks without touching the set.
#include <cstdint>
#include <iterator>

#include "core/grid.h"

namespace orvel {

// Rows are ranges of consecutive unsigned cell values, so the set holds each row's
// bookmarks together and two lookups find them.
std::pair<Grid::BookmarkIter, Grid::BookmarkIter> Grid::RowBookmarks(int32_t cell) const {
  const uint64_t columns = static_cast<uint32_t>(s_.columnsByMode[s_.viewMode]);
  const uint64_t first = static_cast<uint32_t>(cell) / columns * columns;
  const uint64_t end = first + columns;
  const auto from = bookmarks_.lower_bound(static_cast<uint32_t>(first));
  const auto to = end > UINT32_MAX ? bookmarks_.end() : bookmarks_.lower_bound(uint32_t(end));
  return {from, to};
}

bool Grid::IsBookmarked(int32_t cell) const {
  return bookmarks_.count(static_cast<uint32_t>(cell)) != 0;
}

bool Grid::ToggleBookmark(int32_t cell) {
  Rect strip = NumericCellRect(cell);  // the row's address column up to the cell's right edge
  strip.left = 0;
  const auto [it, added] = bookmarks_.insert(static_cast<uint32_t>(cell));
  if (!added) bookmarks_.erase(it);
  host_.Invalidate(&strip, false);
  return added;
}

int32_t Grid::NextBookmark(int32_t cell) const {
  const auto it = bookmarks_.upper_bound(static_cast<uint32_t>(cell));
  return it == bookmarks_.end() ? -1 : static_cast<int32_t>(*it);
}

int32_t Grid::PriorBookmark(int32_t cell) const {
  const auto it = bookmarks_.lower_bound(static_cast<uint32_t>(cell));
  return it == bookmarks_.begin() ? -1 : static_cast<int32_t>(*std::prev(it));
}

void Grid::GoToNextBookmark(int32_t cell) {
  const int32_t target = NextBookmark(cell);
  if (target != -1) GoToCell(target);
}

void Grid::GoToPriorBookmark(int32_t cell) {
  const int32_t target = PriorBookmark(cell);
  if (target != -1) GoToCell(target);
}

bool Grid::RowHasBookmark(int32_t cell) const {
  const auto [from, to] = RowBookmarks(cell);
  return from != to;
}

// One lookup, the row's first cell; its bookmarks follow it in the set. Painting asks this
// once per row.
int32_t Grid::ListRowBookmarks(int32_t cell, int32_t* cells, int32_t capacity) const {
  const uint64_t columns = static_cast<uint32_t>(s_.columnsByMode[s_.viewMode]);
  const uint64_t first = static_cast<uint32_t>(cell) / columns * columns;
  const uint64_t end = first + columns;
  int32_t count = 0;
  for (auto it = bookmarks_.lower_bound(static_cast<uint32_t>(first));
       it != bookmarks_.end() && *it < end && count < capacity; ++it)
    cells[count++] = static_cast<int32_t>(*it);
  return count;
}

void Grid::ClearRowBookmarks(int32_t cell) {
  const auto [from, to] = RowBookmarks(cell);
  if (from == to) return;  // no bookmark in this row: nothing to repaint
  bookmarks_.erase(from, to);
  Rect strip = NumericCellRect(cell);  // the whole row
  strip.left = 0;
  strip.right = host_.ClientRect().right;
  host_.Invalidate(&strip, false);
}

void Grid::ClearAllBookmarks() {
  bookmarks_.clear();
  host_.Invalidate(nullptr, false);
}

}  // namespace orvel
