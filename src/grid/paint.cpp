// Painting of the grid window and the header. Cells are assembled from rectangle copies out of
// the glyph atlas; only the row addresses and the header labels are drawn as text. Nothing
// here allocates or touches a file: the scratch buffers live on the stack.
#include <algorithm>
#include <cstdio>

#include "core/cell_text.h"
#include "core/compare.h"
#include "core/int32.h"
#include "grid/grid_window.h"

namespace orvel {

namespace {

constexpr COLORREF kAddressText = 0x00000000;
constexpr COLORREF kBookmarkedAddressText = 0x000014DC;
constexpr UINT kLabelFormat = DT_SINGLELINE | DT_VCENTER | DT_CENTER;

// Draws a push-button face with a centred label.
void DrawLabel(HDC dc, RECT r, const char* text) {
  DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH);
  if (text) DrawTextA(dc, text, -1, &r, kLabelFormat);
}

// The cells of one row in both panes; y is the row's top. Only the row's bytes are read.
void PaintRowCells(GridWindow& g, HDC dc, int32_t row, int32_t y) {
  const GridState& s = g.state();
  const int64_t firstCell = int64_t(row) * s.columns;
  uint8_t bytes[kMaxColumns];
  const int64_t held = std::clamp<int64_t>(g.grid.Length() - firstCell, 0, std::min(s.columns, kMaxColumns));
  if (held > 0) g.grid.bytes().Read(firstCell, bytes, size_t(held));
  uint8_t differs[kMaxColumns] = {};
  if (g.comparedWith && held > 0)
    DiffSides(g.grid.bytes(), *g.comparedWith).MarkDifferences(firstCell, differs, size_t(held));
  const int32_t cw = s.charWidth;
  const int32_t rh = s.rowHeight;
  const int32_t lw = s.lineWidth;
  const int32_t cellW = s.CellWidth();
  const int mode = s.viewMode;
  int32_t x = s.addressWidth;
  int32_t xA = g.grid.AsciiPaneLeft();
  char text[16];
  for (int32_t c = 0; c < s.columns; ++c, x += cellW, xA += cw) {
    const int64_t cell = firstCell + c;
    if (c >= held) {
      PatBlt(dc, x + lw, y + lw, cellW, rh, PATCOPY);
      PatBlt(dc, xA + lw, y + lw, cw + lw, rh, PATCOPY);
      continue;
    }
    const uint8_t b = bytes[c];
    const bool selected = g.grid.IsCellSelectedAt(c, row);
    // The atlas strip: selected, else differing from the other side, else normal.
    const int numericStrip = selected ? 1 : differs[c] ? 4 : 0;
    const int32_t ya = s.atlasNumericTop + numericStrip * rh;
    int32_t ys = ya;
    int k = mode;
    if (s.asciiView && cell != s.caret && IsPrintable(b)) {
      ys = s.atlasNumericTop + (selected ? 3 : differs[c] ? 5 : 2) * rh;  // the ASCII strip
      k = kChar;
    }
    const int length = FormatCellText(k, b, text);
    BitBlt(dc, x, y, cellW + lw, rh + lw, g.atlasDc, s.atlasCellX[mode], ys, SRCCOPY);
    for (int j = 0; j < length; ++j) {
      const int v = static_cast<uint8_t>(text[j]);
      BitBlt(dc, x + s.textOffsetByMode[k] + j * cw, y + lw, cw, rh - lw, g.atlasDc,
             AtlasGlyphX(s, v), ys + lw, SRCCOPY);
    }
    const int v = IsPrintable(b) ? b : '.';
    BitBlt(dc, xA, y, cw + lw, rh, g.atlasDc, AtlasGlyphX(s, v), ya, SRCCOPY);
  }
}

// The address column of one row: raised face and black text, or for a row with bookmarks the
// pressed face, red text and a red mark in each bookmarked cell.
void PaintRowAddress(GridWindow& g, HDC dc, int32_t row, int32_t y) {
  const GridState& s = g.state();
  const int32_t aw = s.addressWidth;
  const int32_t rh = s.rowHeight;
  const int32_t lw = s.lineWidth;
  const int32_t firstCell = row * s.columns;
  // One lookup a row: the list is empty exactly when the row has no bookmark.
  int32_t cells[kMaxColumns];
  const int32_t capacity = s.columns < kMaxColumns ? s.columns : kMaxColumns;
  const int32_t count = g.grid.ListRowBookmarks(firstCell, cells, capacity);
  if (count > 0) {
    BitBlt(dc, 0, y + lw, aw, rh, g.atlasDc, aw, 0, SRCCOPY);
    SetTextColor(dc, kBookmarkedAddressText);
    for (int32_t i = 0; i < count; ++i) {
      const Rect r = g.grid.NumericCellRect(cells[i]);
      BitBlt(dc, r.left + lw, r.top + lw, g.grid.Px(3), g.grid.Px(4), g.atlasDc, 2 * aw, 0,
             SRCCOPY);
    }
  } else {
    BitBlt(dc, 0, y + lw, aw, rh, g.atlasDc, 0, 0, SRCCOPY);
    SetTextColor(dc, kAddressText);
  }
  char text[24];
  std::snprintf(text, sizeof text, "%06llX",
                static_cast<unsigned long long>(g.grid.BaseAddress() + firstCell));
  RECT r{0, y, aw, y + rh + lw};
  DrawTextA(dc, text, -1, &r, kLabelFormat);
}

}  // namespace

