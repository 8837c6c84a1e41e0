// Painting of the grid window and the header. The rows are composed in memory, a band of
// rows at a time (GridWindow::paintBand), from plain copies out of the glyph atlas's pixels
// (GridWindow::atlasPixels); each band then goes to the DC in a few rectangle copies, of
// exactly the pixels the rows paint. Only the row addresses and the header labels are drawn as
// text, on the DC itself. Nothing here touches a file; the band is the one allocation, kept for
// the next paint.
#include <algorithm>
#include <cstdio>

#include "core/editor/cell_text.h"
#include "core/analysis/compare.h"
#include "core/int32.h"
#include "core/structure_pane/field_colours.h"
#include "grid/grid_window.h"
#include "grid/structure_pane.h"
#include "grid/text_encoding.h"

namespace orvel {

namespace {

constexpr COLORREF kAddressText = 0x00000000;
constexpr COLORREF kBookmarkedAddressText = 0x000014DC;
constexpr UINT kLabelFormat = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
constexpr uint32_t kWhitePixel = 0x00FFFFFF;
// A band is at most this many pixels high (and at least one row).
constexpr int32_t kBandPixels = 256;
constexpr int32_t kMaxBandRows = kBandPixels;

// Draws a push-button face with a centred label.
void DrawLabel(HDC dc, RECT r, const char* text) {
  DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH);
  if (text) DrawTextA(dc, text, -1, &r, kLabelFormat);
}

// The picture of a band of rows: x as on the DC, y from the band's top; copies and fills are
// cut to the band's height and to right, the right edge of what is composed.
class Band {
 public:
  Band(PixelSurface& surface, const PixelSurface& atlas, int32_t right)
      : surface_(surface), atlas_(atlas), right_(right) {}

  // The w x h block of the atlas at (ax, ay) to (x, y).
  void Copy(int32_t x, int32_t y, int32_t w, int32_t h, int32_t ax, int32_t ay) {
    CopyFrom(atlas_, x, y, w, h, ax, ay);
  }
  // The same from another picture laid out like the atlas (the tinted strips).
  void CopyFrom(const PixelSurface& source, int32_t x, int32_t y, int32_t w, int32_t h, int32_t ax,
                int32_t ay) {
    if (!Cut(x, y, w, h, ax, ay)) return;
    uint32_t* to = surface_.Row(y) + x;
    const uint32_t* from = source.Row(ay) + ax;
    const size_t toStride = size_t(surface_.width()), fromStride = size_t(source.width());
    // Blocks are a few pixels wide: a plain loop beats a library call for each line.
    for (int32_t i = 0; i < h; ++i, to += toStride, from += fromStride)
      for (int32_t j = 0; j < w; ++j) to[j] = from[j];
  }
  // A w x h block of plain pixels, row by row, to (x, y).
  void Put(int32_t x, int32_t y, int32_t w, int32_t h, const uint32_t* pixels) {
    const int32_t fullW = w;
    int32_t px = 0, py = 0;
    if (!Cut(x, y, w, h, px, py)) return;
    for (int32_t i = 0; i < h; ++i)
      std::copy_n(pixels + size_t(py + i) * fullW + px, w, surface_.Row(y + i) + x);
  }
  void Fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t pixel) {
    int32_t ax = 0, ay = 0;
    if (!Cut(x, y, w, h, ax, ay)) return;
    for (int32_t i = 0; i < h; ++i) std::fill_n(surface_.Row(y + i) + x, w, pixel);
  }
  // Columns [x0, x1) of band rows [y0, y1) to the DC, whose y is the band's y + top.
  void Put(HDC dc, int32_t top, int32_t x0, int32_t x1, int32_t y0, int32_t y1) const {
    x1 = std::min(x1, right_);
    if (x0 >= x1 || y0 >= y1) return;
    BitBlt(dc, x0, top + y0, x1 - x0, y1 - y0, surface_.dc(), x0, y0, SRCCOPY);
  }

