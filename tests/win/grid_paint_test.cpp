// Painting of the grid into a memory DC, read back pixel by pixel. Hex mode with the
// reference font: address column 56 wide, cells 24 wide, rows 17 high, ASCII pane at x 445.
#include "core/editor/cell_text.h"
#include "core/editor/grid_search.h"
#include "grid_fixture.h"

namespace orvel::test {

namespace {

constexpr int kAw = 56, kCw = 8, kRh = 17, kCellW = 24, kAsciiLeft = 445;
int CellX(int column) { return kAw + column * kCellW; }
int AsciiX(int column) { return kAsciiLeft + column * kCw; }
int RowY(int screenRow) { return screenRow * kRh; }

bool Reddish(COLORREF c) { return GetRValue(c) > 150 && GetGValue(c) < 110 && GetBValue(c) < 110; }

// The pixels of a block that are not its background: the shape of the glyph drawn there.
std::vector<bool> GlyphShape(const PaintedGrid& p, int x, int y, int w, int h, COLORREF back) {
  std::vector<bool> shape;
  for (int dy = 0; dy < h; ++dy)
    for (int dx = 0; dx < w; ++dx) shape.push_back(p.At(x + dx, y + dy) != back);
  return shape;
}

// A file whose every read fails: it was changed under the document.
class ChangedFile : public ByteSource {
 public:
  int64_t Length() const override { return 64; }
  bool ReadAt(int64_t, uint8_t*, size_t) override { return false; }
};

}  // namespace

class GridPaintTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    ASSERT_EQ(s().charWidth, kCw);
    ASSERT_EQ(s().rowHeight, kRh);
  }
  int RedPixels(const PaintedGrid& p, int screenRow) {
    int n = 0;
    for (int y = RowY(screenRow) + 1; y < RowY(screenRow + 1); ++y)
      for (int x = 0; x < kAw; ++x) n += Reddish(p.At(x, y));
    return n;
  }
};

TEST_F(GridPaintTest, SelectedCellsTakeTheSelectedColoursInBothPanes) {
  grid().SelectRange(0x10, 0x12);
  PaintedGrid p(*g);
  for (int c = 0; c < 4; ++c) {
    const COLORREF back = c < 3 ? s().backSelected : s().backNormal;
    EXPECT_EQ(p.At(CellX(c) + 1, RowY(1) + 1), back) << c;
    EXPECT_EQ(p.At(AsciiX(c) + 1, RowY(1)), back) << c;
  }
  // The digits of a selected cell are drawn in the selected text colour (white on blue).
  EXPECT_GT(p.CountOf(CellX(0) + 4, RowY(1) + 2, 16, 14, s().textSelected), 5);
  EXPECT_EQ(p.At(CellX(0), RowY(1)), 0xC8C8C8u);  // the template's grey outline
  // The selection ends where it ends: the previous row is unselected.
  EXPECT_EQ(p.At(CellX(0) + 1, RowY(0) + 1), s().backNormal);
}

TEST_F(GridPaintTest, AsciiPaneShowsADotForUnprintableBytes) {
  const uint8_t bytes[] = {0x01, '.', 0x7F, 0x80, 0xFF, 'A', 0x1F, '~'};
  for (int i = 0; i < 8; ++i) Poke(0x20 + i, bytes[i]);
  PaintedGrid p(*g);
  for (int c : {0, 2, 3, 4, 6})
    EXPECT_TRUE(p.SameBlock(AsciiX(c), RowY(2), AsciiX(1), RowY(2), kCw, kRh)) << c;
  for (int c : {5, 7})
    EXPECT_FALSE(p.SameBlock(AsciiX(c), RowY(2), AsciiX(1), RowY(2), kCw, kRh)) << c;
}

