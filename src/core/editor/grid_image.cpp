// The stored image of a GridState. Every field is written and read at its own offset, byte by
// byte in little-endian order, so the image is the same whatever the host's endianness,
// pointer size or structure padding. Handle slots (offsets 0, 92, 96, 284, 288) and the
// reserved ranges are written as 0 and never read.
#include "core/editor/grid_image.h"

#include <cstring>

#include "core/int32.h"

namespace orvel {

namespace {

constexpr size_t kDataLengthOffset = 4;
constexpr size_t kViewModeOffset = 292;
constexpr size_t kFileNameOffset = 332;

void Put32(GridImage& image, size_t offset, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) image[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t Get32(const GridImage& image, size_t offset) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(image[offset + i]) << (8 * i);
  return value;
}

// Writes a field into the image (encoding) or reads it back (decoding); one table of fields
// below serves both directions.
struct Writer {
  GridImage& image;
  void operator()(size_t offset, int32_t v) { Put32(image, offset, static_cast<uint32_t>(v)); }
  void operator()(size_t offset, uint32_t v) { Put32(image, offset, v); }
  // Offsets and rows are 64-bit in the record and 32-bit in the image: narrowed to its range.
  void operator()(size_t offset, int64_t v) { (*this)(offset, ClampToInt32(v)); }
  void operator()(size_t offset, const int32_t (&v)[kViewModeCount]) {
    for (size_t i = 0; i < kViewModeCount; ++i) (*this)(offset + 4 * i, v[i]);
  }
};

struct Reader {
  const GridImage& image;
  void operator()(size_t offset, int32_t& v) { v = static_cast<int32_t>(Get32(image, offset)); }
  void operator()(size_t offset, uint32_t& v) { v = Get32(image, offset); }
  void operator()(size_t offset, int64_t& v) { v = static_cast<int32_t>(Get32(image, offset)); }
  void operator()(size_t offset, int32_t (&v)[kViewModeCount]) {
    for (size_t i = 0; i < kViewModeCount; ++i) (*this)(offset + 4 * i, v[i]);
  }
};

// Every 32-bit field of the image except the handle slots and the length, with its offset.
// viewMode (one byte) and fileName (260 bytes) are handled by the callers.
template <typename State, typename Visit>
void ForEachStoredField(State& s, Visit&& visit) {
  visit(8, s.firstRow);
  visit(12, s.selStart);
  visit(16, s.selEnd);
  visit(20, s.caret);
  visit(24, s.prevCaret);
  visit(28, s.selAnchor);
  visit(32, s.savedByte);
  visit(36, s.digitIndex);
  visit(40, s.digitsPerCell);
  visit(56, s.textNormal);
  visit(60, s.textSelected);
  visit(64, s.backNormal);
  visit(68, s.backSelected);
  visit(72, s.asciiTextNormal);
  visit(76, s.asciiTextSelected);
  visit(80, s.asciiBackNormal);
  visit(84, s.asciiBackSelected);
  visit(100, s.columns);
  visit(104, s.columnsByMode);
  visit(136, s.addressWidth);
  visit(140, s.charWidth);
  visit(148, s.cellWidthByMode);
  visit(180, s.rowHeight);
  visit(184, s.atlasAsciiTop);
  visit(200, s.atlasNumericTop);
  visit(216, s.atlasCellX);
  visit(248, s.textOffsetByMode);
  visit(280, s.editPending);
  visit(296, s.extendSelection);
  visit(300, s.rowSelect);
  visit(308, s.asciiPaneEnabled);
  visit(312, s.caretInAscii);
  visit(316, s.modified);
  visit(320, s.asciiView);
  visit(324, s.scrollTimer);
  visit(328, s.scrollZone);
}

template <typename T>
bool Assign(T& field, T value) {
  if (field == value) return false;
  field = value;
  return true;
}

}  // namespace

GridImage EncodeGridImage(const GridState& state, int64_t dataLength) {
  GridImage image{};
  Writer write{image};
  write(kDataLengthOffset, ClampToInt32(dataLength));
  ForEachStoredField(state, write);
  image[kViewModeOffset] = state.viewMode;
  std::memcpy(image.data() + kFileNameOffset, state.fileName, kPathSize);
  return image;
}

void DecodeGridImage(const GridImage& image, GridState& state) {
  ForEachStoredField(state, Reader{image});
  state.viewMode = image[kViewModeOffset];
  std::memcpy(state.fileName, image.data() + kFileNameOffset, kPathSize);
  RepairGridSettings(state);
}

bool RepairGridSettings(GridState& state) {
  bool changed = false;
  if (state.viewMode >= kViewModeCount) changed |= Assign<uint8_t>(state.viewMode, kHex);
  for (int m = 0; m < kViewModeCount; ++m) {
    const int32_t c = state.columnsByMode[m];
    if (c < 1 || c > kMaxColumns) changed |= Assign(state.columnsByMode[m], kDefaultColumns[m]);
  }
  // Editing and painting rely on exactly these digit counts; a stored set that differs
  // anywhere is replaced whole.
  if (std::memcmp(state.digitsPerCell, kDigitsPerCell, sizeof kDigitsPerCell) != 0) {
    std::memcpy(state.digitsPerCell, kDigitsPerCell, sizeof kDigitsPerCell);
    changed = true;
  }
  changed |= Assign(state.columns, state.columnsByMode[state.viewMode]);
  // Both switches keep their meaning (any non-zero value is on) but are brought to 0 or 1,
  // the values the menu check and the toolbar button toggle between.
  changed |= Assign(state.asciiPaneEnabled, state.asciiPaneEnabled != 0 ? 1 : 0);
  changed |= Assign(state.asciiView, state.asciiView != 0 ? 1 : 0);
  if (std::memchr(state.fileName, '\0', kPathSize) == nullptr) {
    state.fileName[0] = '\0';
    changed = true;
  }
  return changed;
}

void ResetForNewStart(GridState& state) {
  state.digitIndex = state.selEnd = state.selStart = state.firstRow = 0;
  state.prevCaret = state.caret = state.selAnchor = state.editPending = 0;
  state.modified = 0;
}

bool RepairFontImage(FontImage& font) {
  constexpr size_t kEscapementOffset = 8;  // then orientation at 12
  constexpr size_t kFaceOffset = 28;
  bool changed = false;
  for (size_t i = kEscapementOffset; i < kEscapementOffset + 8; ++i) {
    changed |= font[i] != 0;
    font[i] = 0;
  }
  if (std::memchr(font.data() + kFaceOffset, '\0', kFontImageSize - kFaceOffset) == nullptr) {
    font[kFontImageSize - 1] = '\0';
    changed = true;
  }
  return changed;
}

}  // namespace orvel