 private:
  bool Cut(int32_t& x, int32_t& y, int32_t& w, int32_t& h, int32_t& ax, int32_t& ay) const {
    if (x < 0) {
      w += x;
      ax -= x;
      x = 0;
    }
    if (y < 0) {
      h += y;
      ay -= y;
      y = 0;
    }
    w = std::min(w, right_ - x);
    h = std::min(h, surface_.height() - y);
    return w > 0 && h > 0;
  }

  PixelSurface& surface_;
  const PixelSurface& atlas_;
  const int32_t right_;
};

// The atlas strip of cells whose byte could not be read (atlas.cpp).
constexpr int kUnreadableStrip = 6;

// A COLORREF (0x00BBGGRR) as a band pixel (0x00RRGGBB).
uint32_t PixelOf(COLORREF c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// The structure's field colours over the cells being painted: the shade of each cell from
// `from` on (nullptr: none), and the tinted strips to copy such cells from.
//
// The tinted picture holds, for each shade, the atlas's normal numeric strip and its normal
// ASCII strip (each rowHeight + lineWidth high), with every pixel of the strip's background
// in the shade's colour over that background: a field's cell costs the same copies as any.
class FieldTint {
 public:
  FieldTint(GridWindow& g, int64_t first, int64_t end) : from_(first), to_(end) {
    shades_ = StructureShades(g, first, end);
    if (!shades_) return;
    const GridState& s = g.state();
    stripHeight_ = s.rowHeight + s.lineWidth;
    numericTop_ = s.atlasNumericTop;
    asciiTop_ = s.atlasNumericTop + 2 * s.rowHeight;
    const uint64_t key = (uint64_t{g.atlasVersion} << 48) ^ (uint64_t{s.backNormal} << 24) ^
                         s.asciiBackNormal ^ (uint64_t{1} << 63);
    if (g.tintKey != key || !g.tintAtlas.valid()) {
      g.tintKey = 0;
      if (!Make(g, s)) {
        shades_ = nullptr;  // no memory for it: the cells keep their own colours
        return;
      }
      g.tintKey = key;
    }
    tinted_ = &g.tintAtlas;
  }
  uint8_t At(int64_t cell) const {
    return shades_ && cell >= from_ && cell < to_ ? shades_[cell - from_] : 0;
  }
  const PixelSurface& tinted() const { return *tinted_; }
  // The row in the tinted picture of atlas row ay (of the numeric or the ASCII strip).
  int32_t Row(uint8_t shade, int32_t ay) const {
    const bool ascii = ay >= asciiTop_ && ay < asciiTop_ + stripHeight_;
    const int32_t band = (shade - 1) * 2 + (ascii ? 1 : 0);
    return band * stripHeight_ + ay - (ascii ? asciiTop_ : numericTop_);
  }

 private:
  bool Make(GridWindow& g, const GridState& s) {
    const PixelSurface& atlas = g.atlasPixels;
    if (!g.tintAtlas.Make(atlas.width(), 2 * ksy::kFieldShadeCount * stripHeight_)) return false;
    GdiFlush();
    const COLORREF backs[2] = {s.backNormal, s.asciiBackNormal};
    const int32_t tops[2] = {numericTop_, asciiTop_};
    for (int shade = 1; shade <= ksy::kFieldShadeCount; ++shade) {
      for (int k = 0; k < 2; ++k) {
        const uint32_t key = PixelOf(backs[k]);
        const uint32_t fill = PixelOf(ksy::ShadeColour(uint8_t(shade), backs[k]));
        for (int32_t y = 0; y < stripHeight_; ++y) {
          const uint32_t* from = atlas.Row(tops[k] + y);
          uint32_t* to = g.tintAtlas.Row(((shade - 1) * 2 + k) * stripHeight_ + y);
          for (int32_t x = 0; x < atlas.width(); ++x) to[x] = from[x] == key ? fill : from[x];
        }
      }
    }
    return true;
  }

  const uint8_t* shades_ = nullptr;
  int64_t from_ = 0;
  int64_t to_ = 0;
  const PixelSurface* tinted_ = nullptr;
  int32_t stripHeight_ = 0;
  int32_t numericTop_ = 0;
  int32_t asciiTop_ = 0;
};

// The text pixels (charWidth x rowHeight - lineWidth) of character w (n units; the
// continuation mark in its grey when mark) on the blank of the atlas strip at ya, drawn by the
// platform the first time and kept in the grid's glyphs seen. nullptr when the scratch
// surface cannot be made.
const uint32_t* GlyphSeen(GridWindow& g, const wchar_t* w, int n, bool mark, int32_t ya,
                          COLORREF text) {
  const GridState& s = g.state();
  const uint64_t key = uint64_t(w[0]) | uint64_t(n > 1 ? w[1] : 0) << 16 | uint64_t(ya) << 32 |
                       uint64_t(mark) << 63;
  if (auto it = g.glyphsSeen.find(key); it != g.glyphsSeen.end()) return it->second.data();
  const int32_t cw = s.charWidth, h = s.rowHeight - s.lineWidth;
  PixelSurface& scratch = g.glyphScratch;
  if ((scratch.width() < cw || scratch.height() < h) && !scratch.Make(cw, h)) return nullptr;
  GdiFlush();
  const uint32_t* blank = g.atlasPixels.Row(ya + s.lineWidth) + AtlasGlyphX(s, ' ');
  for (int32_t y = 0; y < h; ++y) std::copy_n(blank + size_t(y) * g.atlasPixels.width(), cw, scratch.Row(y));
  HGDIOBJ oldFont = SelectObject(scratch.dc(), g.font);
  SetBkMode(scratch.dc(), TRANSPARENT);
  SetTextColor(scratch.dc(), mark ? kContinuationText : text);
  RECT clip{0, 0, cw, h};
  ExtTextOutW(scratch.dc(), 0, 0, ETO_CLIPPED, &clip, w, UINT(n), nullptr);
  SelectObject(scratch.dc(), oldFont);
  GdiFlush();
  if (g.glyphsSeen.size() >= 4096) g.glyphsSeen.clear();  // a bound for text of every script
  std::vector<uint32_t>& pixels = g.glyphsSeen[key];
  pixels.resize(size_t(cw) * size_t(h));
  for (int32_t y = 0; y < h; ++y) std::copy_n(scratch.Row(y), cw, pixels.data() + size_t(y) * cw);
  return pixels.data();
}

// The text pane of one row in the pane's encoding (grid/text_encoding.h): a character of one
// printable ASCII byte and the dot come from the atlas as always; any other character, drawn
// by the platform at its first cell, and the continuation mark of each later byte come from
// the glyphs seen.
void ComposeEncodedText(GridWindow& g, Band& band, int64_t row, int32_t y, int64_t held,
                        const uint8_t* differs) {
  const GridState& s = g.state();
  const uint32_t cp = g.textCodePage;
  const int64_t firstCell = row * s.columns;
  const int64_t start = std::max<int64_t>(0, firstCell - kLayoutBehind);
  const int64_t end = std::min(g.grid.Length(), firstCell + held + kLayoutAhead);
  uint8_t bytes[kMaxColumns + kLayoutBehind + kLayoutAhead];
  if (!g.grid.bytes().Read(start, bytes, size_t(end - start))) return;
  CellLayout cells[kMaxColumns];
  LayoutCells(cp, bytes, size_t(end - start), start, firstCell, size_t(held), cells,
              &IsLeadByteOf);
  const int32_t cw = s.charWidth, rh = s.rowHeight, lw = s.lineWidth;
  int32_t xA = g.grid.AsciiPaneLeft();
  for (int64_t c = 0; c < held; ++c, xA += cw) {
    const bool selected = g.grid.IsCellSelectedAt(int32_t(c), row);
    const int32_t ya = s.atlasNumericTop + (selected ? 1 : differs[c] ? 4 : 0) * rh;
    const CellLayout& cell = cells[c];
    wchar_t w[2] = {kContinuationMark, 0};
    int n = cell.role == CellRole::kContinuation ? 1 : 0;
    if (cell.role == CellRole::kChar) {
      const size_t len = std::min<size_t>(cell.length, size_t(end - (firstCell + c)));
      n = DecodeCharacter(cp, bytes + (firstCell + c - start), len, w);
    }
    const bool atlasGlyph = n == 0 || (n == 1 && w[0] < 0x7F && cell.role == CellRole::kChar);
    band.Copy(xA, y, cw + lw, rh, AtlasGlyphX(s, n == 0 ? '.' : atlasGlyph ? w[0] : ' '), ya);
    if (atlasGlyph) continue;
    const uint32_t* pixels = GlyphSeen(g, w, n, cell.role == CellRole::kContinuation, ya,
                                       selected ? s.textSelected : s.textNormal);
    if (pixels) band.Put(xA, y + lw, cw, rh - lw, pixels);
  }
}

// The cells of one row in both panes and the gap between them; y is the row's top in the
// band. Only the row's bytes are read: a byte that cannot be read (the file changed under the
// document) shows its marks on grey, and the bytes the store holds itself beside it show as
// they are. Returns how many of the row's cells hold a byte.
int32_t ComposeRowCells(GridWindow& g, Band& band, int64_t row, int32_t y, const FieldTint& tint) {
  const GridState& s = g.state();
  const int64_t firstCell = row * s.columns;
  uint8_t bytes[kMaxColumns];
  uint8_t unreadable[kMaxColumns] = {};
  const int64_t held = std::clamp<int64_t>(g.grid.Length() - firstCell, 0, std::min(s.columns, kMaxColumns));
  if (held > 0) g.grid.bytes().ReadAvailable(firstCell, bytes, unreadable, size_t(held));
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
      band.Fill(x + lw, y + lw, cellW, rh, kWhitePixel);
      band.Fill(xA + lw, y + lw, cw + lw, rh, kWhitePixel);
      continue;
    }
    const uint8_t b = bytes[c];
    const bool unknown = unreadable[c] != 0;
    const bool selected = g.grid.IsCellSelectedAt(c, row);
    // The atlas strip: selected, else unreadable, else differing from the other side, else
    // normal.
    const int numericStrip = selected ? 1 : unknown ? kUnreadableStrip : differs[c] ? 4 : 0;
    const int32_t ya = s.atlasNumericTop + numericStrip * rh;
    int32_t ys = ya;
    int k = mode;
    if (s.asciiView && cell != s.caret && !unknown && IsPrintable(b)) {
      ys = s.atlasNumericTop + (selected ? 3 : differs[c] ? 5 : 2) * rh;  // the ASCII strip
      k = kChar;
    }
    const int length = unknown ? FormatUnreadableCellText(mode, text) : FormatCellText(k, b, text);
    // A field's colour shows on cells in their normal state only: the selection and the
    // differences (and bytes that could not be read) keep their own strips.
    const uint8_t shade = numericStrip == 0 ? tint.At(cell) : 0;
    if (shade == 0) {
      band.Copy(x, y, cellW + lw, rh + lw, s.atlasCellX[mode], ys);
      for (int j = 0; j < length; ++j) {
        const int v = static_cast<uint8_t>(text[j]);
        band.Copy(x + s.textOffsetByMode[k] + j * cw, y + lw, cw, rh - lw, AtlasGlyphX(s, v), ys + lw);
      }
      const int v = unknown ? kUnreadableMark : IsPrintable(b) ? b : '.';
      band.Copy(xA, y, cw + lw, rh, AtlasGlyphX(s, v), ya);
      continue;
    }
    // The same copies from the strips in the field's colour.
    const PixelSurface& tinted = tint.tinted();
    band.CopyFrom(tinted, x, y, cellW + lw, rh + lw, s.atlasCellX[mode], tint.Row(shade, ys));
    for (int j = 0; j < length; ++j) {
      const int v = static_cast<uint8_t>(text[j]);
      band.CopyFrom(tinted, x + s.textOffsetByMode[k] + j * cw, y + lw, cw, rh - lw,
                    AtlasGlyphX(s, v), tint.Row(shade, ys) + lw);
    }
    if (g.textCodePage != kAsciiPane) continue;  // the row's text is composed below
    const int v = IsPrintable(b) ? b : '.';
    band.CopyFrom(tinted, xA, y, cw + lw, rh, AtlasGlyphX(s, v), tint.Row(shade, ya));
  }
  if (g.textCodePage != kAsciiPane && held > 0) ComposeEncodedText(g, band, row, y, held, differs);
  band.Fill(s.addressWidth + s.columns * cellW + lw, y, s.paneGap - lw, rh + lw, kWhitePixel);  // gap
  return int32_t(held);
}

