// Cell geometry with the reference font (tmMaxCharWidth 8, tmHeight 15).
#include <gtest/gtest.h>

#include "core/fake_host.h"

namespace orvel::test {

TEST(Geometry, MetricsOfTheReferenceFont) {
  GridFixture f(16);
  const GridState& s = f.s();
  EXPECT_EQ(s.charWidth, 8);
  EXPECT_EQ(s.rowHeight, 17);
  EXPECT_EQ(s.addressWidth, 56);
  EXPECT_EQ((std::vector<int32_t>(s.cellWidthByMode, s.cellWidthByMode + 4)),
            (std::vector<int32_t>{24, 32, 72, 24}));
  EXPECT_EQ((std::vector<int32_t>(s.textOffsetByMode, s.textOffsetByMode + 4)),
            (std::vector<int32_t>{4, 4, 4, 8}));
  EXPECT_EQ(s.atlasNumericTop, 19);
  EXPECT_EQ(s.atlasAsciiTop, 53);
  EXPECT_EQ((std::vector<int32_t>(s.atlasCellX, s.atlasCellX + 4)),
            (std::vector<int32_t>{0, 72, 144, 0}));
}

// The fixed pixel sizes are meant for 96 DPI and follow the window's resolution; the font's
// own measures come as the window measured them. At 96 DPI nothing moves.
TEST(Geometry, FixedSizesFollowTheResolution) {
  const struct {
    int32_t dpi, charWidth, textHeight;
    int32_t lineWidth, paneGap, rowHeight, addressWidth, numericTop;
  } cases[] = {
      {96, 8, 15, 1, 5, 17, 56, 19},
      {120, 10, 19, 1, 6, 22, 70, 24},   // 125%: 2.5 rounds up, the lines stay one pixel
      {144, 12, 23, 1, 8, 26, 84, 28},   // 150%
      {192, 16, 30, 2, 10, 34, 112, 38}, // 200%: two-pixel lines
      {20, 8, 15, 1, 5, 17, 56, 19},     // out of range: taken as 96
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dpi);
    GridFixture f(4096);
    f.grid.SetDpi(c.dpi);
    f.grid.SetFontMetrics(c.charWidth, c.textHeight);
    const GridState& s = f.s();
    EXPECT_EQ(s.lineWidth, c.lineWidth);
    EXPECT_EQ(s.paneGap, c.paneGap);
    EXPECT_EQ(s.rowHeight, c.rowHeight);
    EXPECT_EQ(s.addressWidth, c.addressWidth);
    EXPECT_EQ(s.atlasNumericTop, c.numericTop);
    // Cells, the ASCII pane and the caret line up with the scaled sizes.
    EXPECT_EQ(f.grid.NumericCellRect(17).left, c.addressWidth + 3 * c.charWidth);
    EXPECT_EQ(f.grid.NumericCellRect(17).bottom, 2 * c.rowHeight + c.lineWidth);
    EXPECT_EQ(f.grid.AsciiPaneLeft(), c.addressWidth + c.paneGap + 16 * 3 * c.charWidth);
    EXPECT_EQ(f.grid.CellFromPoint(c.addressWidth + 3 * c.charWidth * 5 + 1, c.rowHeight * 2 + 1),
              2 * 16 + 5);
  }
  // The row limit keeps the right edge within 16-bit x with the scaled margins too.
  EXPECT_EQ(MaxColumnsForRow(16, kHex, kMinAddressDigits, 192),
            (32767 - (6 * 16 + 16) - 10) / (4 * 16));
  EXPECT_EQ(MaxColumnsForRow(8, kHex, kMinAddressDigits, 96), 1022);
}

// Sizes scale to the nearest pixel as the platform's MulDiv rounds (halves away from zero),
// and a stored font height comes back from its scaled height unchanged.
TEST(Dpi, ScalingRoundsAndFontHeightsComeBack) {
  const struct { int32_t at96, dpi, scaled; } cases[] = {
      {17, 96, 17}, {1, 144, 2}, {-13, 144, -20}, {13, 144, 20}, {5, 120, 6},
      {-13, 192, -26}, {8, 168, 14}, {7, 1000, 7},  // beyond the range: 96
  };
  for (const auto& c : cases) EXPECT_EQ(ScaleToDpi(c.at96, c.dpi), c.scaled) << c.at96 << " " << c.dpi;
  for (int32_t dpi : {96, 120, 144, 168, 192, 240, 288}) {
    for (int32_t height = -72; height <= 72; ++height)
      EXPECT_EQ(ScaleFromDpi(ScaleToDpi(height, dpi), dpi), height) << height << " at " << dpi;
  }
  EXPECT_EQ(ScaleBetweenDpi(-17, 144, 96), -11);
  EXPECT_EQ(LineWidthAtDpi(96), 1);
  EXPECT_EQ(LineWidthAtDpi(191), 1);
  EXPECT_EQ(LineWidthAtDpi(288), 3);
}

