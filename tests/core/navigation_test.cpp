// Caret, selection and keyboard navigation.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/fake_host.h"

namespace orvel::test {
namespace {

// 16 full rows and a short last row of 5 cells (last cell 0x104); 10 rows in view (nPage 9).
constexpr int32_t kLength = 0x105;
constexpr int32_t kLast = kLength - 1;

struct NavFixture : GridFixture {
  NavFixture() : GridFixture(kLength, 17 * 10) {}
  void Key(int vk, bool shift = false, bool ctrl = false) {
    host.shift = shift;
    host.ctrl = ctrl;
    grid.OnKeyDown(vk);
  }
  std::vector<int64_t> Sel() { return {s().selStart, s().selEnd, s().caret}; }
};

}  // namespace

TEST(Navigation, KeyTable) {
  enum Kind { kMove, kSameCell, kJump, kNothing };  // how the selection follows with Shift
  // firstRow is the view after the key, so it shows the scroll request the key made
  // (nPage 9, largest position 7).
  struct Case {
    const char* name;
    int key;
    bool ctrl;
    int32_t start, startDigit, caret, digit, firstRow;
    Kind kind = kMove;
    int32_t startFirstRow = 0;
  } cases[] = {
      {"Left", kKeyLeft, false, 0x10, 1, 0x0F, 0, 0},
      {"Left at 0", kKeyLeft, false, 0, 0, 0, 0, 0},
      {"Left above the view", kKeyLeft, false, 0x50, 0, 0x4F, 0, 4, kMove, 5},
      {"Ctrl+Left inside cell", kKeyLeft, true, 0x10, 1, 0x10, 0, 0, kSameCell},
      {"Ctrl+Left to previous cell", kKeyLeft, true, 0x10, 0, 0x0F, 1, 0},
      {"Ctrl+Left at 0", kKeyLeft, true, 0, 0, 0, 1, 0, kSameCell},
      {"Right", kKeyRight, false, 0x10, 1, 0x11, 0, 0},
      {"Right below the view", kKeyRight, false, 0x9F, 0, 0xA0, 0, 1},
      {"Right at end", kKeyRight, false, kLast, 0, kLast, 0, 7},
      {"Ctrl+Right inside cell", kKeyRight, true, 0x10, 0, 0x10, 1, 0, kSameCell},
      {"Ctrl+Right to next cell", kKeyRight, true, 0x10, 1, 0x11, 0, 0},
      {"Up", kKeyUp, false, 0x25, 1, 0x15, 0, 0},
      {"Up above the view", kKeyUp, false, 0x55, 0, 0x45, 0, 4, kMove, 5},
      {"Up on first row", kKeyUp, false, 5, 0, 0, 0, 0},
      {"Ctrl+Up", kKeyUp, true, 0x25, 0, 0x03, 0, 0, kJump},
      {"Down", kKeyDown, false, 0x25, 0, 0x35, 0, 0},
      {"Down below the view", kKeyDown, false, 0x95, 0, 0xA5, 0, 1},
      {"Down onto short row", kKeyDown, false, 0xF8, 0, kLast, 0, 7},
      {"Ctrl+Down", kKeyDown, true, 0x25, 0, 0x50, 0, 0, kJump},
      {"Home", kKeyHome, false, 0x25, 1, 0x20, 0, 0},
      {"Ctrl+Home", kKeyHome, true, 0x25, 1, 0x20, 0, 0},
      {"End", kKeyEnd, false, 0x25, 1, 0x2F, 0, 0},
      {"End on short row", kKeyEnd, false, 0x101, 0, kLast, 0, 7},
      {"Ctrl+End", kKeyEnd, true, 0x101, 0, kLast, 0, 7},
      {"Page Up", kKeyPrior, false, 0xC5, 1, 0x25, 0, 0},
      {"Page Up near top", kKeyPrior, false, 0x25, 0, 0, 0, 0},
      {"Ctrl+Page Up", kKeyPrior, true, 0xC5, 0, 0, 0, 0},
      {"Page Down", kKeyNext, false, 0x25, 1, 0xC5, 0, 7},
      {"Page Down near end", kKeyNext, false, 0xC5, 0, kLast, 0, 7},
      {"Ctrl+Page Down", kKeyNext, true, 0x25, 0, kLast, 0, 7},
      {"Insert switches the mode only", kKeyInsert, false, 0x25, 1, 0x25, 1, 0, kNothing},
      {"Other key", 0x41, false, 0x25, 1, 0x25, 1, 0, kNothing},
  };
  for (const bool shift : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (shift ? " with Shift" : ""));
      NavFixture f;
      f.grid.ToggleBookmark(0x03);
      f.grid.ToggleBookmark(0x50);
      f.s().firstRow = c.startFirstRow;
      f.host.SetScrollPos(c.startFirstRow);
      f.grid.GoToCell(c.start);
      f.s().digitIndex = c.startDigit;
      f.Key(c.key, shift, c.ctrl);
      EXPECT_EQ(f.s().caret, c.caret);
      EXPECT_EQ(f.s().digitIndex, c.digit);
      EXPECT_EQ(f.s().firstRow, c.firstRow);
      EXPECT_EQ(f.host.bar.nPos, c.firstRow);
      int32_t lo = c.caret, hi = c.caret;
      if (shift && c.kind == kMove) lo = std::min(c.start, c.caret), hi = std::max(c.start, c.caret);
      if (c.kind == kSameCell || c.kind == kNothing) lo = hi = c.start;
      EXPECT_EQ(f.s().selStart, lo);
      EXPECT_EQ(f.s().selEnd, hi);
      EXPECT_EQ(f.s().extendSelection, shift ? 0x8000 : 0);
      if (c.kind == kNothing) continue;
      // The caret is shown at the digit it ended on, in the row's current place.
      const Rect r = f.grid.NumericCellRect(f.s().caret);
      EXPECT_EQ(f.host.caretX, r.left + 4 + 8 * f.s().digitIndex);
      EXPECT_EQ(f.host.caretY, r.top + 1);
    }
  }
}

