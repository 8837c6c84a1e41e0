// Bookmarks: an ordered set of cells. Rows are not stored;
// the row of a bookmark is computed at each query with the current view mode's column
// count, so a change of view mode regroups the bookmarks without touching the set.
#include <cstdint>
#include <iterator>

#include "core/editor/grid.h"

namespace orvel {

// A row is a range of consecutive cells, so the set holds each row's bookmarks together and
// two lookups find them. A row that would end past the largest cell ends with the set.
std::pair<Grid::BookmarkIter, Grid::BookmarkIter> Grid::RowBookmarks(int64_t cell) const {
  const int64_t columns = s_.columnsByMode[s_.viewMode];
  const int64_t first = cell / columns * columns;
  const auto from = bookmarks_.lower_bound(first);
  const auto to = first > INT64_MAX - columns ? bookmarks_.end() : bookmarks_.lower_bound(first + columns);
  return {from, to};
}

bool Grid::IsBookmarked(int64_t cell) const { return bookmarks_.count(cell) != 0; }

bool Grid::ToggleBookmark(int64_t cell) {
  if (cell < 0) return false;
  Rect strip = NumericCellRect(cell);  // the row's address column up to the cell's right edge
  strip.left = 0;
  const auto [it, added] = bookmarks_.insert(cell);
  if (!added) bookmarks_.erase(it);
  host_.Invalidate(&strip, false);
  return added;
}

int64_t Grid::NextBookmark(int64_t cell) const {
  const auto it = bookmarks_.upper_bound(cell);
  return it == bookmarks_.end() ? -1 : *it;
}

int64_t Grid::PriorBookmark(int64_t cell) const {
  const auto it = bookmarks_.lower_bound(cell);
  return it == bookmarks_.begin() ? -1 : *std::prev(it);
}

void Grid::GoToNextBookmark(int64_t cell) {
  const int64_t target = NextBookmark(cell);
  if (target != -1) GoToCell(target);
}

void Grid::GoToPriorBookmark(int64_t cell) {
  const int64_t target = PriorBookmark(cell);
  if (target != -1) GoToCell(target);
}

bool Grid::RowHasBookmark(int64_t cell) const {
  const auto [from, to] = RowBookmarks(cell);
  return from != to;
}

// One lookup, the row's first cell; its bookmarks follow it in the set. Painting asks this
// once per row.
int32_t Grid::ListRowBookmarks(int64_t cell, int64_t* cells, int32_t capacity) const {
  const int64_t columns = s_.columnsByMode[s_.viewMode];
  const int64_t first = cell / columns * columns;
  // A row that would end past the largest cell ends with the set.
  const int64_t last = first > INT64_MAX - columns ? INT64_MAX : first + columns - 1;
  int32_t count = 0;
  for (auto it = bookmarks_.lower_bound(first); it != bookmarks_.end() && *it <= last && count < capacity; ++it)
    cells[count++] = *it;
  return count;
}

void Grid::ClearRowBookmarks(int64_t cell) {  const auto [from, to] = RowBookmarks(cell);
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