// The address face of one row: raised, or for a row with bookmarks pressed, with a red mark in
// each bookmarked cell. y is the row's top in the band, top the band's top on the DC. Returns
// whether the row has bookmarks.
bool ComposeRowAddress(GridWindow& g, Band& band, int64_t row, int32_t y, int32_t top) {
  const GridState& s = g.state();
  const int32_t aw = s.addressWidth;
  const int64_t firstCell = row * s.columns;
  // One lookup a row: the list is empty exactly when the row has no bookmark.
  int64_t cells[kMaxColumns];
  const int32_t capacity = s.columns < kMaxColumns ? s.columns : kMaxColumns;
  const int32_t count = g.grid.ListRowBookmarks(firstCell, cells, capacity);
  const int32_t lw = s.lineWidth;
  band.Copy(0, y + lw, aw, s.rowHeight, count > 0 ? aw : 0, 0);
  for (int32_t i = 0; i < count; ++i) {
    const Rect r = g.grid.NumericCellRect(cells[i]);
    band.Copy(r.left + lw, r.top - top + lw, g.grid.Px(3), g.grid.Px(4), 2 * aw, 0);
  }
  return count > 0;
}

// The address text of one row, black, or red for a row with bookmarks; y is its top on the DC.
void DrawRowAddress(GridWindow& g, HDC dc, int64_t row, int32_t y, bool bookmarked) {
  const GridState& s = g.state();
  SetTextColor(dc, bookmarked ? kBookmarkedAddressText : kAddressText);
  char text[24];
  std::snprintf(text, sizeof text, "%06llX",
                static_cast<unsigned long long>(g.grid.BaseAddress() + row * s.columns));
  RECT r{0, y, s.addressWidth, y + s.rowHeight + s.lineWidth};
  DrawTextA(dc, text, -1, &r, kLabelFormat);
}