// Bytes of the file that cannot be read show "??" and a '?' in the ASCII pane, on grey; a byte
// the store holds itself (typed over the file) shows as it is beside them.
TEST_F(GridPaintTest, UnreadableBytesShowMarksOnGreyBesideTheStoresOwnBytes) {
  ASSERT_TRUE(grid().ReplaceWithSource(std::make_unique<ChangedFile>()));
  const uint8_t typed = '?';
  ASSERT_TRUE(grid().ReplaceBytes(0x12, &typed, 1));
  PaintedGrid p(*g);
  EXPECT_TRUE(grid().bytes().SourceFailed());
  const COLORREF grey = UnreadableBackground(s().backNormal);
  ASSERT_NE(grey, s().backNormal);
  for (int c : {0, 1, 3, 15}) {
    EXPECT_EQ(p.At(CellX(c) + 1, RowY(1) + 1), grey) << c;
    EXPECT_EQ(p.At(AsciiX(c) + 1, RowY(1) + 1), grey) << c;
  }
  EXPECT_EQ(p.At(CellX(2) + 1, RowY(1) + 1), s().backNormal);
  EXPECT_EQ(p.At(AsciiX(2) + 1, RowY(1) + 1), s().backNormal);
  // The typed byte's own '?' in the ASCII pane has the shape of every mark: of the unreadable
  // bytes' in the ASCII pane and of each digit of their cells.
  const int glyphH = kRh - 1;
  const std::vector<bool> mark = GlyphShape(p, AsciiX(2), RowY(1) + 1, kCw, glyphH, s().backNormal);
  ASSERT_GT(std::count(mark.begin(), mark.end(), true), 5);
  EXPECT_EQ(GlyphShape(p, AsciiX(0), RowY(1) + 1, kCw, glyphH, grey), mark);
  const int digits = CellX(0) + s().textOffsetByMode[kHex];
  EXPECT_EQ(GlyphShape(p, digits, RowY(1) + 1, kCw, glyphH, grey), mark);
  EXPECT_EQ(GlyphShape(p, digits + kCw, RowY(1) + 1, kCw, glyphH, grey), mark);
  // Its cell shows its value, "3F", not marks.
  EXPECT_NE(GlyphShape(p, CellX(2) + s().textOffsetByMode[kHex], RowY(1) + 1, kCw, glyphH,
                       s().backNormal), mark);
}

TEST_F(GridPaintTest, CellsPastAShortLastRowAreWhite) {
  ASSERT_TRUE(grid().ResizeBuffer(20));  // row 1 holds cells 0x10..0x13
  PaintedGrid p(*g);
  EXPECT_EQ(p.At(CellX(3), RowY(1) + 5), 0xC8C8C8u);  // the last cell's outline is there
  EXPECT_TRUE(p.AllOf(CellX(4) + 1, RowY(1) + 1, 12 * kCellW - 1, kRh - 1, kWhite));
  EXPECT_TRUE(p.AllOf(AsciiX(4) + 1, RowY(1) + 1, 12 * kCw - 1, kRh - 1, kWhite));
  EXPECT_FALSE(p.AllOf(0, RowY(1) + 1, kAw, kRh, kWhite));  // the row keeps its address
  RECT client;
  GetClientRect(window(), &client);
  EXPECT_TRUE(p.AllOf(0, RowY(2) + 1, client.right, client.bottom - RowY(2) - 1, kWhite));
}

TEST_F(GridPaintTest, EmptyBufferShowsOneRowWithAddressZero) {
  const PaintedGrid full(*g);
  ASSERT_TRUE(grid().ResizeBuffer(0));
  PaintedGrid p(*g);
  EXPECT_TRUE(p.SameAs(full, 0, 0, kAw, kRh + 1));  // "000000" on the raised face
  EXPECT_TRUE(p.AllOf(CellX(0) + 1, 1, 16 * kCellW, kRh, kWhite));
  EXPECT_TRUE(p.AllOf(AsciiX(0) + 1, 1, 16 * kCw, kRh, kWhite));
  EXPECT_TRUE(p.AllOf(0, RowY(1) + 1, 600, 5 * kRh, kWhite));
}

TEST_F(GridPaintTest, AsciiViewShowsPrintableBytesInTheAsciiColours) {
  const uint8_t bytes[] = {'B', 'A', 0x01, 'C', 'D', 0x01};
  for (int i = 0; i < 6; ++i) Poke(i, bytes[i]);
  s().asciiView = 1;
  grid().SelectRange(0, 3);  // caret on cell 0
  PaintedGrid p(*g);
  struct Case {
    int cell;
    COLORREF back;
  };
  for (const Case c : {Case{0, s().backSelected},        // the caret cell keeps its digits
                       Case{1, s().asciiBackSelected},   // printable, selected
                       Case{2, s().backSelected},        // not printable
                       Case{3, s().asciiBackSelected},
                       Case{4, s().asciiBackNormal},     // printable, not selected
                       Case{5, s().backNormal}})
    EXPECT_EQ(p.At(CellX(c.cell) + 1, 1), c.back) << c.cell;

  // 'A' stands one character width into its cell, copied from the selected ASCII strip.
  int differing = 0;
  for (int y = 1; y < kRh; ++y)
    for (int x = 0; x < kCw; ++x)
      differing += p.At(CellX(1) + kCw + x, y) != GetPixel(g->atlasDc, 739 + x, 4 * kRh + 2 + y);
  EXPECT_EQ(differing, 0);
}

