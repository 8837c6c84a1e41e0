// The glyph atlas: one off-screen bitmap with the address backgrounds, the bookmark marker,
// and for each of six colour schemes (normal, selected and differing, numeric and ASCII) the
// cell templates and the glyph of every byte value. GDI draws it in a bitmap compatible with
// the window; a copy of its pixels as plain memory (GridWindow::atlasPixels) is what painting
// builds every cell from.
#include "core/editor/cell_text.h"
#include "core/analysis/compare.h"
#include "grid/grid_window.h"
#include "grid/user_message.h"

namespace orvel {

namespace {

constexpr COLORREF kTemplatePen = 0x00C8C8C8;
constexpr COLORREF kPressedFaceBrush = 0x00649696;
constexpr COLORREF kMarkerColour = 0x000000FF;

HBITMAP MakeBitmap(HDC dc, int width, int height) {
  return CreateCompatibleBitmap(dc, width, height);
}
// Process-wide because it is a test seam (SetAtlasBitmapMakerForTesting): tests make the
// bitmap fail without exhausting memory.
AtlasBitmapMaker makeAtlasBitmap = &MakeBitmap;

void ReleaseAtlas(GridWindow& g) {
  if (g.atlasDc) DeleteDC(g.atlasDc);
  if (g.atlasBitmap) DeleteObject(g.atlasBitmap);
  g.atlasDc = nullptr;
  g.atlasBitmap = nullptr;
  g.atlasPixels.Release();
}

// Copies the top height rows of the drawn atlas into its memory copy. The copy passes through
// the window's pixel format first, so the words hold exactly the colours the atlas has.
void CopyAtlasPixels(GridWindow& g, int32_t height) {
  BitBlt(g.atlasPixels.dc(), 0, 0, g.atlasPixels.width(), height, g.atlasDc, 0, 0, SRCCOPY);
  GdiFlush();
  ++g.atlasVersion;  // what is made from the atlas's pixels is made again
}

// Step 1: the metrics of the grid font, as the grid window's DC measures them.
void MeasureMetrics(GridWindow& g, HDC windowDc) {
  HGDIOBJ oldFont = SelectObject(windowDc, g.font);
  TEXTMETRICA tm{};
  GetTextMetricsA(windowDc, &tm);
  SelectObject(windowDc, oldFont);
  g.grid.SetFontMetrics(tm.tmMaxCharWidth, tm.tmHeight);
}

// Step 2: a new drawing context and bitmap of width x height, the grid font selected. False,
// with no atlas left, when either cannot be made.
bool MakeSurface(GridWindow& g, HDC windowDc, int32_t width, int32_t height) {
  ReleaseAtlas(g);
  g.atlasDc = CreateCompatibleDC(windowDc);
  g.atlasBitmap = g.atlasDc ? makeAtlasBitmap(windowDc, width, height) : nullptr;
  if (!g.atlasBitmap) {
    ReleaseAtlas(g);
    return false;
  }
  SelectObject(g.atlasDc, g.atlasBitmap);
  SelectObject(g.atlasDc, g.font);
  return true;
}

// The address band: the raised face, the pressed face of a bookmarked row, the red marker.
void DrawAddressBand(HDC dc, int32_t aw, int32_t rh) {
  RECT plain{0, 0, aw, rh};
  DrawFrameControl(dc, &plain, DFC_BUTTON, DFCS_BUTTONPUSH);
  HBRUSH pressedBrush = CreateSolidBrush(kPressedFaceBrush);
  HGDIOBJ oldBrush = SelectObject(dc, pressedBrush);
  RECT pressed{aw, 0, 2 * aw, rh};
  DrawFrameControl(dc, &pressed, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED);
  SelectObject(dc, oldBrush);
  DeleteObject(pressedBrush);
  HBRUSH red = CreateSolidBrush(kMarkerColour);
  RECT marker{2 * aw, 0, 3 * aw, rh};
  FillRect(dc, &marker, red);
  DeleteObject(red);
}

// The strips, each a colour scheme: numeric normal and selected, ASCII normal and selected,
// then numeric and ASCII of a byte that differs from the other side of a comparison, then a
// byte that could not be read (its marks on grey in both panes).
constexpr int kStripCount = 7;
// The ASCII strips draw non-printable bytes in the numeric scheme of the same state.
constexpr int kNumericSchemeOf[kStripCount] = {0, 1, 0, 1, 4, 4, 6};
constexpr bool kAsciiStrip[kStripCount] = {false, false, true, true, false, true, false};

// One strip at top t: the three templates in templateBrush, then the 256 glyphs, each on the
// background of its scheme.
void DrawStrip(HDC dc, const GridState& s, int strip, const HBRUSH brushes[kStripCount],
               const COLORREF texts[kStripCount]) {
  const int32_t cw = s.charWidth;
  const int32_t rh = s.rowHeight;
  const int32_t lw = s.lineWidth;
  const int32_t t = s.atlasNumericTop + strip * rh;
  HGDIOBJ oldBrush = SelectObject(dc, brushes[strip]);
  for (int mode = kHex; mode <= kBin; ++mode) {
    const int32_t x = s.atlasCellX[mode];
    Rectangle(dc, x, t, x + s.cellWidthByMode[mode] + lw, t + rh + lw);
  }
  SelectObject(dc, oldBrush);

  char text[16];
  for (int b = 0; b < 256; ++b) {
    const int scheme =
        kAsciiStrip[strip] && !IsPrintable(static_cast<uint8_t>(b)) ? kNumericSchemeOf[strip] : strip;
    const int32_t x = AtlasGlyphX(s, b);
    RECT cell{x, t, x + cw + lw, t + rh + lw};
    FillRect(dc, &cell, brushes[scheme]);
    SetTextColor(dc, texts[scheme]);
    FormatCellText(kChar, static_cast<uint8_t>(b), text);
    TextOutA(dc, x, t + lw, text, 1);  // byte 0 draws the font's glyph for code 0
  }
}

// Step 3: the picture, on white: the address band, then the strips in the record's colours,
// the difference strips on the difference background derived from the normal one, and the
// unreadable strip on its grey.
void DrawAtlas(HDC dc, const GridState& s, int32_t width, int32_t height) {
  PatBlt(dc, 0, 0, width, height, PATCOPY);  // the default brush is white
  // Lines wider than a pixel are drawn inside the templates' rectangles, as the one-pixel
  // line is.
  const int32_t lw = s.lineWidth;
  HPEN pen = CreatePen(lw > 1 ? PS_INSIDEFRAME : PS_SOLID, lw, kTemplatePen);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  DrawAddressBand(dc, s.addressWidth, s.rowHeight);

  const COLORREF difference = DifferenceBackground(s.backNormal);
  const HBRUSH brushes[kStripCount] = {
      CreateSolidBrush(s.backNormal),      CreateSolidBrush(s.backSelected),
      CreateSolidBrush(s.asciiBackNormal), CreateSolidBrush(s.asciiBackSelected),
      CreateSolidBrush(difference),        CreateSolidBrush(difference),
      CreateSolidBrush(UnreadableBackground(s.backNormal))};
  const COLORREF texts[kStripCount] = {s.textNormal,        s.textSelected, s.asciiTextNormal,
                                       s.asciiTextSelected, s.textNormal,   s.asciiTextNormal,
                                       s.textNormal};
  SetBkMode(dc, TRANSPARENT);
  for (int strip = 0; strip < kStripCount; ++strip) DrawStrip(dc, s, strip, brushes, texts);
  for (HBRUSH b : brushes) DeleteObject(b);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

}  // namespace

void RedrawAtlasAddressBand(GridWindow& g) {
  if (!g.atlasDc || !g.atlasBitmap) return;  // no usable atlas: nothing to redraw
  const GridState& s = g.state();
  // The band of the old width may have been wider: clear the whole band row first.
  RECT band{0, 0, AtlasGlyphX(s, 256) + s.lineWidth, s.rowHeight};
  FillRect(g.atlasDc, &band, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DrawAddressBand(g.atlasDc, s.addressWidth, s.rowHeight);
  CopyAtlasPixels(g, s.rowHeight);
}

void SetAtlasBitmapMakerForTesting(AtlasBitmapMaker maker) {
  makeAtlasBitmap = maker ? maker : &MakeBitmap;
}

bool RebuildAtlas(GridWindow& g) {
  HDC windowDc = GetDC(g.window);
  MeasureMetrics(g, windowDc);
  const GridState& s = g.state();
  const int32_t width = AtlasGlyphX(s, 256) + s.lineWidth;  // the right edge of the last glyph
  const int32_t height =
      (kStripCount + 1) * s.rowHeight + 5 * s.lineWidth;  // address band and strips
  const bool made = MakeSurface(g, windowDc, width, height) && g.atlasPixels.Make(width, height);
  ReleaseDC(g.window, windowDc);
  if (!made) {
    ReleaseAtlas(g);
    ShowUserMessage("Can not create bitmap\rNo enough memory", "Error", MB_OK);
    return false;
  }
  DrawAtlas(g.atlasDc, s, width, height);
  CopyAtlasPixels(g, height);
  g.glyphsSeen.clear();  // drawn in the old font or colours
  return true;
}

}  // namespace orvel
