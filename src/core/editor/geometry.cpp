// Cell geometry: the metrics derived from the font, the cell rectangles of both panes, the
// point-to-cell mapping, the scroll range, the view mode switch and the caret position.
// Every division truncates toward zero, as the integer division of the language does.
#include <algorithm>

#include "core/editor/dpi.h"
#include "core/editor/grid.h"
#include "core/int32.h"

namespace orvel {
namespace {

constexpr int32_t kCellChars[kViewModeCount] = {3, 4, 9, 3};  // cell widths in characters

// The address digits and a margin of 8 pixels at 96 DPI.
constexpr int32_t AddressWidth(int32_t charWidth, int32_t digits, int32_t dpi) {
  return digits * charWidth + ScaleToDpi(8, dpi);
}

}  // namespace

int32_t AddressDigits(int64_t highestAddress) {
  int32_t digits = kMinAddressDigits;
  while (digits < 16 && (highestAddress >> (4 * digits)) > 0) ++digits;
  return digits;
}

int32_t ScrollPosOfRow(int64_t row, int64_t maxFirst, int32_t maxPos) {
  if (maxFirst <= 0 || maxPos <= 0 || row <= 0) return 0;
  if (row >= maxFirst) return maxPos;
  // The smallest position whose row is row or more: ceil(row * maxPos / maxFirst).
  const auto product = static_cast<unsigned __int128>(row) * static_cast<uint64_t>(maxPos);
  return static_cast<int32_t>((product + static_cast<uint64_t>(maxFirst) - 1) /
                              static_cast<uint64_t>(maxFirst));
}

int64_t RowOfScrollPos(int64_t pos, int64_t maxFirst, int32_t maxPos) {
  if (maxFirst <= 0 || maxPos <= 0 || pos <= 0) return 0;
  if (pos >= maxPos) return maxFirst;
  // floor(pos * maxFirst / maxPos)
  const auto product = static_cast<unsigned __int128>(pos) * static_cast<uint64_t>(maxFirst);
  return static_cast<int64_t>(product / static_cast<uint64_t>(maxPos));
}

int32_t MaxColumnsForRow(int32_t charWidth, int mode, int32_t addressDigits, int32_t dpi) {
  const int32_t cw = std::max(charWidth, 1);
  if (mode < 0 || mode >= kViewModeCount) return 1;
  // Right of the address column and the gap.
  const int32_t room =
      32767 - AddressWidth(cw, std::clamp(addressDigits, 1, 16), dpi) - ScaleToDpi(5, dpi);
  const int32_t perColumn = (kCellChars[mode] + 1) * cw;  // a cell and its ASCII character
  return std::clamp(room / perColumn, 1, kMaxColumns);
}

void ComputeFontMetrics(GridState& s, int32_t maxCharWidth, int32_t textHeight,
                        int32_t addressDigits, int32_t dpi) {
  const int32_t cw = std::max(maxCharWidth, 1);
  const int32_t th = std::max(textHeight, 1);
  s.charWidth = cw;
  s.lineWidth = LineWidthAtDpi(dpi);
  s.paneGap = ScaleToDpi(5, dpi);
  s.addressWidth = AddressWidth(cw, addressDigits, dpi);
  s.rowHeight = th + ScaleToDpi(2, dpi);
  for (int m = 0; m < kViewModeCount; ++m) {
    s.cellWidthByMode[m] = kCellChars[m] * cw;
    s.textOffsetByMode[m] = (s.cellWidthByMode[m] - s.digitsPerCell[m] * cw + 1) / 2;
  }

  // Layout of the glyph atlas: two numeric strips below the address band, then two ASCII
  // strips; the cell templates of Hex, Dec and Bin side by side (Char borrows Hex's).
  const int32_t rh = s.rowHeight;
  s.atlasNumericTop = rh + 2 * s.lineWidth;
  s.atlasAsciiTop = 3 * rh + 2 * s.lineWidth;
  s.atlasCellX[kHex] = 0;
  s.atlasCellX[kDec] = 9 * cw;
  s.atlasCellX[kBin] = 18 * cw;
}

void Grid::SetFontMetrics(int32_t maxCharWidth, int32_t textHeight) {
  ComputeFontMetrics(s_, maxCharWidth, textHeight, ShownAddressDigits(), dpi_);
  // A count that a stored record brought in may not fit this font's rows.
  FitColumnsToRow();
}

int32_t Grid::ShownAddressDigits() const {
  return AddressDigits(baseAddress_ + Length() - 1);
}

void Grid::SetBaseAddress(int64_t base) {
  if (base == baseAddress_) return;
  baseAddress_ = base;
  UpdateAddressColumn();
  host_.Invalidate(nullptr, false);
  WriteCaretStatus();  // the caret's shown address changed with the base
}

bool Grid::FitColumnsToRow() {
  bool changed = false;
  for (int m = 0; m < kViewModeCount; ++m) {
    const int32_t most = MaxColumnsForRow(s_.charWidth, m, ShownAddressDigits(), dpi_);
    if (s_.columnsByMode[m] > most) {
      s_.columnsByMode[m] = std::min(kDefaultColumns[m], most);
      changed = true;
    }
  }
  s_.columns = s_.columnsByMode[s_.viewMode];
  return changed;
}

void Grid::UpdateAddressColumn() {
  const int32_t width = AddressWidth(std::max(s_.charWidth, 1), ShownAddressDigits(), dpi_);
  if (width == s_.addressWidth) return;
  s_.addressWidth = width;
  // A wider column leaves less room for the cells of very long rows.
  if (FitColumnsToRow()) UpdateScrollRange();
  host_.AddressColumnResized();
  host_.InvalidateHeader();
  host_.Invalidate(nullptr, false);
  PlaceCaret();
}

ColumnRow Grid::CellToColumnRow(int64_t cell) const {
  const int64_t row = cell / s_.columns;
  return {static_cast<int32_t>(cell - row * s_.columns), row};
}

int64_t Grid::CellFromPoint(int32_t x, int32_t y) const {
  const int64_t row = std::clamp<int64_t>(int64_t{y / s_.rowHeight} + s_.firstRow, 0, LastRow());
  int32_t column = (x - s_.addressWidth) / s_.CellWidth();
  column = std::clamp(column, 0, s_.columns - 1);
  const int64_t cell = column + int64_t{s_.columns} * row;
  return std::min<int64_t>(cell, LastCell());
}

// Row offsets of far-away cells can exceed 32 bits once multiplied by the row height; such
// rectangles lie far outside the window either way, so they are pinned (ClampToPixels).
Rect Grid::NumericCellRect(int64_t cell) const {
  const ColumnRow cr = CellToColumnRow(cell);
  const int32_t left = s_.addressWidth + cr.column * s_.CellWidth();
  const int64_t rows = std::clamp<int64_t>(cr.row - s_.firstRow, -kFarPixels, kFarPixels);
  const int64_t top = rows * s_.rowHeight;
  return {left, ClampToPixels(top), left + s_.CellWidth(),
          ClampToPixels(top + s_.rowHeight + s_.lineWidth)};
}

int32_t Grid::AsciiPaneLeft() const {
  return s_.addressWidth + s_.paneGap + s_.columns * s_.CellWidth();
}

Rect Grid::AsciiCellRect(int64_t cell) const {
  Rect r = NumericCellRect(cell);
  r.left = AsciiPaneLeft() + CellToColumnRow(cell).column * s_.charWidth;
  r.right = r.left + s_.charWidth;
  return r;
}

void Grid::SetViewMode(int mode) {
  if (mode < 0 || mode >= kViewModeCount) return;
  s_.viewMode = static_cast<uint8_t>(mode);
  s_.columns = s_.columnsByMode[mode];
  s_.digitIndex = 0;
  UpdateScrollRange();
  host_.Invalidate(nullptr, false);
  host_.InvalidateHeader();
}

int32_t Grid::PageRows() const {
  const Rect client = host_.ClientRect();
  return (client.bottom - client.top) / std::max(s_.rowHeight, 1) - 1;
}

int64_t Grid::MaxFirstRow() const {
  const int32_t nPage = PageRows();
  // The platform takes a page of -1 as larger than the range: the bar then allows position
  // 0 only. Never past the last row of data (a one-row buffer under a one-row window would
  // allow it).
  if (nPage < 0) return 0;
  const int64_t nMax = std::max<int64_t>(LastRow() - 1, 0);
  return std::clamp<int64_t>(nMax - nPage + 1, 0, LastRow());
}

int32_t Grid::ScrollPosOf(int64_t firstRow) const {
  if (!ScrollBarScaled()) return ClampToInt32(firstRow);
  const int32_t nPage = PageRows();
  const int32_t maxPos = nPage < 0 ? 0 : ClampToInt32(kScrollBarLimit - nPage + 1);
  return ScrollPosOfRow(firstRow, MaxFirstRow(), maxPos);
}

void Grid::UpdateScrollRange() {
  const int32_t nMax =
      ClampToInt32(std::min<int64_t>(std::max<int64_t>(LastRow() - 1, 0), kScrollBarLimit));
  const int32_t nPage = PageRows();  // -1 for a window lower than one row

  const int64_t lastCell = LastCell();
  if (s_.caret > lastCell || s_.selEnd > lastCell) {
    const bool moved = s_.caret != 0 || s_.selStart != 0 || s_.selEnd != 0;
    s_.caret = s_.prevCaret = s_.selStart = s_.selEnd = s_.selAnchor = 0;
    s_.digitIndex = 0;
    typed_.Stop();  // the cell of an edit under way may be gone
    s_.firstRow = 0;
    if (moved) WriteCaretStatus();  // an empty buffer keeps its caret on 0 at every call
  } else {
    s_.firstRow = std::clamp<int64_t>(s_.firstRow, 0, MaxFirstRow());
  }
  host_.SetScrollBar(0, nMax, nPage, ScrollPosOf(s_.firstRow));
  host_.Invalidate(nullptr, false);
}

void Grid::InvalidateCellRange(int64_t first, int64_t last) {
  const Rect a = NumericCellRect(first);
  const Rect b = NumericCellRect(last);
  Rect area;
  area.left = s_.addressWidth;
  area.right = s_.addressWidth + s_.paneGap + s_.lineWidth +
               s_.columns * (s_.CellWidth() + s_.charWidth);
  area.top = std::max(a.top, 0);
  area.bottom = std::min(b.bottom, host_.ClientRect().bottom);
  // A range whose first row follows its last, or that lies wholly outside the window,
  // gives an empty area: nothing to repaint.
  if (area.Empty()) return;
  host_.Invalidate(&area, true);
}

void Grid::PlaceCaret() {
  if (s_.CaretInAsciiPane()) {
    const Rect r = AsciiCellRect(s_.caret);
    host_.SetCaretPos(r.left, r.top);
    return;
  }
  const Rect r = NumericCellRect(s_.caret);
  host_.SetCaretPos(r.left + s_.charWidth * s_.digitIndex + s_.textOffsetByMode[s_.viewMode],
                    r.top + s_.lineWidth);
}

}  // namespace orvel
