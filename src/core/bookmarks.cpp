// Stub: bookmarks (to be written).
#include "core/grid.h"
namespace orvel {
bool Grid::IsBookmarked(int32_t) const { return false; }
bool Grid::ToggleBookmark(int32_t) { return false; }
int32_t Grid::NextBookmark(int32_t) const { return -1; }
int32_t Grid::PriorBookmark(int32_t) const { return -1; }
void Grid::GoToNextBookmark(int32_t) {}
void Grid::GoToPriorBookmark(int32_t) {}
bool Grid::RowHasBookmark(int32_t) const { return false; }
int32_t Grid::ListRowBookmarks(int32_t, int32_t*, int32_t) const { return 0; }
void Grid::ClearRowBookmarks(int32_t) {}
void Grid::ClearAllBookmarks() {}
int32_t Grid::BookmarkRowOf(uint32_t) const { return 0; }
}  // namespace orvel