void PaintGridContent(GridWindow& g, HDC dc, const RECT& u) {
  if (!g.atlasDc) {
    // The atlas could not be built (its failure has been shown): nothing to copy cells from.
    FillRect(dc, &u, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    return;
  }
  const GridState& s = g.state();
  const int32_t rh = s.rowHeight;
  const int32_t cw = s.charWidth;
  const int32_t cellW = s.CellWidth();
  const int32_t aw = s.addressWidth;
  const int32_t lw = s.lineWidth;
  const int32_t gap = s.paneGap;
  const int32_t firstScreenRow = u.top / rh;
  int32_t endScreenRow = (u.bottom - u.top) / rh + u.top / rh + 1;
  const int32_t rowsLeft = ClampToInt32(g.grid.LastRow() - s.firstRow + 1);
  if (endScreenRow > rowsLeft) endScreenRow = rowsLeft;

  HGDIOBJ oldFont = SelectObject(dc, g.font);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));  // blanks are white
  SetBkMode(dc, TRANSPARENT);
  for (int32_t sr = firstScreenRow; sr < endScreenRow; ++sr) {
    const int32_t y = sr * rh;
    const int32_t row = s.firstRow + sr;
    PaintRowCells(g, dc, row, y);
    PatBlt(dc, aw + gap + s.columns * (cellW + cw), y, u.right, rh + lw, PATCOPY);  // margin
    PatBlt(dc, aw + s.columns * cellW + lw, y, gap - lw, rh + lw, PATCOPY);          // gap
    PaintRowAddress(g, dc, row, y);
  }
  if (endScreenRow * rh < u.bottom)
    PatBlt(dc, u.left, endScreenRow * rh + lw, u.right, u.bottom, PATCOPY);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldFont);
}

void PaintHeaderContent(GridWindow& g, HDC dc) {
  const GridState& s = g.state();
  const int32_t aw = s.addressWidth;
  const int32_t rh = s.rowHeight;
  const int32_t lw = s.lineWidth;
  const int32_t cellW = s.CellWidth();
  DrawLabel(dc, RECT{0, 0, aw, rh + lw}, nullptr);
  HGDIOBJ oldFont = SelectObject(dc, g.font);
  SetBkMode(dc, TRANSPARENT);
  const int32_t n = s.columnsByMode[s.viewMode];
  char text[16];
  for (int32_t i = 0; i < n; ++i) {
    const int32_t x = aw + lw + i * cellW;
    std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(i & 0xFF));
    DrawLabel(dc, RECT{x, 0, x + cellW, rh + lw}, text);
  }
  SelectObject(dc, oldFont);
  // The "ASCII" label is drawn in the DC's own font.
  const int32_t left = aw + s.paneGap + n * cellW;
  DrawLabel(dc, RECT{left, 0, left + n * s.charWidth, rh + lw}, "ASCII");
}

}  // namespace orvel
