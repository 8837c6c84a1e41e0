// The stored-image decoder and its repair on arbitrary values. A value of 596 bytes is
// decoded as it stands; shorter and longer ones are laid over the default image (the first
// bytes replaced, the rest cut), so both reach the decoder with every field varied.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/fake_host.h"
#include "core/editor/grid_image.h"
#include "core/shell/placement.h"
#include "fuzz_check.h"

using namespace orvel;

namespace {

uint32_t Stored32(const GridImage& image, size_t offset) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(image[offset + i]) << (8 * i);
  return v;
}

void CheckInvariants(const GridState& s) {
  FUZZ_CHECK(s.viewMode < kViewModeCount);
  for (int m = 0; m < kViewModeCount; ++m) {
    FUZZ_CHECK(s.columnsByMode[m] >= 1 && s.columnsByMode[m] <= kMaxColumns);
  }
  FUZZ_CHECK(s.columns == s.columnsByMode[s.viewMode]);
  const int32_t digits[kViewModeCount] = {2, 3, 8, 1};
  FUZZ_CHECK(std::equal(digits, digits + kViewModeCount, s.digitsPerCell));
  FUZZ_CHECK(s.asciiPaneEnabled == 0 || s.asciiPaneEnabled == 1);
  FUZZ_CHECK(s.asciiView == 0 || s.asciiView == 1);
  FUZZ_CHECK(std::memchr(s.fileName, '\0', kPathSize) != nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GridImage image = EncodeGridImage(GridState{}, 0);
  std::memcpy(image.data(), data, std::min(size, kGridImageSize));

  GridState state;
  DecodeGridImage(image, state);
  CheckInvariants(state);
  FUZZ_CHECK(state.textNormal == Stored32(image, 56));         // colours are taken as stored
  FUZZ_CHECK(state.asciiBackSelected == Stored32(image, 84));
  FUZZ_CHECK(!RepairGridSettings(state));                      // nothing left to repair

  // The repaired record stores and loads again unchanged.
  const GridImage stored = EncodeGridImage(state, 0x1234);
  GridState again;
  DecodeGridImage(stored, again);
  FUZZ_CHECK(EncodeGridImage(again, 0x1234) == stored);

  // A new start over the record begins unmodified, with the caret on byte 0.
  GridState started;
  DecodeGridImage(image, started);
  ResetForNewStart(started);
  FUZZ_CHECK(started.modified == 0 && started.caret == 0 && started.selEnd == 0);
  FUZZ_CHECK(started.editPending == 0 && started.firstRow == 0);

  // The font description over the image's first 60 bytes: upright once repaired, the rest as
  // stored, and nothing left to repair.
  FontImage font;
  std::memcpy(font.data(), image.data(), kFontImageSize);
  const FontImage storedFont = font;
  RepairFontImage(font);
  FUZZ_CHECK(std::all_of(font.begin() + 8, font.begin() + 16, [](uint8_t b) { return b == 0; }));
  FUZZ_CHECK(std::equal(font.begin(), font.begin() + 8, storedFont.begin()));
  FUZZ_CHECK(std::equal(font.begin() + 16, font.begin() + 59, storedFont.begin() + 16));
  FUZZ_CHECK(std::memchr(font.data() + 28, '\0', 32) != nullptr);
  FUZZ_CHECK(!RepairFontImage(font));

  // A stored window rectangle (the image's first bytes, as junk as a hand edit makes it) moved
  // onto a work area lies inside it.
  const auto rect = [&](size_t at) {
    return Rect{static_cast<int32_t>(Stored32(image, at)), static_cast<int32_t>(Stored32(image, at + 4)),
                static_cast<int32_t>(Stored32(image, at + 8)), static_cast<int32_t>(Stored32(image, at + 12))};
  };
  const Rect window = LimitWindowSize(rect(40), 1 + image[60] * 16, 1 + image[61] * 16);
  Rect area = rect(104);
  if (!area.Empty()) {
    const Rect moved = MoveOntoArea(window, area);
    FUZZ_CHECK(moved.left >= area.left && moved.right <= area.right);
    FUZZ_CHECK(moved.top >= area.top && moved.bottom <= area.bottom);
    FUZZ_CHECK(moved.left <= moved.right && moved.top <= moved.bottom);
    if (!window.Empty()) FUZZ_CHECK(moved.Empty() || TouchesAnyArea(moved, &area, 1));
  }

  // A grid created over the loaded record (fresh buffer, reset fields, metrics of some font)
  // answers its geometry for every corner of the window and the last cell.
  test::FakeHost host;
  Grid grid(host);
  DecodeGridImage(image, grid.state());
  GridState& g = grid.state();
  const int32_t length = image[4] | (image[5] & 0x1F) << 8;  // 0 to 8191 bytes
  grid.BytesForTesting().ResetToRun(length, kFreshByte);
  g.firstRow = g.selStart = g.selEnd = g.caret = g.prevCaret = g.selAnchor = 0;
  g.digitIndex = g.editPending = 0;
  grid.SetFontMetrics(1 + image[140] % 40, 1 + image[180] % 60);
  grid.UpdateScrollRange();
  grid.SetViewMode(g.viewMode);
  CheckInvariants(g);
  const Rect client = host.ClientRect();
  for (int32_t x : {client.left, client.right - 1, client.right * 4})
    for (int32_t y : {client.top, client.bottom - 1}) {
      const int32_t cell = grid.CellFromPoint(x, y);
      FUZZ_CHECK(cell >= -1 && cell < std::max(length, 1));
    }
  const int32_t last = std::max(length - 1, 0);
  const Rect numeric = grid.NumericCellRect(last);
  FUZZ_CHECK(numeric.left < numeric.right && numeric.top < numeric.bottom);
  grid.AsciiCellRect(last);
  grid.MoveCaret(last);
  grid.PlaceCaret();
  FUZZ_CHECK(g.caret == last && g.selStart <= g.caret && g.caret <= g.selEnd);
  return 0;
}
