// Bookmarks: toggling, walking, rows by view mode, row clearing and the repaint strips.
#include <gtest/gtest.h>

#include "core/fake_host.h"

namespace orvel::test {

TEST(Bookmarks, ToggleAddsThenRemovesAndRepaintsTheCellStrip) {
  GridFixture f(0x100);
  // Drops whatever setting up the fixture repainted, so that the list compared below holds the two
  // toggles' strips alone.
  f.host.invalidated.clear();
  // The return value is the cell's new state: true once the bookmark is set, false once it is
  // removed.
  EXPECT_TRUE(f.grid.ToggleBookmark(0x12));
  EXPECT_TRUE(f.grid.IsBookmarked(0x12));
  EXPECT_EQ(f.grid.BookmarkCount(), 1);
  EXPECT_FALSE(f.grid.ToggleBookmark(0x12));
  EXPECT_EQ(f.grid.BookmarkCount(), 0);
  // Row 1 from the address column to the right edge of column 2.
  const Rect strip{0, 17, 56 + 3 * 24, 35};
  EXPECT_EQ(f.host.invalidated, (std::vector<Rect>{strip, strip}));
}

TEST(Bookmarks, NextAndPriorNeverGiveTheCellItself) {
  GridFixture f(0x100);
  for (int32_t c : {0x10, 0x20, 0x30}) f.grid.ToggleBookmark(c);
  // -1 means no bookmark on that side. The start cell need not be bookmarked itself: from 0x18 the
  // neighbours are 0x20 and 0x10.
  struct Case { int32_t cell, next, prior; } cases[] = {
      {0x20, 0x30, 0x10}, {0x30, -1, 0x20}, {0x10, 0x20, -1},
      {0x18, 0x20, 0x10}, {0x00, 0x10, -1}, {0xFF, -1, 0x30},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(f.grid.NextBookmark(c.cell), c.next) << c.cell;
    EXPECT_EQ(f.grid.PriorBookmark(c.cell), c.prior) << c.cell;
  }
  EXPECT_EQ(f.grid.BookmarkCount(), 3);

  f.grid.GoToCell(0x18);
  f.grid.GoToNextBookmark(f.s().caret);
  EXPECT_EQ(f.s().caret, 0x20);
  // The jump moves the caret as a normal move does, leaving the old cell in prevCaret.
  EXPECT_EQ(f.s().prevCaret, 0x18);
  f.grid.GoToPriorBookmark(0x10);  // none before: nothing happens
  EXPECT_EQ(f.s().caret, 0x20);
}

TEST(Bookmarks, RowsFollowTheViewModesColumnCount) {
  GridFixture f(0x100);
  f.grid.ToggleBookmark(0x05);
  f.grid.ToggleBookmark(0x1F);
  int64_t cells[16];
  // A hex row has 16 cells and a binary row 8, so bookmark 0x1F is in hex row 0x10..0x1F but in
  // binary row 0x18..0x1F, and binary row 0x10..0x17 is empty.
  struct Case { int mode; int32_t rowFirstCell; std::vector<int64_t> inRow; } cases[] = {
      {kHex, 0x00, {0x05}}, {kHex, 0x10, {0x1F}}, {kHex, 0x20, {}},
      {kBin, 0x00, {0x05}}, {kBin, 0x18, {0x1F}}, {kBin, 0x10, {}},  // rows 0 and 3
  };
  // The bookmarks are set once, before the loop: changing the view mode must keep them and only
  // regroup them into other rows.
  for (const Case& c : cases) {
    f.grid.SetViewMode(c.mode);
    const int32_t n = f.grid.ListRowBookmarks(c.rowFirstCell, cells, 16);
    EXPECT_EQ(std::vector<int64_t>(cells, cells + n), c.inRow) << c.mode << " " << c.rowFirstCell;
    EXPECT_EQ(f.grid.RowHasBookmark(c.rowFirstCell), !c.inRow.empty());
  }
}

TEST(Bookmarks, ListRespectsCapacity) {
  GridFixture f(0x100);
  for (int32_t c = 0x10; c < 0x20; c += 2) f.grid.ToggleBookmark(c);  // 8 in row 1
  // The fourth slot keeps its -1 only if the listing stops at the capacity of 3, though the row
  // holds 8 bookmarks.
  int64_t cells[4] = {-1, -1, -1, -1};
  // Any cell of a row names the row: from 0x1A the list still starts at 0x10, in ascending order.
  EXPECT_EQ(f.grid.ListRowBookmarks(0x1A, cells, 3), 3);
  EXPECT_EQ((std::vector<int64_t>(cells, cells + 4)), (std::vector<int64_t>{0x10, 0x12, 0x14, -1}));
  EXPECT_EQ(f.grid.ListRowBookmarks(0x1A, cells, 0), 0);
}

TEST(Bookmarks, ClearRowKeepsNeighboursAndRepaintsTheRow) {
  GridFixture f(0x100);
  // 0x10 and 0x1F are the first and last cells of row 1; 0x0F and 0x20 touch it from outside, so
  // an error of one cell at either end changes the count or removes a neighbour.
  for (int32_t c : {0x0F, 0x10, 0x1F, 0x20}) f.grid.ToggleBookmark(c);
  f.host.invalidated.clear();
  f.grid.ClearRowBookmarks(0x15);
  EXPECT_EQ(f.grid.BookmarkCount(), 2);
  EXPECT_TRUE(f.grid.IsBookmarked(0x0F));
  EXPECT_TRUE(f.grid.IsBookmarked(0x20));
  EXPECT_EQ(f.host.invalidated, (std::vector<Rect>{{0, 17, 640, 35}}));

  f.host.invalidated.clear();
  f.grid.ClearRowBookmarks(0x15);  // nothing left in the row: no repaint
  EXPECT_TRUE(f.host.invalidated.empty());

  f.grid.ClearAllBookmarks();
  EXPECT_EQ(f.grid.BookmarkCount(), 0);
  EXPECT_EQ(f.host.invalidated, (std::vector<Rect>{f.host.client}));
}

TEST(Bookmarks, EmptyStoreQueries) {
  GridFixture f(0x100);
  int64_t cells[1];
  EXPECT_EQ(f.grid.NextBookmark(0), -1);
  EXPECT_EQ(f.grid.PriorBookmark(0x50), -1);
  EXPECT_FALSE(f.grid.RowHasBookmark(0));
  EXPECT_EQ(f.grid.ListRowBookmarks(0, cells, 1), 0);
  f.grid.GoToCell(7);
  f.grid.GoToNextBookmark(7);
  f.grid.GoToPriorBookmark(7);
  EXPECT_EQ(f.s().caret, 7);
}

TEST(Bookmarks, CellsOrderAcross32BitsUpToTheTopOfTheRange) {
  // Cells past 2^31 and 2^32 keep their order, and the last row of the 64-bit range, whose end
  // lies past the largest cell, holds its bookmarks. A negative cell is no cell.
  GridFixture f(16);
  // The buffer has 16 cells, yet these toggles succeed: the bookmarks are not limited by the
  // buffer's length.
  for (int64_t c : {int64_t{0x7FFFFFFE}, int64_t{0x80000000}, int64_t{0xFFFFFFFF},
                    int64_t{0x100000000}, INT64_MAX - 1})
    EXPECT_TRUE(f.grid.ToggleBookmark(c)) << c;
  EXPECT_FALSE(f.grid.ToggleBookmark(-1));
  EXPECT_FALSE(f.grid.IsBookmarked(-1));
  EXPECT_EQ(f.grid.NextBookmark(0x10), 0x7FFFFFFE);
  EXPECT_EQ(f.grid.NextBookmark(0x80000000), 0xFFFFFFFF);
  EXPECT_EQ(f.grid.NextBookmark(0xFFFFFFFF), 0x100000000);
  EXPECT_EQ(f.grid.PriorBookmark(0x100000000), 0xFFFFFFFF);
  // INT64_MAX is a valid place to search from, although it has no bookmark itself.
  EXPECT_EQ(f.grid.PriorBookmark(INT64_MAX), INT64_MAX - 1);
  int64_t cells[2];
  EXPECT_EQ(f.grid.ListRowBookmarks(0xFFFFFFF5, cells, 2), 1);  // row 0xFFFFFFF0..0xFFFFFFFF
  EXPECT_EQ(cells[0], 0xFFFFFFFF);
  // The last row starts at INT64_MAX - 15, so first cell plus 16 would be 2^63, which overflows
  // int64_t. The bookmark at INT64_MAX - 1 must be found, and then cleared, without computing that
  // end.
  EXPECT_TRUE(f.grid.RowHasBookmark(INT64_MAX));
  f.grid.ClearRowBookmarks(INT64_MAX);
  EXPECT_FALSE(f.grid.IsBookmarked(INT64_MAX - 1));
  EXPECT_TRUE(f.grid.IsBookmarked(0x100000000));
}

}  // namespace orvel::test
