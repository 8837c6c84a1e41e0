// The grid driven through the messages a user produces: keys with Shift and Ctrl set in the
// keyboard state, characters, mouse presses, drags and double-clicks in client coordinates,
// scroll requests and the real auto-scroll timer. The core tests cover the fine logic; these
// prove the wiring, through the record, the status bar, the scroll bar and painted pixels.
#include "grid_fixture.h"

namespace orvel::test {

namespace {

constexpr int kAw = 56, kCw = 8, kRh = 17, kCellW = 24, kAsciiLeft = 445;
// The grid window's client area holds 22 whole rows: page 21, last position 2026.
constexpr int kPage = 21;
constexpr int kMaxPos = 2046 - kPage + 1;

int CellX(int column) { return kAw + column * kCellW; }
int RowMid(int screenRow) { return screenRow * kRh + kRh / 2; }

}  // namespace

class GridInteractionTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    ASSERT_EQ(s().rowHeight, kRh);
    ASSERT_EQ(int(ScrollBar().nPage), kPage);
  }
  // Client point in the middle of a cell's first digit.
  POINT CellPoint(int32_t cell) {
    const Rect r = grid().NumericCellRect(cell);
    return {r.left + 5, r.top + kRh / 2};
  }
  // A fresh grid without the settings the previous one stored.
  void Recreate() {
    DestroyGrid();
    DeleteSettingsFile();
    CreateGrid();
  }
  void Scroll(int code) { SendMessageA(window(), WM_VSCROLL, code, 0); }
  void CheckScrolledTo(int32_t firstRow) {
    EXPECT_EQ(s().firstRow, firstRow);
    EXPECT_EQ(ScrollBar().nPos, firstRow);
  }
};

