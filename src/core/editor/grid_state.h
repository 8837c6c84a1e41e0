// GridState: everything the grid knows, as a plain record. The portable core owns it;
// the Win32 layer keeps its platform handles (font, glyph atlas, clipboard block) beside it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/colour.h"

namespace orvel {

// How the numeric pane shows and takes a cell.
enum ViewMode : uint8_t { kHex = 0, kDec = 1, kBin = 2, kChar = 3 };
constexpr int kViewModeCount = 4;

constexpr size_t kPathSize = 260;           // fixed path buffers, NUL included
constexpr int32_t kFreshBufferLength = 32768;
constexpr uint8_t kFreshByte = 0xFF;
constexpr char kUnnamedFile[] = "New file";  // fileName of a buffer that has no file

// Largest cells-per-row count accepted anywhere (stored image, settings dialog). A row of
// Bin cells at the widest font we allow must stay inside the signed 16-bit x of mouse messages.
constexpr int32_t kMaxColumns = 1024;

// Per view mode: the cells-per-row count a fresh grid starts with (and a broken or unfitting
// one falls back to), and the digits of a cell, which editing and painting rely on.
constexpr int32_t kDefaultColumns[kViewModeCount] = {16, 16, 8, 16};
constexpr int32_t kDigitsPerCell[kViewModeCount] = {2, 3, 8, 1};

constexpr int32_t kShiftDown = 0x8000;  // extendSelection while Shift is held

// The bytes themselves are not part of the record: the Grid's ByteStore owns them.
struct GridState {
  // Caret and selection. Invariant: selStart <= caret <= selEnd <= the last byte's offset
  // (all 0 when the buffer is empty); selAnchor lies within selStart..selEnd.
  // Offsets and rows are 64-bit; the stored image keeps them in 32-bit fields.
  int64_t firstRow = 0;
  int64_t selStart = 0;
  int64_t selEnd = 0;
  int64_t caret = 0;
  int64_t prevCaret = 0;
  int64_t selAnchor = 0;

  // Typed editing: the byte before the edit (sign-extended; low byte counts; kept by the
  // Grid's TypedCell, typed_cell.h) and the digit the next keystroke replaces (0 = most
  // significant).
  int32_t savedByte = 0;
  int32_t digitIndex = 0;
  int32_t digitsPerCell[kViewModeCount] = {2, 3, 8, 1};  // kDigitsPerCell

  Colour textNormal = 0x00000000;
  Colour textSelected = 0x00FFFFFF;
  Colour backNormal = 0x00FFFFFF;
  Colour backSelected = 0x00800000;
  Colour asciiTextNormal = 0x00FF0000;
  Colour asciiTextSelected = 0x0000FFFF;
  Colour asciiBackNormal = 0x00C8FFFF;
  Colour asciiBackSelected = 0x00E40000;

  // Invariant: columns == columnsByMode[viewMode], every entry >= 1.
  int32_t columns = 16;
  int32_t columnsByMode[kViewModeCount] = {16, 16, 8, 16};  // kDefaultColumns

  // Metrics derived from the font (see Grid::SetFontMetrics).
  int32_t addressWidth = 0;
  int32_t charWidth = 0;
  int32_t cellWidthByMode[kViewModeCount] = {};
  int32_t rowHeight = 0;
  int32_t atlasAsciiTop = 0;
  int32_t atlasNumericTop = 0;
  int32_t atlasCellX[kViewModeCount] = {};
  int32_t textOffsetByMode[kViewModeCount] = {};
  // Sizes that follow the window's resolution (see Grid::SetDpi), not stored: the width of
  // the grid lines and caret offsets (1 at 96 DPI), and the gap between the numeric pane and
  // the ASCII pane (5 at 96 DPI).
  int32_t lineWidth = 1;
  int32_t paneGap = 5;

  int32_t editPending = 0;  // a typed edit is pending (TypedCell, typed_cell.h)
  uint8_t viewMode = kHex;  // Invariant: 0..3
  // Caret moves extend the selection from the anchor: kShiftDown while Shift is held at the
  // last key event, 1 during a mouse drag, 0 otherwise.
  int32_t extendSelection = 0;
  int32_t rowSelect = 0;
  int32_t asciiPaneEnabled = 1;
  int32_t caretInAscii = 0;
  int32_t modified = 0;
  int32_t asciiView = 0;
  int32_t scrollTimer = 0;
  int32_t scrollZone = 0;
  char fileName[kPathSize] = {};  // Invariant: NUL within its 260 bytes

  int32_t CellWidth() const { return cellWidthByMode[viewMode]; }
  int32_t Digits() const { return digitsPerCell[viewMode]; }
  bool CaretInAsciiPane() const { return caretInAscii != 0 && asciiPaneEnabled != 0; }
};

}  // namespace orvel