TEST_F(GridPaintTest, BookmarkedRowsShowPressedFaceRedAddressAndMarks) {
  grid().ToggleBookmark(0x13);
  grid().ToggleBookmark(0x1F);
  {
    PaintedGrid p(*g);
    for (int32_t cell : {0x13, 0x1F}) {
      const Rect r = grid().NumericCellRect(cell);
      EXPECT_TRUE(p.AllOf(r.left + 1, r.top + 1, 3, 4, 0x0000FF)) << cell;
    }
    EXPECT_NE(p.At(CellX(0) + 1, RowY(1) + 1), 0x0000FFu);
    EXPECT_EQ(p.At(1, RowY(1) + 2), GetPixel(g->atlasDc, kAw + 1, 1));  // pressed face
    EXPECT_EQ(p.At(1, RowY(0) + 2), GetPixel(g->atlasDc, 1, 1));        // raised face
    EXPECT_GT(RedPixels(p, 1), 5);
    EXPECT_EQ(RedPixels(p, 0), 0);
  }
  grid().ToggleBookmark(0x13);
  grid().ToggleBookmark(0x1F);
  PaintedGrid p(*g);
  EXPECT_EQ(RedPixels(p, 1), 0);
  EXPECT_EQ(p.At(1, RowY(1) + 2), GetPixel(g->atlasDc, 1, 1));
}

// The header labels columnsByMode[viewMode] columns: a button face over each, then the gap
// before the "ASCII" button, which nothing paints.
TEST_F(GridPaintTest, HeaderHasOneButtonPerColumn) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const COLORREF unpainted = 0x00123456;
  struct Case {
    int command, columns, cellW;
  };
  for (const Case c : {Case{IDM_HEX_MODE, 16, 24}, Case{IDM_BIN_MODE, 8, 72}}) {
    Command(c.command);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 800, kRh + 1);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, 800, kRh + 1};
    HBRUSH marker = CreateSolidBrush(unpainted);
    FillRect(dc, &all, marker);
    DeleteObject(marker);
    PaintHeaderContent(*g, dc);
    const int lastLeft = kAw + 1 + (c.columns - 1) * c.cellW;
    EXPECT_EQ(GetPixel(dc, lastLeft + 2, kRh / 2), face) << c.columns;
    EXPECT_EQ(GetPixel(dc, lastLeft + c.cellW + 1, kRh / 2), unpainted) << c.columns;
    const int asciiLeft = kAw + 5 + c.columns * c.cellW;
    EXPECT_EQ(GetPixel(dc, asciiLeft - 1, kRh / 2), unpainted) << c.columns;
    EXPECT_EQ(GetPixel(dc, asciiLeft + 2, kRh / 2), face) << c.columns;
    EXPECT_EQ(GetPixel(dc, asciiLeft + c.columns * kCw + 1, kRh / 2), unpainted) << c.columns;
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
}