TEST_F(GridInteractionTest, KeyTable) {
  struct Case {
    const char* name;
    int32_t start;
    int32_t bookmark;  // -1: none
    int key;
    bool shift, ctrl;
    int32_t caret, selStart, selEnd, digit, firstRow;
  };
  const Case cases[] = {
      {"right", 0x25, -1, VK_RIGHT, false, false, 0x26, 0x26, 0x26, 0, 0},
      {"left", 0x25, -1, VK_LEFT, false, false, 0x24, 0x24, 0x24, 0, 0},
      {"left at 0", 0, -1, VK_LEFT, false, false, 0, 0, 0, 0, 0},
      {"up", 0x25, -1, VK_UP, false, false, 0x15, 0x15, 0x15, 0, 0},
      {"up on row 0", 0x05, -1, VK_UP, false, false, 0, 0, 0, 0, 0},
      {"down", 0x25, -1, VK_DOWN, false, false, 0x35, 0x35, 0x35, 0, 0},
      {"down on the last row", 32760, -1, VK_DOWN, false, false, 32767, 32767, 32767, 0, kMaxPos},
      {"down past the view", 21 * 16, -1, VK_DOWN, false, false, 22 * 16, 22 * 16, 22 * 16, 0, 1},
      {"home", 0x25, -1, VK_HOME, false, false, 0x20, 0x20, 0x20, 0, 0},
      {"end", 0x25, -1, VK_END, false, false, 0x2F, 0x2F, 0x2F, 0, 0},
      {"page down", 0x25, -1, VK_NEXT, false, false, 0x25 + 22 * 16, 0x185, 0x185, 0, 22},
      {"page up", 0x185, -1, VK_PRIOR, false, false, 0x25, 0x25, 0x25, 0, 0},
      {"ctrl page down", 0x25, -1, VK_NEXT, false, true, 32767, 32767, 32767, 0, kMaxPos},
      {"ctrl page up", 0x185, -1, VK_PRIOR, false, true, 0, 0, 0, 0, 0},
      {"ctrl left", 0x25, -1, VK_LEFT, false, true, 0x24, 0x24, 0x24, 1, 0},
      {"ctrl left at 0", 0, -1, VK_LEFT, false, true, 0, 0, 0, 1, 0},
      {"ctrl right", 0x25, -1, VK_RIGHT, false, true, 0x25, 0x25, 0x25, 1, 0},
      {"shift right", 0x25, -1, VK_RIGHT, true, false, 0x26, 0x25, 0x26, 0, 0},
      {"shift down", 0x25, -1, VK_DOWN, true, false, 0x35, 0x25, 0x35, 0, 0},
      {"shift end", 0x25, -1, VK_END, true, false, 0x2F, 0x25, 0x2F, 0, 0},
      {"ctrl down", 0x25, 0x40, VK_DOWN, false, true, 0x40, 0x40, 0x40, 0, 0},
      {"ctrl up", 0x25, 0x10, VK_UP, false, true, 0x10, 0x10, 0x10, 0, 0},
      {"delete", 0x25, -1, VK_DELETE, false, false, 0x25, 0x25, 0x25, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recreate();
    grid().GoToCell(c.start);
    if (c.start == 0x185) Scroll(SB_TOP);  // page up starts with the caret's row below the view
    if (c.bookmark >= 0) grid().ToggleBookmark(c.bookmark);
    Key(c.key, c.shift, c.ctrl);
    EXPECT_EQ(s().caret, c.caret);
    EXPECT_EQ(s().selStart, c.selStart);
    EXPECT_EQ(s().selEnd, c.selEnd);
    EXPECT_EQ(s().digitIndex, c.digit);
    CheckScrolledTo(c.firstRow);
  }
}

TEST_F(GridInteractionTest, CtrlDeleteClearsTheCaretRowsBookmarks) {
  for (int32_t cell : {0x0F, 0x10, 0x1F, 0x20}) grid().ToggleBookmark(cell);
  grid().GoToCell(0x15);
  Key(VK_DELETE, false, true);
  EXPECT_EQ(grid().BookmarkCount(), 2);
  EXPECT_EQ(grid().NextBookmark(0), 0x0F);
  EXPECT_EQ(grid().NextBookmark(0x0F), 0x20);
}

TEST_F(GridInteractionTest, SelectionWalkThroughsAndStatusText) {
  grid().GoToCell(10);
  Key(VK_RIGHT, true);
  Key(VK_RIGHT, true);
  EXPECT_EQ(s().selStart, 10);
  EXPECT_EQ(s().selEnd, 12);
  for (int i = 0; i < 3; ++i) Key(VK_LEFT, true);
  EXPECT_EQ(s().caret, 9);
  EXPECT_EQ(s().selStart, 9);
  EXPECT_EQ(s().selEnd, 10);
  EXPECT_EQ(StatusText(), "Cell adress:      9 sel: 9-A");

  // Select all, then Shift+Right: 0..1; the status text follows both.
  Command(IDM_SELECT_ALL);
  EXPECT_EQ(StatusText(), "Cell adress:      0 sel: 0-7FFF");
  Key(VK_RIGHT, true);
  EXPECT_EQ(s().selStart, 0);
  EXPECT_EQ(s().selEnd, 1);

  // Shift+Page Down from a selection 5..20 with the caret on 20 selects from 20.
  grid().GoToCell(5);
  for (int i = 0; i < 15; ++i) Key(VK_RIGHT, true);
  ASSERT_EQ(s().selStart, 5);
  Key(VK_NEXT, true);
  EXPECT_EQ(s().selStart, 20);
  EXPECT_EQ(s().selEnd, 20 + 22 * 16);
  CheckScrolledTo(22);
  EXPECT_EQ(StatusText(), "Cell adress:    174 sel: 14-174");

  // Escape (command 32802) twice returns to where it started.
  grid().GoToCell(3);
  Key(VK_RIGHT);
  Command(IDM_GOTO_PREVIOUS);
  EXPECT_EQ(s().caret, 3);
  Command(IDM_GOTO_PREVIOUS);
  EXPECT_EQ(s().caret, 4);

  // An unshifted move from 1 to 0: five spaces before the caret's digit.
  grid().GoToCell(1);
  Key(VK_LEFT);
  EXPECT_EQ(StatusText(), "Cell adress:      0 sel: 0-0");
}

TEST_F(GridInteractionTest, SelectionIsPainted) {
  grid().GoToCell(0x10);
  Key(VK_RIGHT, true);
  Key(VK_RIGHT, true);
  PaintedGrid p(*g);
  EXPECT_EQ(p.At(CellX(2) + 1, kRh + 1), s().backSelected);
  EXPECT_EQ(p.At(CellX(3) + 1, kRh + 1), s().backNormal);
}

TEST_F(GridInteractionTest, MousePresses) {
  // The second digit of Hex cell 0x25, then a typed digit replaces the low nibble only.
  const int x = CellX(5) + 4 + kCw + 2;
  Click(x, RowMid(2));
  EXPECT_EQ(s().caret, 0x25);
  EXPECT_EQ(s().digitIndex, 1);
  Char('a');
  EXPECT_EQ(g->grid.bytes().ByteAt(0x25), 0xFA);
  EXPECT_EQ(s().caret, 0x26);
  EXPECT_EQ(StatusText(), "Cell adress:     26 sel: 26-26");

  // ASCII pane, right of the row's last character: the row's last cell, in the ASCII pane.
  Click(kAsciiLeft + 16 * kCw + 20, RowMid(2));
  EXPECT_EQ(s().caret, 0x2F);
  EXPECT_EQ(s().caretInAscii, 1);
  POINT caret;
  GetCaretPos(&caret);
  EXPECT_EQ(caret.x, kAsciiLeft + 15 * kCw);
  EXPECT_EQ(caret.y, 2 * kRh);

  // Address column without a move: only the row's first cell.
  Click(10, RowMid(3));
  EXPECT_EQ(s().caret, 0x30);
  EXPECT_EQ(s().selStart, 0x30);
  EXPECT_EQ(s().selEnd, 0x30);
  EXPECT_EQ(s().caretInAscii, 0);

  // Shift held at the press extends from the anchor.
  SetModifiers(true, false);
  SendMessageA(window(), WM_KEYDOWN, VK_SHIFT, 0);
  Click(CellX(2), RowMid(5));
  SendMessageA(window(), WM_KEYUP, VK_SHIFT, 0);
  SetModifiers(false, false);
  EXPECT_EQ(s().selStart, 0x30);
  EXPECT_EQ(s().selEnd, 0x52);

  // Below the last row of a short buffer: the last cell.
  ASSERT_TRUE(grid().ResizeBuffer(40));
  Click(CellX(12), 300);
  EXPECT_EQ(s().caret, 39);
}

TEST_F(GridInteractionTest, RowDragThenIntoTheNumericPane) {
  Mouse(WM_LBUTTONDOWN, 10, RowMid(0), MK_LBUTTON);
  Mouse(WM_MOUSEMOVE, 10, RowMid(3), MK_LBUTTON);
  EXPECT_EQ(s().selStart, 0);
  EXPECT_EQ(s().selEnd, 63);
  Mouse(WM_MOUSEMOVE, CellX(2) + 5, RowMid(3), MK_LBUTTON);
  EXPECT_EQ(s().selStart, 0);
  EXPECT_EQ(s().selEnd, 0x32);
  EXPECT_EQ(GetCapture(), window());
  Mouse(WM_LBUTTONUP, CellX(2) + 5, RowMid(3));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(s().extendSelection, 0);
  PaintedGrid p(*g);
  EXPECT_EQ(p.At(CellX(15) + 1, 2 * kRh + 1), s().backSelected);
  EXPECT_EQ(p.At(CellX(3) + 1, 3 * kRh + 1), s().backNormal);
}

TEST_F(GridInteractionTest, AutoScrollThroughTheRealTimer) {
  RECT client;
  GetClientRect(window(), &client);

  // Above the window at row 0: no scrolling; the caret stays in the top row.
  Mouse(WM_LBUTTONDOWN, CellX(3) + 5, RowMid(2), MK_LBUTTON);
  Mouse(WM_MOUSEMOVE, CellX(3) + 5, -40, MK_LBUTTON);
  EXPECT_NE(s().scrollTimer, 0);
  PumpFor(60);
  CheckScrolledTo(0);
  EXPECT_EQ(s().caret, 3);
  Mouse(WM_LBUTTONUP, CellX(3) + 5, -40);
  EXPECT_EQ(s().scrollTimer, 0);

  // Below the window: a page every tick, the caret a page with it, up to the last cell.
  Mouse(WM_LBUTTONDOWN, CellX(3) + 5, RowMid(5), MK_LBUTTON);
  Mouse(WM_MOUSEMOVE, CellX(3) + 5, client.bottom + 40, MK_LBUTTON);
  PumpFor(80);
  EXPECT_GE(s().firstRow, 22);
  EXPECT_EQ(ScrollBar().nPos, s().firstRow);
  EXPECT_GE(s().caret, 0x53 + 22 * 16);
  EXPECT_EQ(s().selStart, 0x53);
  EXPECT_EQ(s().selEnd, s().caret);
  Mouse(WM_LBUTTONUP, CellX(3) + 5, client.bottom + 40);
  EXPECT_EQ(s().scrollTimer, 0);
  const int32_t caret = s().caret;
  PumpFor(30);
  EXPECT_EQ(s().caret, caret);  // the timer is gone
}

TEST_F(GridInteractionTest, LosingTheCaptureEndsTheDrag) {
  RECT client;
  GetClientRect(window(), &client);
  Mouse(WM_LBUTTONDOWN, CellX(3) + 5, RowMid(5), MK_LBUTTON);
  Mouse(WM_MOUSEMOVE, CellX(3) + 5, client.bottom + 40, MK_LBUTTON);
  ASSERT_NE(s().scrollTimer, 0);
  SetCapture(parent);
  EXPECT_EQ(s().scrollTimer, 0);
  const int32_t caret = s().caret;
  PumpFor(30);
  EXPECT_EQ(s().caret, caret);
  ReleaseCapture();
}

TEST_F(GridInteractionTest, ScrollRequests) {
  struct Case {
    int start, code, position;
  };
  for (const Case c : {Case{0, SB_LINEDOWN, 1}, Case{0, SB_LINEUP, 0}, Case{5, SB_LINEUP, 4},
                       Case{5, SB_PAGEDOWN, 27}, Case{30, SB_PAGEUP, 8}, Case{5, SB_PAGEUP, 0},
                       Case{2020, SB_PAGEDOWN, kMaxPos}, Case{kMaxPos, SB_LINEDOWN, kMaxPos},
                       Case{0, SB_BOTTOM, kMaxPos}, Case{9, SB_TOP, 0},
                       Case{9, SB_ENDSCROLL, 9}, Case{9, 9, 0}}) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << " code " << c.code);
    s().firstRow = c.start;
    SetScrollPos(window(), SB_VERT, c.start, TRUE);
    Scroll(c.code);
    CheckScrolledTo(c.position);
  }
  // What is painted follows: row 1's address now stands in screen row 0.
  Scroll(SB_TOP);
  const PaintedGrid before(*g);
  Scroll(SB_LINEDOWN);
  const PaintedGrid after(*g);
  bool same = true;
  for (int y = 1; y < kRh; ++y)
    for (int x = 0; x < kAw; ++x) same &= after.At(x, y) == before.At(x, y + kRh);
  EXPECT_TRUE(same);
}