TEST(Navigation, KeyUpFollowsShift) {
  NavFixture f;
  f.host.shift = true;
  f.grid.OnKeyUp(kKeyRight);
  EXPECT_EQ(f.s().extendSelection, 0x8000);
  f.host.shift = false;
  f.grid.OnKeyUp(0x10);
  EXPECT_EQ(f.s().extendSelection, 0);
}

TEST(Navigation, CtrlDeleteClearsTheCaretRowsBookmarks) {
  NavFixture f;
  f.grid.ToggleBookmark(0x50);
  f.grid.ToggleBookmark(0x60);
  f.grid.GoToCell(0x55);
  f.Key(kKeyDelete, false, true);
  EXPECT_FALSE(f.grid.IsBookmarked(0x50));
  EXPECT_TRUE(f.grid.IsBookmarked(0x60));
}

TEST(Navigation, SelectionWalkThroughs) {
  {  // Shift+Right twice then Shift+Left three times crosses the anchor.
    NavFixture f;
    f.grid.GoToCell(10);
    f.Key(kKeyRight, true);
    f.Key(kKeyRight, true);
    EXPECT_EQ(f.Sel(), (std::vector<int64_t>{10, 12, 12}));
    for (int i = 0; i < 3; ++i) f.Key(kKeyLeft, true);
    EXPECT_EQ(f.Sel(), (std::vector<int64_t>{9, 10, 9}));
    EXPECT_EQ(f.s().selAnchor, 10);
  }
  {  // Select all shows itself in the status text; Shift+Right then moves the far end from 0.
    NavFixture f;
    f.Key(kKeyRight);
    f.grid.SelectAll();
    EXPECT_EQ(f.Sel(), (std::vector<int64_t>{0, kLast, 0}));
    EXPECT_EQ(f.host.status, "Cell adress:      0 sel: 0-104");
    f.Key(kKeyRight, true);
    EXPECT_EQ(f.Sel(), (std::vector<int64_t>{0, 1, 1}));
  }
  {  // Shift+Page Down from a selection 5..20 with the caret on 20 selects from 20.
    NavFixture f;
    f.grid.GoToCell(5);
    f.s().extendSelection = 1;
    f.grid.MoveCaret(20);
    ASSERT_EQ(f.Sel(), (std::vector<int64_t>{5, 20, 20}));
    f.Key(kKeyNext, true);
    EXPECT_EQ(f.Sel(), (std::vector<int64_t>{20, 20 + 160, 20 + 160}));
  }
  {  // Escape twice returns to where the caret started.
    NavFixture f;
    f.grid.GoToCell(3);
    f.grid.MoveCaret(40);
    f.grid.GoToPreviousPosition();
    EXPECT_EQ(f.s().caret, 3);
    f.grid.GoToPreviousPosition();
    EXPECT_EQ(f.s().caret, 40);
  }
}