// Rows are composed a band of rows at a time (15 rows of 17 pixels) and only the update
// rectangle's columns: a paint in pieces, one row at a time or split across a row or a cell,
// must leave the same pixels as one paint of the whole client area. The rows cross a band edge
// with a selection, the caret in the ASCII view, bookmarks, and a short last row on either side.
TEST_F(GridPaintTest, APaintInPiecesEqualsOnePaintOfTheWhole) {
  struct Case {
    int command;
    bool asciiView;
    int shortRow;  // the screen row that holds the last 3 bytes, or -1: the view is full
  };
  const uint8_t pattern[16] = {'A', 0x00, '~', 0x7F, ' ', 0xA5, '0', 0x1F,
                               'z', 0xFF, '.', 0x80, 'Q', 0x09, '$', 0x5A};
  for (const Case c : {Case{IDM_HEX_MODE, false, -1}, Case{IDM_HEX_MODE, true, 15},
                       Case{IDM_DEC_MODE, true, -1}, Case{IDM_BIN_MODE, false, 15},
                       Case{IDM_BIN_MODE, true, 21}, Case{IDM_HEX_MODE, false, 14}}) {
    Command(c.command);
    s().asciiView = c.asciiView;
    const int32_t cols = s().columns;
    const int64_t length = c.shortRow < 0 ? 40 * cols : c.shortRow * cols + 3;
    ASSERT_TRUE(grid().ResizeBuffer(static_cast<uint64_t>(length)));
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = pattern[i % cols % 16];
    Poke(0, bytes);
    grid().SelectRange(14 * cols + 3, 16 * cols + 1);  // the caret on row 14
    for (int32_t cell : {14 * cols + 5, 15 * cols, 15 * cols + 1, 16 * cols + cols - 1,
                         static_cast<int32_t>(length - 1)})
      if (cell < length && !grid().IsBookmarked(cell)) grid().ToggleBookmark(cell);

    RECT client;
    GetClientRect(window(), &client);
    ASSERT_GE(client.bottom / kRh, 22);
    const PaintedGrid whole(*g);
    PaintedGrid byRows(*g, /*paint=*/false);
    for (int y = 0; y < client.bottom; y += kRh)
      PaintGridContent(*g, byRows.dc(), RECT{0, y, client.right, y + kRh});
    PaintedGrid byHalves(*g, /*paint=*/false);
    PaintGridContent(*g, byHalves.dc(), RECT{0, 0, client.right, 7 * kRh + 5});
    PaintGridContent(*g, byHalves.dc(), RECT{0, 7 * kRh + 5, client.right, client.bottom});
    PaintedGrid bySides(*g, /*paint=*/false);
    PaintGridContent(*g, bySides.dc(), RECT{0, 0, 301, client.bottom});
    PaintGridContent(*g, bySides.dc(), RECT{301, 0, client.right, client.bottom});
    EXPECT_TRUE(byRows.SameAs(whole, 0, 0, client.right, client.bottom)) << c.command << " rows";
    EXPECT_TRUE(byHalves.SameAs(whole, 0, 0, client.right, client.bottom)) << c.command << " halves";
    EXPECT_TRUE(bySides.SameAs(whole, 0, 0, client.right, client.bottom)) << c.command << " sides";

    // A cell of the second band looks like the cell of the same byte and state in the first.
    if (c.shortRow < 0) {
      const int cellW = s().CellWidth();
      const int asciiLeft = grid().AsciiPaneLeft();
      for (int col : {0, 1, cols - 1}) {
        const int x = kAw + col * cellW;
        EXPECT_TRUE(whole.SameBlock(x, RowY(2), x, RowY(18), cellW + 1, kRh + 1)) << col;
        const int xA = asciiLeft + col * kCw;
        EXPECT_TRUE(whole.SameBlock(xA, RowY(2), xA, RowY(18), kCw, kRh)) << col;
      }
    }
    for (int32_t cell = 0; cell < length; ++cell)
      if (grid().IsBookmarked(cell)) grid().ToggleBookmark(cell);
  }
}

TEST_F(GridPaintTest, PrintClientAndRealPaintUseTheSameDrawing) {
  grid().SelectRange(0, 2);
  PaintedGrid direct(*g);
  PaintedGrid printed(*g, /*paint=*/false);
  SendMessageA(window(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(printed.dc()), PRF_CLIENT);
  EXPECT_TRUE(printed.SameAs(direct, 0, 0, 600, 5 * kRh));

  InvalidateRect(window(), nullptr, FALSE);
  UpdateWindow(window());
  HDC dc = GetDC(window());
  EXPECT_EQ(GetPixel(dc, CellX(1) + 1, 1), s().backSelected);
  EXPECT_EQ(GetPixel(dc, CellX(3) + 1, 1), s().backNormal);
  ReleaseDC(window(), dc);
}

// Rows at the 32-bit edges paint the bytes stored there (not those of a wrapped offset) and
// the address column as wide as their addresses.
TEST_F(GridPaintTest, RowsAtThe32BitEdgesPaintTheirOwnBytes) {
  for (int64_t edge : {int64_t{1} << 31, int64_t{1} << 32}) {
    SCOPED_TRACE(edge);
    ASSERT_TRUE(grid().BytesForTesting().ResetToRun(edge + 4096, 0xFF));
    grid().UpdateAddressColumn();
    grid().UpdateScrollRange();
    GoToOffset(grid(), edge + 32);  // two rows below: the rows compared are not selected
    // The same bytes in the row of the edge and in the row before it; the other cells stay
    // 0xFF.
    const std::vector<uint8_t> bytes = {0x41, 0x00, 0x7E, 0x5A};
    Poke(edge, bytes);
    Poke(edge - 16, bytes);
    PaintedGrid p(*g);
    const int32_t rowOfEdge = static_cast<int32_t>(edge / 16 - s().firstRow);
    ASSERT_GE(rowOfEdge, 1);
    const int aw = s().addressWidth;
    EXPECT_EQ(aw, AddressDigits(edge + 4095) * kCw + 8);  // eight digits, then nine
    for (int c = 0; c < 4; ++c) {
      const int x = aw + c * kCellW;
      EXPECT_TRUE(p.SameBlock(x, RowY(rowOfEdge), x, RowY(rowOfEdge - 1), kCellW, kRh)) << c;
      EXPECT_FALSE(p.SameBlock(x, RowY(rowOfEdge), x + 8 * kCellW, RowY(rowOfEdge), kCellW, kRh)) << c;
    }
  }
}

}  // namespace orvel::test
