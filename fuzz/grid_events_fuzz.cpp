// The caret, selection, editing and bookmark state machine under arbitrary event sequences:
// key-downs and key-ups with Shift and Ctrl, characters, presses, drags, releases and
// double-clicks anywhere in the signed 16-bit range, lost captures, timer ticks, scroll
// requests, view-mode and font changes, window resizes, buffer resizes and the grid's
// commands, on buffers of 0 to 4096 bytes. After every event the invariants the rest of the
// program relies on must hold, and no byte may change except the one a character was typed
// into.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/fake_host.h"
#include "fuzz_check.h"

namespace {

using orvel::Grid;
using orvel::GridState;

// The fake host, with the platform's capture rule: giving the capture back notifies the
// window that held it, synchronously, as ReleaseCapture sends WM_CAPTURECHANGED.
class FuzzHost : public orvel::test::FakeHost {
 public:
  Grid* grid = nullptr;
  void ReleaseMouse() override {
    const bool had = captured;
    captured = false;
    if (had && grid) grid->OnCaptureChanged();
  }
};

constexpr int kKeys[] = {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x2E, 0x10, 0x11, 0x41};

enum Event : uint8_t {
  kKeyDown, kKeyUp, kChar, kPress, kMove, kRelease, kDoubleClick, kCaptureLost, kTick,
  kScroll, kViewMode, kWindowHeight, kResizeBuffer, kBookmark, kCommand, kEventCount
};

void CheckInvariants(const Grid& grid, const FuzzHost& host) {
  const GridState& s = grid.state();
  if (grid.Length() == 0) {
    FUZZ_CHECK(s.selStart == 0 && s.caret == 0 && s.selEnd == 0);
  } else {
    FUZZ_CHECK(0 <= s.selStart);
    FUZZ_CHECK(s.selStart <= s.caret);
    FUZZ_CHECK(s.caret <= s.selEnd);
    FUZZ_CHECK(s.selEnd <= grid.Length() - 1);
    FUZZ_CHECK(s.selStart <= s.selAnchor && s.selAnchor <= s.selEnd);
  }
  FUZZ_CHECK(0 <= s.digitIndex && s.digitIndex < s.Digits());
  // The largest first row at which the last row of data is still the last whole row in view,
  // with the page as the scroll bar holds it.
  const int32_t maxFirst = std::max(0, host.bar.nMax - host.bar.nPage + 1);
  FUZZ_CHECK(0 <= s.firstRow && s.firstRow <= maxFirst);
  FUZZ_CHECK(s.columns == s.columnsByMode[s.viewMode] && s.columns >= 1);
  // The auto-scroll timer runs only during a drag that holds the capture, and the caret is
  // hidden at most once.
  FUZZ_CHECK(host.timerId == 0 || (s.scrollTimer != 0 && host.captured));
  FUZZ_CHECK(host.caretHidden <= 1);
}

// With GRID_EVENTS_TRACE set, every event and the state after it are printed, which turns a
// crashing input into the steps of a regression test.
const bool kTrace = std::getenv("GRID_EVENTS_TRACE") != nullptr;

void Trace(int event, const Grid& grid, const FuzzHost& host) {
  if (!kTrace) return;
  const GridState& s = grid.state();
  std::fprintf(stderr,
               "event %d -> len %lld caret %lld sel %lld..%lld anchor %lld digit %d first %lld mode %d "
               "cols %d rowH %d client %d bar %d/%d/%d row %d ext %d pending %d\n",
               event, static_cast<long long>(grid.Length()), static_cast<long long>(s.caret),
               static_cast<long long>(s.selStart), static_cast<long long>(s.selEnd),
               static_cast<long long>(s.selAnchor), s.digitIndex, static_cast<long long>(s.firstRow), s.viewMode, s.columns, s.rowHeight, host.client.bottom, host.bar.nMax,
               host.bar.nPage, host.bar.nPos, s.rowSelect, s.extendSelection, s.editPending);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  FuzzHost host;
  Grid grid(host);
  host.grid = &grid;
  GridState& s = grid.state();

  const int32_t length = in.ConsumeIntegralInRange<int32_t>(0, 4096);
  std::vector<uint8_t> initial(static_cast<size_t>(length));
  for (int32_t i = 0; i < length; ++i) initial[size_t(i)] = static_cast<uint8_t>(i * 37 + 11);
  grid.BytesForTesting().ResetToBytes(initial.data(), initial.size());
  s.asciiPaneEnabled = in.ConsumeBool() ? 1 : 0;  // 1 in every record the program creates
  host.client.bottom = in.ConsumeIntegralInRange<int32_t>(0, 1200);
  grid.SetFontMetrics(8, 15);
  grid.UpdateScrollRange();
  CheckInvariants(grid, host);

  std::vector<uint8_t> before;
  while (in.remaining_bytes() > 0) {
    before = orvel::test::ContentOf(grid);
    int32_t typedCell = -1;  // the one cell an event may write
    const int event = in.ConsumeIntegralInRange<int>(0, kEventCount - 1);
    switch (event) {
      case kKeyDown:
      case kKeyUp: {
        host.shift = in.ConsumeBool();
        host.ctrl = in.ConsumeBool();
        const int key = in.ConsumeBool() ? kKeys[in.ConsumeIntegralInRange<size_t>(0, std::size(kKeys) - 1)]
                                         : in.ConsumeIntegral<uint8_t>();
        // Delete and Insert alone remove cells and switch to insert mode (undo_fuzz covers
        // both); here they come with Ctrl, which clears a row's bookmarks or does nothing, so
        // only typing changes bytes.
        if (key == 0x2E || key == 0x2D) host.ctrl = true;
        if (event == kKeyDown) grid.OnKeyDown(key); else grid.OnKeyUp(key);
        break;
      }
      case kChar:
        host.shift = in.ConsumeBool();
        typedCell = s.caret;
        grid.OnChar(in.ConsumeIntegral<uint8_t>());
        break;
      case kPress:
      case kMove:
      case kDoubleClick: {
        const int32_t x = in.ConsumeIntegral<int16_t>();
        const int32_t y = in.ConsumeIntegral<int16_t>();
        if (event == kPress) grid.OnLButtonDown(x, y);
        else if (event == kMove) grid.OnMouseMove(x, y, in.ConsumeBool());
        else grid.OnLButtonDblClk(x, y);
        break;
      }
      case kRelease:
        host.shift = in.ConsumeBool();
        grid.OnLButtonUp();
        break;
      case kCaptureLost:  // another window takes the capture
        if (host.captured) {
          host.captured = false;
          grid.OnCaptureChanged();
        }
        break;
      case kTick:  // the platform calls the timer only while it runs
        if (host.timerId != 0) grid.AutoScrollTick();
        break;
      case kScroll: {
        // The platform's track position lies within the scroll range.
        const int32_t maxPos = host.bar.nMax - std::max(host.bar.nPage - 1, 0);
        const int32_t positions = std::max(maxPos - host.bar.nMin, 0) + 1;
        host.trackPos = host.bar.nMin + in.ConsumeIntegral<uint16_t>() % positions;
        grid.OnVScroll(in.ConsumeBool() ? in.ConsumeIntegralInRange<int>(0, 9) : in.ConsumeIntegral<uint16_t>());
        break;
      }
      case kViewMode: {
        const int mode = in.ConsumeIntegralInRange<int>(0, 3);
        if (in.ConsumeBool()) s.columnsByMode[mode] = in.ConsumeIntegralInRange<int32_t>(1, 64);
        const int32_t charWidth = in.ConsumeIntegralInRange<int32_t>(1, 40);
        const int32_t textHeight = in.ConsumeIntegralInRange<int32_t>(1, 60);
        grid.SetFontMetrics(charWidth, textHeight);
        grid.SetViewMode(mode);
        break;
      }
      case kWindowHeight:
        host.client.bottom = in.ConsumeIntegralInRange<int32_t>(0, 1200);
        grid.UpdateScrollRange();
        break;
      case kResizeBuffer:
        grid.ResizeBuffer(in.ConsumeIntegralInRange<uint64_t>(0, 4096));
        before.resize(std::min<size_t>(before.size(), size_t(grid.Length())));  // the common prefix stays
        break;
      case kBookmark:
        switch (in.ConsumeIntegralInRange<int>(0, 4)) {
          case 0: grid.ToggleBookmark(s.caret); break;
          case 1: grid.GoToNextBookmark(s.caret); break;
          case 2: grid.GoToPriorBookmark(s.caret); break;
          case 3: grid.ClearRowBookmarks(s.caret); break;
          default: grid.ClearAllBookmarks(); break;
        }
        break;
      case kCommand:
        if (in.ConsumeBool()) grid.SelectAll(); else grid.GoToPreviousPosition();
        break;
      default:
        break;
    }
    Trace(event, grid, host);
    CheckInvariants(grid, host);
    // Every byte but the typed one is as before (the common prefix after a resize).
    const std::vector<uint8_t> after = orvel::test::ContentOf(grid);
    const size_t common = std::min<size_t>(before.size(), after.size());
    const size_t skip = typedCell >= 0 ? static_cast<size_t>(typedCell) : common;
    const auto same = [&](size_t from, size_t to) {
      return from >= to || std::memcmp(after.data() + from, before.data() + from, to - from) == 0;
    };
    FUZZ_CHECK(same(0, std::min(skip, common)));
    FUZZ_CHECK(same(skip + 1, common));
  }
  return 0;
}