TEST(Navigation, StatusText) {
  NavFixture f;
  f.grid.GoToCell(1);
  f.Key(kKeyLeft);
  EXPECT_EQ(f.host.status, "Cell adress:      0 sel: 0-0");

  GridFixture big(0x2000);
  big.grid.GoToCell(0x10);
  big.s().extendSelection = 1;
  big.grid.MoveCaret(0x1A2B);
  EXPECT_EQ(big.host.status, "Cell adress:   1A2B sel: 10-1A2B");
  const int writes = big.host.statusWrites;
  big.grid.MoveCaret(0x1A2B);  // same cell: nothing written
  EXPECT_EQ(big.host.statusWrites, writes);

  // With a base address the text shows base + offset, past 32 bits too.
  for (const auto& [base, text] : {std::pair<int64_t, const char*>{0x08000000, "Cell adress: 8001A2C sel: 8000010-8001A2C"},
                                   {0xFFFF0000, "Cell adress: FFFF1A2C sel: FFFF0010-FFFF1A2C"}}) {
    big.grid.SetBaseAddress(base);
    big.grid.MoveCaret(0x1A2C);
    EXPECT_EQ(big.host.status, text);
    big.grid.MoveCaret(0x1A2B);
  }
}

// Every reset of the caret shows in the status text: a load, and a buffer shrunk below the
// caret (New). A buffer that keeps the caret keeps the text.
TEST(Navigation, StatusTextFollowsCaretResets) {
  NavFixture f;
  f.s().extendSelection = 1;
  f.grid.MoveCaret(0x40);
  ASSERT_EQ(f.host.status, "Cell adress:     40 sel: 0-40");
  f.grid.ResetAfterLoad();
  EXPECT_EQ(f.host.status, "Cell adress:      0 sel: 0-0");

  f.grid.MoveCaret(0x80);
  ASSERT_TRUE(f.grid.ResizeBuffer(0x100));
  EXPECT_EQ(f.host.status, "Cell adress:     80 sel: 0-80");
  ASSERT_TRUE(f.grid.ResizeBuffer(0x10));
  EXPECT_EQ(f.host.status, "Cell adress:      0 sel: 0-0");

  // A load sets the base address after the caret reset (firmware files), and a raw load
  // clears it again: the text follows the new addresses at once, and an unchanged base
  // writes nothing.
  f.grid.SetBaseAddress(0x08000000);
  EXPECT_EQ(f.host.status, "Cell adress: 8000000 sel: 8000000-8000000");
  const int writes = f.host.statusWrites;
  f.grid.SetBaseAddress(0x08000000);
  EXPECT_EQ(f.host.statusWrites, writes);
  f.grid.SetBaseAddress(0);
  EXPECT_EQ(f.host.status, "Cell adress:      0 sel: 0-0");
}

TEST(Navigation, RowWiseExtension) {
  NavFixture f;
  f.grid.GoToCell(0xE0);
  f.s().extendSelection = 1;
  f.s().rowSelect = 1;
  struct Step { int32_t target, selStart, selEnd; } steps[] = {
      {0x100, 0xE0, kLast},  // onto the short last row: ends at the last byte
      {0xF0, 0xE0, 0xFF},    // shrinking back
      {0xE0, 0xE0, 0xEF},    // onto the anchor's row
      {0xC0, 0xC0, 0xEF},    // above the anchor
      {0xD0, 0xD0, 0xEF},
      {0xF0, 0xE0, 0xFF},    // across the anchor again
  };
  for (const Step& st : steps) {
    f.grid.MoveCaret(st.target);
    EXPECT_EQ(f.s().selStart, st.selStart) << st.target;
    EXPECT_EQ(f.s().selEnd, st.selEnd) << st.target;
  }
}