TEST(Geometry, DegenerateFontIsRaisedToOnePixel) {
  GridFixture f(16);
  f.grid.SetFontMetrics(0, -4);
  EXPECT_EQ(f.s().charWidth, 1);
  EXPECT_EQ(f.s().rowHeight, 3);
  EXPECT_GE(f.grid.CellFromPoint(100, 100), 0);  // no division by zero
}

// A row's right edge must stay within the 16-bit x of mouse messages: counts that a stored
// record brings in are held to what the font allows, and stay in force when they fit.
TEST(Geometry, ColumnCountsAreHeldToTheMouseCoordinateRange) {
  EXPECT_EQ(MaxColumnsForRow(8, kHex, kMinAddressDigits), 1022);
  EXPECT_EQ(MaxColumnsForRow(8, kDec, kMinAddressDigits), 817);
  EXPECT_EQ(MaxColumnsForRow(8, kBin, kMinAddressDigits), 408);
  EXPECT_EQ(MaxColumnsForRow(1, kHex, kMinAddressDigits), kMaxColumns);

  GridFixture f(16);
  GridState& s = f.s();
  s.viewMode = kBin;
  s.columnsByMode[kHex] = 1022;
  s.columnsByMode[kBin] = 409;
  f.grid.SetFontMetrics(8, 15);
  EXPECT_EQ(s.columnsByMode[kHex], 1022);
  EXPECT_EQ(s.columnsByMode[kBin], 8);
  EXPECT_EQ(s.columns, 8);
  const Rect last = f.grid.AsciiCellRect(s.columns - 1);
  EXPECT_LE(last.right, 32767);

  f.grid.SetFontMetrics(64, 15);  // a wide font shrinks what fits
  EXPECT_EQ(s.columnsByMode[kHex], 16);
}

// The address column holds every digit of the last address: six up to 0xFFFFFF, more above.
TEST(Geometry, AddressDigitsOfTheHighestAddress) {
  const struct { int64_t address; int32_t digits; } cases[] = {
      {-1, 6},         {0, 6},          {0xFFFFFF, 6},   {0x1000000, 7},
      {0xFFFFFFF, 7},  {0x10000000, 8}, {0x7FFFFFFE, 8}, {0xFFFFFFFFF, 9},
  };
  for (const auto& c : cases) EXPECT_EQ(AddressDigits(c.address), c.digits) << std::hex << c.address;
}

// Past 16 MiB the column is one digit wider, and clicks, row selection and the panes follow.
TEST(Geometry, AWiderAddressColumnMovesEveryPaneAndTheClickMapping) {
  GridFixture f(64 << 20);
  const GridState& s = f.s();
  EXPECT_EQ(s.addressWidth, 7 * 8 + 8);
  EXPECT_EQ(f.grid.NumericCellRect(0).left, 64);
  EXPECT_EQ(f.grid.AsciiPaneLeft(), 64 + 5 + 16 * 24);
  EXPECT_EQ(f.grid.CellFromPoint(64 + 24, 0), 1);
  EXPECT_EQ(f.grid.CellFromPoint(64 + 23, 0), 0);
  EXPECT_EQ(MaxColumnsForRow(8, kHex, 7), 1021);

  // A press just left of the column's edge selects rows; one on the edge selects cells.
  f.grid.OnLButtonDown(62, 0);
  EXPECT_EQ(s.rowSelect, 1);
  f.grid.OnLButtonUp();
  f.grid.OnLButtonDown(63, 0);
  EXPECT_EQ(s.rowSelect, 0);
  f.grid.OnLButtonUp();
}

