// Mouse selection, auto-scroll and scroll requests, with the reference font: charWidth 8,
// rowHeight 17, address column 56 wide, Hex cells 24 wide (first digit at +4), ASCII pane
// from x 445; the client area holds 20 rows (nPage 19).
#include <gtest/gtest.h>

#include "core/fake_host.h"

namespace orvel::test {
namespace {

constexpr int32_t kRow = 17;

// A y inside the given screen row.
int32_t RowY(int32_t screenRow) { return screenRow * kRow + 5; }
// An x on digit d of column c of the numeric pane in Hex mode.
int32_t HexX(int32_t c, int32_t d = 0) { return 56 + c * 24 + 4 + d * 8 + 1; }

void Click(GridFixture& f, int32_t x, int32_t y) {
  f.grid.OnLButtonDown(x, y);
  f.grid.OnLButtonUp();
}

struct Selection {
  int32_t start, end, caret;
  bool operator==(const Selection&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Selection& s) {
  return o << s.start << ".." << s.end << " caret " << s.caret;
}
Selection Sel(GridFixture& f) { return {f.s().selStart, f.s().selEnd, f.s().caret}; }

}  // namespace

TEST(Mouse, PressPutsTheCaretOnTheCellDigitAndPaneUnderThePointer) {
  struct Case {
    const char* what;
    int mode;
    int32_t length, x, y;
    int32_t cell, digit, inAscii;
    int32_t asciiPaneEnabled = 1;
  } cases[] = {
      {"second digit of a Hex cell", kHex, 4096, HexX(5, 1), RowY(2), 0x25, 1, 0},
      {"first digit of a Hex cell", kHex, 4096, HexX(5, 0), RowY(2), 0x25, 0, 0},
      {"address column: column 0, digit 0", kHex, 4096, 10, RowY(3), 0x30, 0, 0},
      {"negative x: column 0, digit 0", kHex, 4096, -300, RowY(1), 0x10, 0, 0},
      {"gap after the last cell: last digit", kHex, 4096, 56 + 16 * 24 + 2, RowY(0), 0x0F, 1, 0},
      {"ASCII pane, character 3", kHex, 4096, 445 + 3 * 8 + 2, RowY(1), 0x13, 0, 1},
      {"ASCII pane right of the last character", kHex, 4096, 620, RowY(2), 0x2F, 0, 1},
      {"below the last row, past its last cell: last digit", kHex, 40, HexX(10), 300, 39, 1, 0},
      {"below the last row, short column", kHex, 40, HexX(3), 300, 35, 0, 0},
      {"Bin digit 5", kBin, 4096, 56 + 2 * 72 + 4 + 5 * 8 + 1, RowY(1), 10, 5, 0},
      {"Dec digit 2", kDec, 4096, 56 + 32 + 4 + 16 + 1, RowY(0), 1, 2, 0},
      {"ASCII pane disabled: its x maps to the last column", kHex, 4096, 450, RowY(1), 0x1F, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GridFixture f(c.length);
    f.grid.SetViewMode(c.mode);
    f.s().asciiPaneEnabled = c.asciiPaneEnabled;
    Click(f, c.x, c.y);
    EXPECT_EQ(Sel(f), (Selection{c.cell, c.cell, c.cell}));
    EXPECT_EQ(f.s().digitIndex, c.digit);
    EXPECT_EQ(f.s().caretInAscii, c.inAscii);
  }
}

TEST(Mouse, PressHidesTheCaretAndHoldsTheCaptureUntilTheRelease) {
  GridFixture f;
  f.grid.OnLButtonDown(HexX(1), RowY(1));
  EXPECT_EQ(f.host.focusRequests, 1);
  EXPECT_EQ(f.host.caretHidden, 1);
  EXPECT_TRUE(f.host.captured);
  EXPECT_EQ(f.s().extendSelection, 1);
  EXPECT_EQ(f.host.status, "Cell adress:     11 sel: 11-11");
  f.host.shift = true;  // Shift at the release is kept for the next press
  f.grid.OnLButtonUp();
  EXPECT_EQ(f.host.caretHidden, 0);
  EXPECT_FALSE(f.host.captured);
  EXPECT_EQ(f.s().extendSelection, 0x8000);
}

TEST(Mouse, AddressColumnDragSelectsWholeRowsThenCellsFromTheSameAnchor) {
  GridFixture f;
  f.grid.OnLButtonDown(10, RowY(1));
  EXPECT_EQ(Sel(f), (Selection{0x10, 0x10, 0x10}));  // the press alone: first cell only
  EXPECT_EQ(f.s().rowSelect, 1);

  f.grid.OnMouseMove(10, RowY(4), true);  // three rows down: four whole rows
  EXPECT_EQ(Sel(f), (Selection{0x10, 0x4F, 0x40}));
  f.grid.OnMouseMove(10, RowY(1), true);  // back on the press row: that whole row
  EXPECT_EQ(Sel(f), (Selection{0x10, 0x1F, 0x10}));
  f.grid.OnMouseMove(10, RowY(4), true);

  f.grid.OnMouseMove(HexX(3), RowY(4), true);  // into the numeric pane: cell by cell
  EXPECT_EQ(f.s().rowSelect, 0);
  EXPECT_EQ(Sel(f), (Selection{0x10, 0x43, 0x43}));
  f.grid.OnMouseMove(10, RowY(6), true);  // back in the address column: still cell-wise
  EXPECT_EQ(f.s().rowSelect, 0);
  EXPECT_EQ(Sel(f), (Selection{0x10, 0x60, 0x60}));
  f.grid.OnLButtonUp();
  EXPECT_EQ(f.s().selAnchor, 0x10);
}

TEST(Mouse, PressAndReleaseInTheAddressColumnSelectsTheRowsFirstCell) {
  GridFixture f;
  Click(f, 10, RowY(2));
  EXPECT_EQ(Sel(f), (Selection{0x20, 0x20, 0x20}));
  EXPECT_EQ(f.s().rowSelect, 1);  // kept after the release until the pointer leaves
  f.grid.OnMouseMove(10, RowY(5), false);
  EXPECT_EQ(f.s().rowSelect, 1);
  f.grid.OnMouseMove(HexX(0), RowY(5), false);
  EXPECT_EQ(f.s().rowSelect, 0);
  EXPECT_EQ(Sel(f), (Selection{0x20, 0x20, 0x20}));  // moves without the button select nothing
}

TEST(Mouse, ShiftAtThePressExtendsFromTheAnchor) {
  GridFixture f;
  Click(f, HexX(5), RowY(0));
  f.host.shift = true;
  f.grid.OnKeyDown(0x10);  // the Shift key itself
  f.grid.OnLButtonDown(HexX(8), RowY(2));
  EXPECT_EQ(Sel(f), (Selection{5, 0x28, 0x28}));
  f.grid.OnLButtonUp();
  f.host.shift = false;
  f.grid.OnKeyUp(0x10);
  Click(f, HexX(1), RowY(0));  // without Shift the next press collapses
  EXPECT_EQ(Sel(f), (Selection{1, 1, 1}));
}

TEST(Mouse, ScrollZones) {
  GridFixture f;  // h = 8, client bottom 340
  struct Case { int32_t y, zone; } cases[] = {
      {-8, 1}, {0, 1}, {7, 1}, {-9, 2}, {-5000, 2},
      {333, 3}, {340, 3}, {347, 3}, {348, 4}, {5000, 4},
  };
  for (const Case& c : cases) {
    f.s().scrollZone = 0;
    EXPECT_TRUE(f.grid.UpdateScrollZone(c.y)) << c.y;
    EXPECT_EQ(f.s().scrollZone, c.zone) << c.y;
  }
  f.s().scrollZone = 3;
  for (int32_t y : {8, 100, 332}) {
    EXPECT_FALSE(f.grid.UpdateScrollZone(y)) << y;
    EXPECT_EQ(f.s().scrollZone, 3) << y;  // kept
  }
  GridFixture low(4096, 10);  // less than a row high: the top zone wins
  EXPECT_TRUE(low.grid.UpdateScrollZone(5));
  EXPECT_EQ(low.s().scrollZone, 1);
}

TEST(Mouse, DragAboveTheWindowAtTheTopDoesNotScroll) {
  GridFixture f;
  f.grid.OnLButtonDown(HexX(4), RowY(3));
  f.grid.OnMouseMove(HexX(6), -40, true);
  EXPECT_EQ(f.s().scrollTimer, 1);
  EXPECT_EQ(f.s().scrollZone, 2);
  for (int i = 0; i < 3; ++i) f.grid.AutoScrollTick();
  EXPECT_EQ(f.s().firstRow, 0);
  EXPECT_TRUE(f.host.scrolls.empty());
  EXPECT_EQ(Sel(f), (Selection{6, 0x34, 6}));  // top row, under the pointer
  f.grid.OnLButtonUp();
  EXPECT_EQ(f.host.timerId, 0);
  EXPECT_EQ(f.s().scrollTimer, 0);
}

TEST(Mouse, DragAboveTheWindowScrollsUpByLineAndPage) {
  GridFixture f;
  f.host.trackPos = 50;
  f.grid.OnVScroll(kThumbTrack);
  f.grid.OnLButtonDown(HexX(2), RowY(5));  // cell 55 * 16 + 2
  f.grid.OnMouseMove(HexX(2), 0, true);     // top edge: a row per tick
  f.grid.AutoScrollTick();
  EXPECT_EQ(f.s().firstRow, 49);
  EXPECT_EQ(f.s().caret, 49 * 16 + 2);
  f.grid.OnMouseMove(HexX(2), -100, true);  // above: the row under the pointer, 44
  EXPECT_EQ(f.s().caret, 44 * 16 + 2);
  f.grid.AutoScrollTick();                  // then a page (20 rows) per tick
  EXPECT_EQ(f.s().firstRow, 29);
  EXPECT_EQ(f.s().caret, 24 * 16 + 2);
  EXPECT_EQ(f.host.timersStarted, 1);  // moves within the zones start no second timer
  EXPECT_EQ(Sel(f), (Selection{24 * 16 + 2, 55 * 16 + 2, 24 * 16 + 2}));
}

TEST(Mouse, DragBelowTheWindowScrollsAPagePerTickAndStopsAtTheLastCell) {
  GridFixture f(16 * 50 + 5);  // rows 0..50; scroll positions 0..31
  f.grid.OnLButtonDown(HexX(3), RowY(5));
  f.grid.OnMouseMove(HexX(3), 360, true);  // below the window: zone 4
  EXPECT_EQ(f.s().scrollZone, 4);
  EXPECT_EQ(f.s().caret, 21 * 16 + 3);  // the row under the pointer
  struct Step { int32_t firstRow, caret, dy; } steps[] = {
      {20, 41 * 16 + 3, -20 * kRow},
      {31, 16 * 50 + 4, -11 * kRow},  // the last position; the caret reaches the last cell
      {31, 16 * 50 + 4, 0},           // and stays
  };
  for (const Step& st : steps) {
    f.grid.AutoScrollTick();
    EXPECT_EQ(f.s().firstRow, st.firstRow);
    EXPECT_EQ(f.host.bar.nPos, st.firstRow);
    EXPECT_EQ(f.s().caret, st.caret);
    EXPECT_EQ(f.host.scrolls.back(), st.dy);
  }
  EXPECT_EQ(Sel(f), (Selection{83, 16 * 50 + 4, 16 * 50 + 4}));
  f.grid.OnMouseMove(HexX(3), RowY(10), true);  // back inside: the timer stops
  EXPECT_EQ(f.host.timerId, 0);
  EXPECT_EQ(f.s().scrollTimer, 0);
  f.grid.OnMouseMove(HexX(3), 340, true);  // at the bottom edge: a new one
  EXPECT_EQ(f.host.timersStarted, 2);
  f.grid.OnLButtonUp();
  EXPECT_EQ(f.host.timerId, 0);
}

TEST(Mouse, CaptureLostEndsTheDrag) {
  GridFixture f;
  f.grid.OnLButtonDown(HexX(3), RowY(5));
  f.grid.OnMouseMove(HexX(3), 400, true);
  ASSERT_EQ(f.host.timerId, 1);
  f.grid.OnCaptureChanged();
  EXPECT_EQ(f.host.timerId, 0);
  EXPECT_EQ(f.s().scrollTimer, 0);
  EXPECT_EQ(f.host.caretHidden, 0);
  EXPECT_EQ(f.s().extendSelection, 0);
  const Selection before = Sel(f);
  f.grid.OnMouseMove(HexX(9), 400, true);  // no drag any more: nothing moves or scrolls
  EXPECT_EQ(Sel(f), before);
  EXPECT_EQ(f.host.timersStarted, 1);
  f.grid.OnCaptureChanged();  // a second notice, or the release's own, changes nothing
  f.grid.OnLButtonUp();
  EXPECT_EQ(f.host.caretHidden, 0);
}

TEST(Mouse, PressWhoseDragLostItsReleaseStopsTheOldTimer) {
  GridFixture f;
  f.grid.OnLButtonDown(HexX(3), RowY(5));
  f.grid.OnMouseMove(HexX(3), 400, true);
  ASSERT_EQ(f.host.timerId, 1);
  f.grid.OnLButtonDown(HexX(3), RowY(5));  // the release went elsewhere
  EXPECT_EQ(f.host.timerId, 0);
  EXPECT_EQ(f.s().scrollTimer, 0);
  EXPECT_EQ(f.host.caretHidden, 1);
  f.grid.OnLButtonUp();
  EXPECT_EQ(f.host.caretHidden, 0);
}

TEST(Mouse, MoveWithTheButtonButNoPressOnTheGridStartsNoTimer) {
  GridFixture f;  // the press went to another window, which did not take the capture
  f.host.shift = true;
  f.grid.OnKeyDown(0x10);
  f.grid.OnMouseMove(HexX(2), 335, true);  // bottom edge zone, Shift held: extends only
  EXPECT_EQ(Sel(f), (Selection{0, 19 * 16 + 2, 19 * 16 + 2}));
  EXPECT_EQ(f.host.timersStarted, 0);
  EXPECT_EQ(f.s().scrollTimer, 0);
}

TEST(Mouse, ScrollRequests) {
  // 32768 bytes: 2048 rows, nMax 2046, nPage 19, last position 2028.
  struct Case { int code; int32_t from, to; } cases[] = {
      {kLineUp, 100, 99},       {kLineUp, 0, 0},
      {kLineDown, 100, 101},    {kLineDown, 2028, 2028},
      {kPageUp, 100, 80},       {kPageUp, 7, 0},
      {kPageDown, 100, 120},    {kPageDown, 2020, 2028},
      {kThumbTrack, 100, 500},  {kThumbPosition, 100, 500},
      {kTop, 100, 0},           {kBottom, 100, 2028},
      {9, 100, 0},              {0xFFFF, 100, 0},
  };
  for (const Case& c : cases) {
    GridFixture f;
    f.host.trackPos = c.from;
    f.grid.OnVScroll(kThumbTrack);
    f.host.scrolls.clear();
    f.host.trackPos = 500;
    f.grid.OnVScroll(c.code);
    EXPECT_EQ(f.s().firstRow, c.to) << c.code << " from " << c.from;
    EXPECT_EQ(f.host.bar.nPos, c.to) << c.code << " from " << c.from;
    EXPECT_EQ(f.host.scrolls, std::vector<int32_t>{-(c.to - c.from) * kRow}) << c.code;
  }
}

// A one-row window over a one-row buffer: the page arithmetic would allow position 1, a row
// past the data (found by the soak of the real grid).
TEST(Mouse, ScrollingNeverPassesTheLastRow) {
  GridFixture f(16, 17);  // one row of data, one whole row in view
  for (int code : {kLineDown, kPageDown, kBottom}) {
    f.grid.OnVScroll(code);
    EXPECT_EQ(f.s().firstRow, 0) << code;
  }
  f.s().firstRow = 1;
  f.grid.UpdateScrollRange();
  EXPECT_EQ(f.s().firstRow, 0);

  GridFixture empty(0);  // with one column the last row of an empty buffer is still row 0
  empty.s().columns = empty.s().columnsByMode[kHex] = 1;
  empty.grid.OnVScroll(kBottom);
  EXPECT_EQ(empty.s().firstRow, 0);

  GridFixture tall(1600, 17);  // a buffer shrunk to one row takes the first row back to 0
  tall.grid.OnVScroll(kBottom);
  EXPECT_EQ(tall.s().firstRow, 99);
  ASSERT_TRUE(tall.grid.ResizeBuffer(1));
  EXPECT_EQ(tall.s().firstRow, 0);
}

TEST(Mouse, ScrollRequestsThatDoNothing) {
  struct NoTrackHost : FakeHost {
    bool GetScrollTrackPos(int32_t*) override { return false; }
  };
  GridFixture f;
  f.host.trackPos = 100;
  f.grid.OnVScroll(kThumbTrack);
  f.host.scrolls.clear();
  f.grid.OnVScroll(kEndScroll);
  EXPECT_EQ(f.s().firstRow, 100);
  EXPECT_TRUE(f.host.scrolls.empty());

  NoTrackHost host;
  Grid g(host);
  g.BytesForTesting().ResetToRun(4096, 0);
  g.SetFontMetrics(8, 15);
  g.UpdateScrollRange();
  g.OnVScroll(kLineDown);
  g.OnVScroll(kThumbPosition);  // the track position cannot be read
  EXPECT_EQ(g.state().firstRow, 1);
  EXPECT_EQ(host.scrolls.size(), 1u);
}

TEST(Mouse, EmptyBufferSurvivesEveryHandler) {
  GridFixture f(0);
  f.grid.OnLButtonDown(HexX(3), RowY(2));
  f.grid.OnMouseMove(10, 900, true);
  f.grid.AutoScrollTick();
  f.grid.OnLButtonUp();
  f.grid.OnLButtonDown(10, RowY(0));
  f.grid.OnLButtonUp();
  f.grid.OnLButtonDblClk(10, RowY(0));
  f.grid.OnLButtonDblClk(HexX(2), RowY(0));
  for (int code : std::initializer_list<int>{kLineUp, kLineDown, kPageUp, kPageDown, kThumbTrack, kTop, kBottom, 12})
    f.grid.OnVScroll(code);
  EXPECT_EQ(Sel(f), (Selection{0, 0, 0}));
  EXPECT_EQ(f.s().firstRow, 0);
  EXPECT_EQ(f.host.statusWrites, 0);
  EXPECT_EQ(f.grid.BookmarkCount(), 0);
  EXPECT_EQ(f.host.caretHidden, 0);
  EXPECT_FALSE(f.host.captured);
}

}  // namespace orvel::test