TEST(Navigation, MoveCaretInvalidatesOnlyTheChangedRows) {
  // Rows as (top, bottom) pairs; row r spans r*17 .. r*17 + 18.
  const auto rows = [](const FakeHost& h) {
    std::vector<std::pair<int, int>> out;
    for (const Rect& r : h.invalidated) out.push_back({r.top / 17, (r.bottom - 18) / 17});
    return out;
  };
  using Rows = std::vector<std::pair<int, int>>;
  NavFixture f;
  f.grid.GoToCell(0x12);
  f.s().extendSelection = 1;
  f.host.invalidated.clear();
  f.grid.MoveCaret(0x45);  // growing: rows of 0x12 .. 0x45
  EXPECT_EQ(rows(f.host), (Rows{{1, 4}}));
  f.host.invalidated.clear();
  f.grid.MoveCaret(0x33);  // shrinking: rows of 0x34 .. 0x45
  EXPECT_EQ(rows(f.host), (Rows{{3, 4}}));
  f.host.invalidated.clear();
  f.s().extendSelection = 0;
  f.grid.MoveCaret(0x70);  // collapse: the old range, then the new cell
  EXPECT_EQ(rows(f.host), (Rows{{1, 3}, {7, 7}}));
}

TEST(Navigation, GoToCellScrollsTheRowIntoView) {
  struct Case { int32_t firstRow, cell, newFirstRow; } cases[] = {
      {0, 0x85, 0},  // row 8: in view
      {0, 0x95, 0},  // row 9, partly visible: made the last whole row, which it already is
      {0, 0xC5, 3},  // below: becomes the last whole row
      {5, 0x25, 2},  // above: becomes the first row
  };
  for (const Case& c : cases) {
    NavFixture f;
    f.s().firstRow = c.firstRow;
    f.host.SetScrollPos(c.firstRow);
    f.grid.GoToCell(c.cell);
    EXPECT_EQ(f.s().firstRow, c.newFirstRow) << c.cell;
    EXPECT_EQ(f.host.bar.nPos, c.newFirstRow) << c.cell;
  }
  NavFixture f;
  f.grid.GoToCell(0x30);
  f.grid.GoToCell(kLength);  // beyond the buffer: ignored
  f.grid.GoToCell(-1);
  EXPECT_EQ(f.Sel(), (std::vector<int64_t>{0x30, 0x30, 0x30}));
}

TEST(Navigation, EmptyBufferSurvivesEveryKeyAndCommand) {
  GridFixture f(0);
  const int keys[] = {kKeyLeft, kKeyRight, kKeyUp, kKeyDown, kKeyHome, kKeyEnd,
                      kKeyPrior, kKeyNext, kKeyDelete, 0x41};
  for (int mode = 0; mode < 4; ++mode) {
    f.grid.SetViewMode(mode);
    for (int k : keys)
      for (int m = 0; m < 4; ++m) {
        f.host.shift = m & 1;
        f.host.ctrl = m & 2;
        f.grid.OnKeyDown(k);
        f.grid.OnKeyUp(k);
      }
  }
  f.grid.SelectAll();
  f.grid.GoToPreviousPosition();
  f.grid.ToggleBookmark(f.s().caret);
  f.grid.GoToNextBookmark(-1);
  f.grid.ClearRowBookmarks(0);
  f.grid.ClearAllBookmarks();
  for (int op = -1; op <= 6; ++op) {
    f.grid.ApplyToSelection(0x5A, static_cast<BufferOp>(op));
    f.grid.ApplyToBuffer(0x5A, static_cast<BufferOp>(op));
  }
  f.grid.ClearBuffer();
  EXPECT_EQ(f.grid.Length(), 0);
  EXPECT_EQ((std::vector<int64_t>{f.s().caret, f.s().selStart, f.s().selEnd}),
            (std::vector<int64_t>{0, 0, 0}));
  EXPECT_EQ(f.s().modified, 0);
}

}  // namespace orvel::test