// Puts band rows [y0, y1) on the DC, rows whose cells hold `held` bytes each and which follow
// each other: exactly the pixels those rows paint. A row paints its address face below its top
// line, its cells, the gap and the blanks of cells without a byte through its bottom line (the
// blanks below their top line), and its ASCII characters above the bottom line; lines are
// lineWidth wide. y1 is where the bottom line of the last of them starts.
void PutRows(const GridState& s, const Band& band, HDC dc, int32_t top, int32_t held, int32_t y0,
             int32_t y1) {
  const int32_t aw = s.addressWidth;
  const int32_t lw = s.lineWidth;
  const int32_t heldRight = aw + held * s.CellWidth();         // right border of the last byte
  const int32_t cellsRight = aw + s.columns * s.CellWidth();   // right border of the last cell
  const int32_t asciiLeft = cellsRight + s.paneGap;
  const int32_t heldAsciiRight = asciiLeft + held * s.charWidth;
  const int32_t asciiRight = asciiLeft + s.columns * s.charWidth;  // the margin starts here
  band.Put(dc, top, 0, aw, y0 + lw, y1 + lw);
  if (held > 0) band.Put(dc, top, aw, heldRight + lw, y0, y1 + lw);
  band.Put(dc, top, heldRight + lw, cellsRight + lw, y0 + lw, y1 + lw);
  band.Put(dc, top, cellsRight + lw, asciiLeft, y0, y1 + lw);
  if (held > 0) band.Put(dc, top, asciiLeft, std::min(heldAsciiRight + lw, asciiRight), y0, y1);
  band.Put(dc, top, heldAsciiRight + lw, asciiRight, y0 + lw, y1 + lw);
}

}  // namespace