// The width follows the buffer's length: a load or New past 16 MiB widens the column (and
// counts that no longer fit fall back), a buffer of 16 MiB or less keeps six digits and
// causes no repaint of the header.
TEST(Geometry, TheAddressColumnFollowsTheBufferLength) {
  GridFixture f(16);
  GridState& s = f.s();
  s.columnsByMode[kHex] = s.columns = 1022;  // fits six digits only
  ASSERT_TRUE(f.grid.ResizeBuffer(0x1000000));
  EXPECT_EQ(s.addressWidth, 56);
  EXPECT_EQ(f.host.addressResizes, 0);
  EXPECT_EQ(f.host.headerInvalidations, 0);
  EXPECT_EQ(s.columns, 1022);

  ASSERT_TRUE(f.grid.ResizeBuffer(0x1000001));
  EXPECT_EQ(s.addressWidth, 64);
  EXPECT_EQ(f.host.addressResizes, 1);
  EXPECT_EQ(f.host.headerInvalidations, 1);
  EXPECT_EQ(s.columnsByMode[kHex], 16);
  EXPECT_EQ(s.columns, 16);
  EXPECT_LE(f.grid.AsciiCellRect(s.columns - 1).right, 32767);

  ASSERT_TRUE(f.grid.ResizeBuffer(0x1000000));
  EXPECT_EQ(s.addressWidth, 56);
  EXPECT_EQ(f.host.addressResizes, 2);
}

// With a base address the column counts base + the last cell: a small image of flash at
// 0x08000000 needs seven digits, one just below 4 GiB eight, and base 0 six again.
TEST(Geometry, TheAddressColumnFollowsTheBaseAddress) {
  GridFixture f(0x100);
  const GridState& s = f.s();
  const struct { int64_t base; int32_t width; } cases[] = {
      {0x08000000, 7 * 8 + 8}, {0xFFFF0000, 8 * 8 + 8}, {0x00FFFF00, 6 * 8 + 8}, {0x00FFFF01, 7 * 8 + 8}, {0, 56},
  };
  for (const auto& c : cases) {
    f.grid.SetBaseAddress(c.base);
    EXPECT_EQ(f.grid.BaseAddress(), c.base);
    EXPECT_EQ(s.addressWidth, c.width) << std::hex << c.base;
  }
}

TEST(Geometry, CellRectangles) {
  GridFixture f;
  EXPECT_EQ(f.grid.NumericCellRect(0x25), (Rect{176, 34, 200, 52}));
  EXPECT_EQ(f.grid.AsciiCellRect(0x25), (Rect{485, 34, 493, 52}));
  f.s().firstRow = 3;  // a row above the view has a negative top
  EXPECT_EQ(f.grid.NumericCellRect(0x25).top, -17);

  f.grid.SetViewMode(kBin);
  EXPECT_EQ(f.s().columns, 8);
  const Rect r = f.grid.NumericCellRect(7);
  EXPECT_EQ(r.left, 560);
  EXPECT_EQ(r.right, 632);
  EXPECT_EQ(f.grid.AsciiPaneLeft(), 637);
  EXPECT_EQ(f.grid.AsciiCellRect(0).left, 637);
}

TEST(Geometry, CellFromPoint) {
  GridFixture f(0x25);  // last row (2) holds cells 0x20..0x24
  struct Case { int32_t x, y, cell; } cases[] = {
      {55, 0, 0},          // addressWidth - 1 truncates to column 0
      {0, 0, 0},           // address column
      {176, 17, 0x15},     // row 1, column 5
      {2000, 17, 0x1F},    // right of the numeric pane: last column
      {60, 1000, 0x20},    // below the last row: last row
      {2000, 34, 0x24},    // past the short last row's end: last cell
      {60, -40, 0},        // above the window
  };
  for (const Case& c : cases)
    EXPECT_EQ(f.grid.CellFromPoint(c.x, c.y), c.cell) << c.x << "," << c.y;

  GridFixture empty(0);
  EXPECT_EQ(empty.grid.CellFromPoint(100, 10), -1);
}

