// The address column of buffers past 16 MiB: wide enough for every digit of the last
// address, with clicks, painting and the atlas's address faces following the width.
#include <vector>

#include "grid_fixture.h"

namespace orvel::test {

namespace {

// A white memory bitmap to draw on.
struct Canvas {
  Canvas(int width, int height) {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bitmap);
    RECT all{0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
};

// The pixel columns [first, last] that hold anything but white when text is drawn in font.
std::pair<int, int> TextColumns(HFONT font, const char* text) {
  Canvas canvas(200, 40);
  HGDIOBJ old = SelectObject(canvas.dc, font);
  SetBkMode(canvas.dc, TRANSPARENT);
  TextOutA(canvas.dc, 10, 5, text, lstrlenA(text));
  SelectObject(canvas.dc, old);
  int first = -1, last = -1;
  for (int x = 0; x < 200; ++x)
    for (int y = 0; y < 40; ++y)
      if (GetPixel(canvas.dc, x, y) != kWhite) {
        if (first < 0) first = x;
        last = x;
      }
  return {first, last};
}

std::vector<COLORREF> Pixels(HDC dc, int width, int height) {
  std::vector<COLORREF> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back(GetPixel(dc, x, y));
  return pixels;
}

}  // namespace

class GridAddressTest : public GridTest {};

TEST_F(GridAddressTest, A64MiBBufferShowsItsLastAddressWholeAndTakesClicksOnThatRow) {
  ASSERT_TRUE(grid().ResizeBuffer(64 << 20));
  const int aw = s().addressWidth;
  const int rh = s().rowHeight;
  ASSERT_EQ(aw, 7 * 8 + 8);
  Key(VK_NEXT, false, true);  // Ctrl+Page Down: the last cell, the view at the end
  const int screenRow = 0x3FFFFF - s().firstRow;
  RECT client;
  GetClientRect(window(), &client);
  ASSERT_GE(screenRow, 0);
  ASSERT_LE((screenRow + 1) * rh, client.bottom);  // the last row is in view

  // The text pixels of the last row's address are those that differ from the plain face the
  // row's address background is copied from.
  const PaintedGrid p(*g);
  const int top = screenRow * rh + 1;
  int first = -1, last = -1;
  for (int x = 0; x < aw; ++x)
    for (int y = 0; y < rh; ++y)
      if (p.At(x, top + y) != GetPixel(g->atlasDc, x, y)) {
        if (first < 0) first = x;
        last = x;
      }
  const auto [refFirst, refLast] = TextColumns(g->font, "3FFFFF0");
  ASSERT_GE(refFirst, 0);
  EXPECT_EQ(last - first, refLast - refFirst) << "the address text is cut";
  EXPECT_GE(first, 2) << "the text touches the left border of the face";
  EXPECT_LE(last, aw - 3) << "the text touches the right border of the face";

  // A click on the first digit of that row's first cell.
  Click(aw + s().textOffsetByMode[kHex] + 1, screenRow * rh + rh / 2);
  EXPECT_EQ(s().caret, 0x3FFFFF0);
  EXPECT_EQ(s().digitIndex, 0);
  EXPECT_EQ(StatusText(), "Cell adress: 3FFFFF0 sel: 3FFFFF0-3FFFFF0");
}

// The address faces and the bookmark marker redrawn at a new width are those a full rebuild
// of the atlas draws, on the way up past 16 MiB and back down.
TEST_F(GridAddressTest, TheAtlasAddressBandFollowsTheWidth) {
  for (int64_t length : {int64_t{0x1000001}, int64_t{0x1000000}}) {
    ASSERT_TRUE(grid().ResizeBuffer(static_cast<uint64_t>(length)));
    const int bandWidth = 3 * s().addressWidth + 16;  // a little past the marker's end
    const std::vector<COLORREF> redrawn = Pixels(g->atlasDc, bandWidth, s().rowHeight);
    RebuildAtlas(*g);
    EXPECT_EQ(redrawn, Pixels(g->atlasDc, bandWidth, s().rowHeight)) << length;
  }
}

}  // namespace orvel::test
