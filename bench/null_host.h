// A grid window for the core benchmarks that ignores every request: only the core's own work
// is timed. SetBuffer gives its grid a buffer.
#pragma once

#include <cstring>
#include <memory>

#include "core/editor/grid.h"
#include "core/editor/grid_host.h"

namespace orvel::bench {

class NullHost : public GridHost {
 public:
  void Invalidate(const Rect*, bool) override {}
  void InvalidateHeader() override {}
  void AddressColumnResized() override {}
  Rect ClientRect() override { return {0, 0, 800, 17 * 60}; }
  bool IsRectVisible(const Rect&) override { return true; }
  void SetCaretPos(int32_t, int32_t) override {}
  void HideCaret() override {}
  void ShowCaret() override {}
  ScrollBarInfo GetScrollBar() override { return bar; }
  void SetScrollBar(int32_t a, int32_t b, int32_t c, int32_t d) override { bar = {a, b, c, d}; }
  void SetScrollPos(int32_t pos) override { bar.nPos = pos; }
  bool GetScrollTrackPos(int32_t* pos) override { *pos = 0; return true; }
  void ScrollContent(int32_t) override {}
  bool IsShiftDown() override { return false; }
  bool IsCtrlDown() override { return false; }
  void SetStatusText(const char*) override {}
  void FocusGrid() override {}
  void CaptureMouse() override {}
  void ReleaseMouse() override {}
  int32_t StartAutoScrollTimer() override { return 1; }
  void StopAutoScrollTimer() override {}
  ScrollBarInfo bar;
};

// A buffer of length bytes of fill, installed as a new buffer is (with a new history for its
// size), and the font metrics of a default window.
inline void SetBuffer(Grid& grid, int32_t length, uint8_t fill) {
  std::unique_ptr<uint8_t[]> block(new uint8_t[size_t(length)]);
  std::memset(block.get(), fill, size_t(length));
  grid.SetFontMetrics(8, 15);
  grid.ReplaceBuffer(std::move(block), length);
}

}  // namespace orvel::bench