TEST_F(GridInteractionTest, Typing) {
  struct Case {
    const char* name;
    int mode;  // view mode command, or 3 for Char mode set directly, or -1 for the ASCII pane
    uint8_t byte;
    const char* chars;
    uint8_t expected;
    int32_t caret, digit;
    bool modified;  // set by every applied character and every finished cell
  };
  const Case cases[] = {
      {"hex 4", IDM_HEX_MODE, 0xFF, "4", 0x4F, 0, 1, true},
      {"hex 4b", IDM_HEX_MODE, 0xFF, "4b", 0x4B, 1, 0, true},
      {"dec 200: 3 dropped", IDM_DEC_MODE, 200, "3", 200, 0, 0, false},
      {"dec 200: 199", IDM_DEC_MODE, 200, "3199", 199, 1, 0, true},
      {"dec 255: 2", IDM_DEC_MODE, 255, "2", 255, 0, 1, true},
      {"dec 255: 26", IDM_DEC_MODE, 255, "26", 255, 0, 1, true},
      {"bin 101", IDM_BIN_MODE, 0x00, "101", 0xA0, 0, 3, true},
      {"char A", kChar, 0xFF, "A", 0x41, 1, 0, true},
      {"char 0xE9 dropped", kChar, 0xFF, "\xE9", 0xFF, 0, 0, false},
      {"ascii 0xE9", -1, 0xFF, "\xE9", 0xE9, 1, 0, true},
      {"ascii enter", -1, 0xFF, "\r", 0x0D, 1, 0, true},
      {"ascii backspace", -1, 0xFF, "\b", 0x08, 1, 0, true},
      {"enter untouched", IDM_HEX_MODE, 0xFF, "\r", 0xFF, 1, 0, true},
      {"cancel", IDM_HEX_MODE, 0xFF, "4\x1B", 0xFF, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recreate();
    if (c.mode == kChar) {
      grid().SetViewMode(kChar);
      RebuildAtlas(*g);
    } else if (c.mode > 0) {
      Command(c.mode);
    } else {
      Click(kAsciiLeft + 2, RowMid(0));
      ASSERT_EQ(s().caretInAscii, 1);
    }
    Poke(0, c.byte);
    for (const char* p = c.chars; *p; ++p) Char(*p);
    EXPECT_EQ(g->grid.bytes().ByteAt(0), c.expected);
    EXPECT_EQ(s().caret, c.caret);
    EXPECT_EQ(s().digitIndex, c.digit);
    EXPECT_EQ(s().modified != 0, c.modified);
  }
}

TEST_F(GridInteractionTest, TypingOutOfViewAndOnTheLastCell) {
  Scroll(SB_PAGEDOWN);  // the caret's row leaves the view
  Char('4');
  EXPECT_EQ(g->grid.bytes().ByteAt(0), 0xFF);
  Char('\r');
  EXPECT_EQ(s().caret, 1);

  grid().GoToCell(32767);
  Char('4');
  Char('b');
  EXPECT_EQ(g->grid.bytes().ByteAt(32767), 0x4B);
  EXPECT_EQ(s().caret, 32767);
  EXPECT_EQ(s().digitIndex, 0);

  // The typed row is repainted with the new digits.
  grid().GoToCell(0);
  const PaintedGrid before(*g);
  Char('4');
  const PaintedGrid after(*g);
  EXPECT_FALSE(after.SameAs(before, CellX(0), 0, kCellW, kRh));
}

TEST_F(GridInteractionTest, Bookmarks) {
  // Toggle through the command (F9) and through double-clicks.
  grid().GoToCell(0x12);
  Command(IDM_TOGGLE_BOOKMARK);
  EXPECT_EQ(grid().BookmarkCount(), 1);
  Command(IDM_TOGGLE_BOOKMARK);
  EXPECT_EQ(grid().BookmarkCount(), 0);

  const POINT p = CellPoint(0x34);
  Click(p.x, p.y);
  Mouse(WM_LBUTTONDBLCLK, p.x, p.y, MK_LBUTTON);
  Mouse(WM_LBUTTONUP, p.x, p.y);
  EXPECT_TRUE(grid().IsBookmarked(0x34));
  EXPECT_EQ(s().caret, 0x34);
  grid().ToggleBookmark(0x3A);
  Click(10, p.y);
  Mouse(WM_LBUTTONDBLCLK, 10, p.y, MK_LBUTTON);
  Mouse(WM_LBUTTONUP, 10, p.y);
  EXPECT_EQ(grid().BookmarkCount(), 0);
  EXPECT_EQ(s().caret, 0x30);

  // Next and prior around 0x10, 0x20, 0x30 leave the three entries.
  for (int32_t cell : {0x10, 0x20, 0x30}) grid().ToggleBookmark(cell);
  grid().GoToCell(0x20);
  Key(VK_DOWN, false, true);
  EXPECT_EQ(s().caret, 0x30);
  Command(IDM_NEXT_BOOKMARK);
  EXPECT_EQ(s().caret, 0x30);
  grid().GoToCell(0x18);
  Command(IDM_PRIOR_BOOKMARK);
  EXPECT_EQ(s().caret, 0x10);
  Key(VK_UP, false, true);
  EXPECT_EQ(s().caret, 0x10);
  EXPECT_EQ(grid().BookmarkCount(), 3);
  Command(IDM_CLEAR_ALL_BOOKMARKS);
  EXPECT_EQ(grid().BookmarkCount(), 0);

  // Rows follow the view mode: 0x1F is in row 1 in Hex and row 3 in Bin.
  grid().ToggleBookmark(0x05);
  grid().ToggleBookmark(0x1F);
  for (int mode : {IDM_HEX_MODE, IDM_BIN_MODE}) {
    Command(mode);
    const PaintedGrid painted(*g);
    const Rect r = grid().NumericCellRect(0x1F);
    EXPECT_EQ(r.top, (mode == IDM_HEX_MODE ? 1 : 3) * kRh);
    EXPECT_TRUE(painted.AllOf(r.left + 1, r.top + 1, 3, 4, 0x0000FF)) << mode;
  }

  // A full row of bookmarks: every cell is marked.
  Command(IDM_HEX_MODE);
  Command(IDM_CLEAR_ALL_BOOKMARKS);
  for (int32_t cell = 0x40; cell < 0x50; ++cell) grid().ToggleBookmark(cell);
  const PaintedGrid painted(*g);
  for (int32_t cell = 0x40; cell < 0x50; ++cell) {
    const Rect r = grid().NumericCellRect(cell);
    EXPECT_TRUE(painted.AllOf(r.left + 1, r.top + 1, 3, 4, 0x0000FF)) << cell;
  }
}

TEST_F(GridInteractionTest, EmptyBufferSurvivesEverything) {
  ASSERT_TRUE(grid().ResizeBuffer(0));
  for (bool shift : {false, true})
    for (bool ctrl : {false, true})
      for (int key : {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END, VK_PRIOR, VK_NEXT,
                      VK_DELETE})
        Key(key, shift, ctrl);
  for (char ch : {'4', 'b', '\r', '\x1B', 'A'}) Char(ch);
  for (int x : {10, CellX(3), kAsciiLeft + 4}) {
    Click(x, 5);
    Mouse(WM_LBUTTONDOWN, x, 5, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, x, 900, MK_LBUTTON);
    Mouse(WM_LBUTTONDBLCLK, x, 5, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, x, 5);
  }
  for (int id = IDM_TOGGLE_BOOKMARK; id <= IDM_CUT; ++id) Command(id);
  for (int code = SB_LINEUP; code <= SB_ENDSCROLL + 1; ++code) Scroll(code);
  EXPECT_EQ(g->grid.Length(), 0);
  EXPECT_EQ(s().caret, 0);
  EXPECT_EQ(s().selEnd, 0);
  EXPECT_EQ(grid().BookmarkCount(), 0);
  const PaintedGrid p(*g);  // paints without reading a byte
  EXPECT_EQ(p.At(CellX(1) + 1, 1), kWhite);
}

}  // namespace orvel::test