void PaintGridContent(GridWindow& g, HDC dc, const RECT& u) {
  const GridState& s = g.state();
  const int32_t rh = s.rowHeight;
  const int32_t firstScreenRow = u.top / rh;
  int32_t endScreenRow = (u.bottom - u.top) / rh + u.top / rh + 1;
  const int32_t rowsLeft = ClampToInt32(g.grid.LastRow() - s.firstRow + 1);
  if (endScreenRow > rowsLeft) endScreenRow = rowsLeft;
  const int32_t marginLeft = g.grid.AsciiPaneLeft() + s.columns * s.charWidth;
  // Nothing right of the update rectangle is composed.
  const int32_t right = std::clamp<int32_t>(u.right, 1, marginLeft);
  const int32_t bandRows = std::clamp(kBandPixels / rh, 1, kMaxBandRows);
  const int32_t lw = s.lineWidth;
  const int32_t bandHeight = std::min(bandRows, std::max(endScreenRow - firstScreenRow, 1)) * rh + lw;
  PixelSurface& surface = g.paintBand;
  if (g.atlasDc && (surface.width() < right || surface.height() < bandHeight))
    surface.Make(std::max(right, surface.width()), std::max(bandHeight, surface.height()));
  if (!g.atlasDc || !surface.valid()) {
    // The atlas could not be built (its failure has been shown), or there is no memory for
    // the band: nothing to compose cells in.
    FillRect(dc, &u, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    return;
  }

  HGDIOBJ oldFont = SelectObject(dc, g.font);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));  // blanks are white
  SetBkMode(dc, TRANSPARENT);
  Band band(surface, g.atlasPixels, right);
  // The shades of every row in the window, whatever part of it this paint updates, so that
  // partial repaints (a typed cell, a caret row) find them cached.
  RECT client{};
  GetClientRect(g.window, &client);
  const int64_t windowRows = client.bottom / rh + 2;
  const FieldTint tint(g, s.firstRow * s.columns, (s.firstRow + windowRows) * s.columns);
  for (int32_t first = firstScreenRow; first < endScreenRow; first += bandRows) {
    const int32_t n = std::min(bandRows, endScreenRow - first);
    const int32_t top = first * rh;
    GdiFlush();  // the band's last copy to the DC has read its pixels
    int32_t held[kMaxBandRows];
    bool bookmarked[kMaxBandRows];
    for (int32_t i = 0; i < n; ++i) {
      held[i] = ComposeRowCells(g, band, s.firstRow + first + i, i * rh, tint);
      bookmarked[i] = ComposeRowAddress(g, band, s.firstRow + first + i, i * rh, top);
    }
    for (int32_t i = 0; i < n;) {  // rows with as many bytes as each other in one go
      int32_t j = i + 1;
      while (j < n && held[j] == held[i]) ++j;
      PutRows(s, band, dc, top, held[i], i * rh, j * rh);
      i = j;
    }
    PatBlt(dc, marginLeft, top, u.right, n * rh + lw, PATCOPY);  // right margin
    for (int32_t i = 0; i < n; ++i)
      DrawRowAddress(g, dc, s.firstRow + first + i, top + i * rh, bookmarked[i]);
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
