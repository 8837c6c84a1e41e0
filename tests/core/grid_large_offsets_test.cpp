// The grid over documents of many GiB, at the offsets where 32-bit halves meet (2^31 - 1,
// 2^31, 2^32 - 1, 2^32, 2^32 + 1): Go to and its status text, the view and a click on the
// cell, keys, bookmarks, Find from the caret with its selection, the checksums' range, typing,
// Replace and Fill with their undo, and the scroll bar of a document with more rows than it
// counts. The documents are computed
// sources (every byte tells its offset) that cost no memory.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/shell/address_parse.h"
#include "core/analysis/checksums.h"
#include "core/fake_host.h"
#include "core/fake_sources.h"
#include "core/editor/grid_search.h"

namespace orvel::test {
namespace {

constexpr int64_t kEdges[] = {(int64_t{1} << 31) - 1, int64_t{1} << 31, (int64_t{1} << 32) - 1,
                              int64_t{1} << 32, (int64_t{1} << 32) + 1};

// A grid of 16 cells a row over a computed document of length bytes.
struct LargeGrid : GridFixture {
  explicit LargeGrid(int64_t length = int64_t{8} << 30) : GridFixture(0) {
    EXPECT_TRUE(grid.BytesForTesting().ResetToSource(std::make_unique<ComputedSource>(length, &log)));
    grid.UpdateAddressColumn();
    grid.UpdateScrollRange();
  }
  static std::string Status(int64_t caret, int64_t first, int64_t last) {
    char text[96];
    std::snprintf(text, sizeof text, "Cell adress: %6llX sel: %llX-%llX",
                  static_cast<unsigned long long>(caret), static_cast<unsigned long long>(first),
                  static_cast<unsigned long long>(last));
    return text;
  }
  // The cell's row lies in view: from the first row to the last, partly visible one.
  bool InView(int64_t cell) {
    const int64_t row = cell / 16;
    return s().firstRow <= row && row <= s().firstRow + host.bar.nPage;
  }
  SourceLog log;
};

TEST(GridLargeOffsets, GoToShowsTheCellAndAClickOnItGivesItBack) {
  LargeGrid f;
  EXPECT_EQ(f.grid.ShownAddressDigits(), 9);  // up to 0x1FFFFFFFF
  for (int64_t edge : kEdges) {
    SCOPED_TRACE(edge);
    char text[32];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(edge));
    const AddressResult r = ParseGoToAddress(text, 0, f.s().caret, f.grid.Length());
    ASSERT_EQ(r.error, AddressError::kNone);
    ASSERT_EQ(r.offset, edge);
    GoToOffset(f.grid, r.offset);
    EXPECT_EQ(f.s().caret, edge);
    EXPECT_EQ(f.s().selStart, edge);
    EXPECT_EQ(f.s().selEnd, edge);
    EXPECT_EQ(f.host.status, f.Status(edge, edge, edge));
    EXPECT_TRUE(f.InView(edge));
    EXPECT_EQ(f.host.bar.nPos, f.s().firstRow);  // 2^29 rows: the bar still counts them

    const Rect cell = f.grid.NumericCellRect(edge);
    ASSERT_GE(cell.top, 0);
    ASSERT_LT(cell.top, f.host.client.bottom);
    f.grid.OnLButtonDown(cell.left + 1, cell.top + 1);
    f.grid.OnLButtonUp();
    EXPECT_EQ(f.s().caret, edge);
  }
  // Go to past the end is refused with the end's address.
  const AddressResult past = ParseGoToAddress("200000000", 0, 0, f.grid.Length());
  EXPECT_EQ(past.error, AddressError::kPastEnd);
}

// Keys step over the edges cell by cell and row by row; Shift extends the selection across
// them; bookmarks on either side are found and jumped to.
TEST(GridLargeOffsets, KeysSelectionAndBookmarksCrossTheEdges) {
  LargeGrid f;
  for (int64_t edge : kEdges) {
    SCOPED_TRACE(edge);
    GoToOffset(f.grid, edge - 1);
    f.grid.OnKeyDown(kKeyRight);
    EXPECT_EQ(f.s().caret, edge);
    f.grid.OnKeyDown(kKeyDown);
    EXPECT_EQ(f.s().caret, edge + 16);
    f.host.shift = true;
    f.grid.OnKeyDown(kKeyUp);
    f.grid.OnKeyDown(kKeyUp);
    f.host.shift = false;
    f.grid.OnKeyUp(0x10);  // Shift let go
    EXPECT_EQ(f.s().caret, edge - 16);
    EXPECT_EQ(f.s().selStart, edge - 16);
    EXPECT_EQ(f.s().selEnd, edge + 16);
    EXPECT_EQ(f.host.status, f.Status(edge - 16, edge - 16, edge + 16));
    EXPECT_TRUE(f.InView(edge - 16));

    ASSERT_TRUE(f.grid.ToggleBookmark(edge));
    GoToOffset(f.grid, 0);
    f.grid.GoToNextBookmark(f.s().caret);
    EXPECT_EQ(f.s().caret, edge);
    EXPECT_TRUE(f.InView(edge));
    EXPECT_TRUE(f.grid.RowHasBookmark(edge / 16 * 16));
    ASSERT_FALSE(f.grid.ToggleBookmark(edge));
  }
}

// Find from the caret selects a match planted across each edge, from either side, and the
// checksums then take exactly the selected bytes.
TEST(GridLargeOffsets, FindSelectsAcrossTheEdgeAndTheChecksumsTakeTheSelection) {
  LargeGrid f;
  const std::vector<uint8_t> planted = {'O', 'r', 'v', 'e', 'l', '|', 'e', 'd', 'g', 'e'};
  SearchPattern p;
  ASSERT_TRUE(MakeSearchPattern("orvel|EDGE", PatternKind::kText, false, &p));
  for (int64_t edge : kEdges) {
    SCOPED_TRACE(edge);
    const int64_t first = edge - 5;
    Poke(f.grid, first, planted);
    GoToOffset(f.grid, first - 3000);
    const SearchHit forward = FindFromCaret(f.grid, p, SearchDirection::kForward);
    EXPECT_EQ(forward.offset, first);
    EXPECT_FALSE(forward.wrapped);
    EXPECT_EQ(f.s().selStart, first);
    EXPECT_EQ(f.s().selEnd, first + 9);
    EXPECT_EQ(f.host.status, f.Status(first, first, first + 9));
    EXPECT_TRUE(SelectionIsMatch(f.grid, p));

    const ChecksumRange range = ChecksumRangeOf(f.s().selStart, f.s().selEnd, f.grid.Length());
    EXPECT_EQ(range.first, first);
    EXPECT_EQ(range.length, 10);
    ChecksumRun run(f.grid.bytes(), range, DigestMaker{});
    run.Finish();
    Crc32 crc;
    crc.Update(planted.data(), planted.size());
    char value[16];
    std::snprintf(value, sizeof value, "%08X", crc.Value());
    EXPECT_EQ(run.Results()[0].value, value);

    GoToOffset(f.grid, first + 3000);
    const SearchHit backward = FindFromCaret(f.grid, p, SearchDirection::kBackward);
    EXPECT_EQ(backward.offset, first);
    EXPECT_EQ(f.s().caret, first);
    Poke(f.grid, first, ContentOf(f.grid, first + 64, 10));  // gone again for the next edge
  }
}

// Typing at each edge changes that one byte and undo gives it back; Replace writes over a
// match across the edge, and a Fill of a selection across it undoes at once.
TEST(GridLargeOffsets, TypingReplaceAndFillAtTheEdgesUndo) {
  LargeGrid f;
  for (int64_t edge : kEdges) {
    SCOPED_TRACE(edge);
    const std::vector<uint8_t> before = ContentOf(f.grid, edge - 8, 16);
    GoToOffset(f.grid, edge);
    f.grid.OnChar('c');
    f.grid.OnChar('3');
    std::vector<uint8_t> typed = before;
    typed[8] = 0xC3;
    EXPECT_EQ(ContentOf(f.grid, edge - 8, 16), typed);
    EXPECT_EQ(f.s().caret, edge + 1);
    EXPECT_EQ(f.s().modified, 1);
    ASSERT_TRUE(f.grid.Undo());
    EXPECT_EQ(ContentOf(f.grid, edge - 8, 16), before);
    EXPECT_EQ(f.s().caret, edge);
    EXPECT_EQ(f.s().modified, 0);

    SearchPattern p, r;
    ASSERT_TRUE(MakeReplacement("WXYZ", PatternKind::kText, &r));
    p.value.assign(before.begin() + 6, before.begin() + 10);  // the bytes edge-2 .. edge+1
    p.mask.assign(4, kExactMask);
    f.grid.SelectRange(edge - 2, edge + 1);
    // The search for the next match that follows is stopped at its first chunk: it would read
    // all 8 GiB.
    SearchOptions once;
    once.progress = [](uint64_t, uint64_t) { return false; };
    EXPECT_TRUE(ReplaceAndFindNext(f.grid, p, r, SearchDirection::kForward, once).replaced);
    EXPECT_EQ(ContentOf(f.grid, edge - 2, 4), (std::vector<uint8_t>{'W', 'X', 'Y', 'Z'}));
    ASSERT_TRUE(f.grid.Undo());
    EXPECT_EQ(ContentOf(f.grid, edge - 8, 16), before);

    f.grid.SelectRange(edge - 3, edge + 3);
    f.grid.ApplyToSelection(0x00, kFill);
    EXPECT_EQ(ContentOf(f.grid, edge - 3, 7), std::vector<uint8_t>(7, 0x00));
    EXPECT_EQ(f.grid.bytes().ByteAt(edge - 4), before[4]);
    EXPECT_EQ(f.grid.bytes().ByteAt(edge + 4), before[12]);
    ASSERT_TRUE(f.grid.Undo());
    EXPECT_EQ(ContentOf(f.grid, edge - 8, 16), before);
  }
}

// 64 GiB: 2^32 rows, more than the bar counts. The thumb's ends are the first and the last
// row, its middle the middle; a line is one row and a page the rows in view; Ctrl+Page Down
// reaches the last cell with the thumb at the end.
TEST(GridLargeOffsets, ScrollBarScaledForRowsItCannotCount) {
  const int64_t length = int64_t{64} << 30;
  LargeGrid f(length);
  ASSERT_TRUE(f.grid.ScrollBarScaled());
  EXPECT_EQ(f.host.bar.nMax, kScrollBarLimit);
  const int32_t page = f.host.bar.nPage;
  ASSERT_GT(page, 0);
  const int32_t maxPos = f.host.bar.nMax - page + 1;
  const int64_t lastFirst = f.grid.MaxFirstRow();
  EXPECT_EQ(lastFirst, (length / 16 - 1) - page);  // the last row as the last whole row

  f.host.trackPos = maxPos;
  f.grid.OnVScroll(kThumbTrack);
  EXPECT_EQ(f.s().firstRow, lastFirst);
  EXPECT_EQ(f.host.bar.nPos, maxPos);
  f.grid.OnVScroll(kLineUp);
  EXPECT_EQ(f.s().firstRow, lastFirst - 1);
  f.grid.OnVScroll(kLineDown);
  EXPECT_EQ(f.s().firstRow, lastFirst);
  f.grid.OnVScroll(kLineDown);  // at the end already
  EXPECT_EQ(f.s().firstRow, lastFirst);
  f.grid.OnVScroll(kPageUp);
  EXPECT_EQ(f.s().firstRow, lastFirst - (page + 1));
  EXPECT_EQ(f.host.bar.nPos, ScrollPosOfRow(lastFirst - (page + 1), lastFirst, maxPos));

  f.host.trackPos = maxPos / 2;
  f.grid.OnVScroll(kThumbTrack);
  EXPECT_EQ(f.s().firstRow, RowOfScrollPos(maxPos / 2, lastFirst, maxPos));
  EXPECT_NEAR(double(f.s().firstRow), double(lastFirst) / 2, double(lastFirst) / maxPos + 1);
  EXPECT_EQ(f.host.bar.nPos, maxPos / 2);
  f.grid.OnVScroll(kTop);
  EXPECT_EQ(f.s().firstRow, 0);
  EXPECT_EQ(f.host.bar.nPos, 0);

  f.host.ctrl = true;
  f.grid.OnKeyDown(kKeyNext);
  f.host.ctrl = false;
  EXPECT_EQ(f.s().caret, length - 1);
  EXPECT_EQ(f.s().firstRow, lastFirst);
  EXPECT_EQ(f.host.bar.nPos, maxPos);
  f.grid.OnKeyDown(kKeyUp);
  EXPECT_EQ(f.s().caret, length - 17);
  EXPECT_EQ(f.s().firstRow, lastFirst);

  // Go to the middle: the bar's position is the row's.
  GoToOffset(f.grid, length / 2);
  EXPECT_TRUE(f.InView(length / 2));
  EXPECT_EQ(f.host.bar.nPos, ScrollPosOfRow(f.s().firstRow, lastFirst, maxPos));
}

}  // namespace
}  // namespace orvel::test