TEST(Geometry, ScrollRange) {
  // 100 rows of 16 cells, 20 visible rows.
  GridFixture f(1600);
  EXPECT_EQ(f.host.bar.nMax, 98);
  EXPECT_EQ(f.host.bar.nPage, 19);

  // A window taller than the remaining rows pulls firstRow back to lastRow - visible + 1.
  f.s().firstRow = 90;
  f.grid.UpdateScrollRange();
  EXPECT_EQ(f.s().firstRow, 80);
  EXPECT_EQ(f.host.bar.nPos, 80);
  f.host.client.bottom = 17 * 200;
  f.grid.UpdateScrollRange();
  EXPECT_EQ(f.s().firstRow, 0);

  // A window lower than one row: nPage -1 is handed on as is; the platform reads it as
  // huge and cuts it to the range, so the bar and the first row can only be at 0.
  f.host.client.bottom = 10;
  f.s().firstRow = 5;
  f.grid.UpdateScrollRange();
  EXPECT_EQ(f.host.bar.nPage, 99);
  EXPECT_EQ(f.host.bar.nPos, 0);
  EXPECT_EQ(f.s().firstRow, 0);
}

TEST(Geometry, ScrollRangeResetsPositionsBeyondTheBuffer) {
  struct Case { int32_t newLength; bool reset; } cases[] = {
      {0, true},      // empty buffer: caret (0) lies beyond the last cell (-1)
      {30, true},     // shrunk below the caret
      {45, true},     // shrunk below the selection end only
      {1000, false},  // shrunk elsewhere: only firstRow is clamped
  };
  for (const Case& c : cases) {
    GridFixture f(1600);
    GridState& s = f.s();
    s.caret = 40; s.prevCaret = 7; s.selStart = 35; s.selEnd = 50; s.selAnchor = 35;
    s.digitIndex = 1; s.firstRow = 95;
    f.grid.BytesForTesting().ResetToRun(c.newLength, 0xFF);
    f.grid.UpdateScrollRange();
    if (c.reset) {
      EXPECT_EQ((std::vector<int32_t>{s.caret, s.prevCaret, s.selStart, s.selEnd, s.selAnchor,
                                      s.digitIndex, s.firstRow}),
                std::vector<int32_t>(7, 0)) << c.newLength;
    } else {
      EXPECT_EQ(s.caret, 40);
      EXPECT_EQ(s.selEnd, 50);
      EXPECT_EQ(s.firstRow, 62 - 20 + 1);
    }
  }
}

TEST(Geometry, InvalidateCellRangeCoversWholeRowsOfBothPanes) {
  GridFixture f;
  f.host.invalidated.clear();
  f.grid.InvalidateCellRange(0x25, 0x41);
  ASSERT_EQ(f.host.invalidated.size(), 1u);
  EXPECT_EQ(f.host.invalidated[0], (Rect{56, 34, 56 + 6 + 16 * 32, 5 * 17 + 1}));

  f.host.invalidated.clear();
  f.grid.InvalidateCellRange(0x40, 0x10);       // first in a later row than last
  f.grid.InvalidateCellRange(0x10000, 0x10010);  // far below the window
  EXPECT_TRUE(f.host.invalidated.empty());

  f.s().firstRow = 2;  // rows above the view are clipped to the top
  f.grid.InvalidateCellRange(0, 0x25);
  ASSERT_EQ(f.host.invalidated.size(), 1u);
  EXPECT_EQ(f.host.invalidated[0].top, 0);
  EXPECT_EQ(f.host.invalidated[0].bottom, 18);
}

TEST(Geometry, SetViewModeAndPlaceCaret) {
  GridFixture f;
  f.s().digitIndex = 1;
  f.s().caret = 0x25;
  f.host.invalidated.clear();
  f.grid.SetViewMode(kDec);
  EXPECT_EQ(f.s().digitIndex, 0);
  EXPECT_EQ(f.s().columns, 16);
  EXPECT_EQ(f.host.headerInvalidations, 1);
  EXPECT_FALSE(f.host.invalidated.empty());

  f.grid.SetViewMode(kHex);
  f.s().digitIndex = 1;
  f.grid.PlaceCaret();
  EXPECT_EQ(f.host.caretX, 176 + 8 + 4);
  EXPECT_EQ(f.host.caretY, 35);
  f.s().caretInAscii = 1;
  f.grid.PlaceCaret();
  EXPECT_EQ(f.host.caretX, 485);
  EXPECT_EQ(f.host.caretY, 34);
  f.s().asciiPaneEnabled = 0;  // a disabled ASCII pane keeps the caret in the numeric pane
  f.grid.PlaceCaret();
  EXPECT_EQ(f.host.caretX, 188);

  f.grid.SetViewMode(7);  // not a view mode: ignored
  EXPECT_EQ(f.s().viewMode, kHex);
}

}  // namespace orvel::test
