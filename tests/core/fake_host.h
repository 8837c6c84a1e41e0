// A GridHost for core tests: records what the grid asks of its window and keeps a scroll
// bar that clamps like the platform's (page at most the range, position within the range).
#pragma once

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "core/editor/grid.h"
#include "core/store_bytes.h"

namespace orvel::test {

class FakeHost : public GridHost {
 public:
  // Client area of the grid window.
  Rect client{0, 0, 640, 17 * 20};
  bool shift = false;
  bool ctrl = false;
  // Everything outside visibleArea counts as not visible (IsRectVisible).
  Rect visibleArea{0, 0, 1 << 20, 1 << 20};

  ScrollBarInfo bar;
  int32_t trackPos = 0;  // what GetScrollTrackPos reports while the thumb is dragged
  int caretX = -1, caretY = -1;
  int caretHidden = 0;  // HideCaret minus ShowCaret
  std::string status;
  std::string editMode;  // the status bar's mode part, as last set
  int statusWrites = 0;
  std::vector<Rect> invalidated;  // whole-window invalidations are recorded as client
  int headerInvalidations = 0;
  int addressResizes = 0;
  std::vector<int32_t> scrolls;   // dy of every ScrollContent
  int timerId = 0;
  int timersStarted = 0;
  bool captured = false;
  int focusRequests = 0;
  int questions = 0;        // "This change is too large to be undone..." asked
  bool answerYes = false;   // and answered

  void Invalidate(const Rect* area, bool) override { invalidated.push_back(area ? *area : client); }
  void InvalidateHeader() override { ++headerInvalidations; }
  void AddressColumnResized() override { ++addressResizes; }
  Rect ClientRect() override { return client; }
  bool IsRectVisible(const Rect& r) override {
    return r.left < visibleArea.right && visibleArea.left < r.right && r.top < visibleArea.bottom &&
           visibleArea.top < r.bottom && r.left < client.right && r.top < client.bottom &&
           r.right > client.left && r.bottom > client.top;
  }
  void SetCaretPos(int32_t x, int32_t y) override { caretX = x; caretY = y; }
  void HideCaret() override { ++caretHidden; }
  void ShowCaret() override { caretHidden = std::max(0, caretHidden - 1); }
  ScrollBarInfo GetScrollBar() override { return bar; }
  void SetScrollBar(int32_t nMin, int32_t nMax, int32_t nPage, int32_t nPos) override {
    bar.nMin = nMin;
    bar.nMax = std::max(nMax, nMin);
    const int64_t range = int64_t(bar.nMax) - bar.nMin + 1;
    // The platform takes the page as unsigned: a negative page is larger than any range.
    bar.nPage = (nPage < 0 || nPage > range) ? int32_t(range) : nPage;
    SetScrollPos(nPos);
  }
  void SetScrollPos(int32_t pos) override {
    const int32_t maxPos = bar.nMax - std::max(bar.nPage - 1, 0);
    bar.nPos = std::clamp(pos, bar.nMin, std::max(bar.nMin, maxPos));
  }
  bool GetScrollTrackPos(int32_t* pos) override { *pos = trackPos; return true; }
  // ScrollWindow carries the caret along with the content.
  void ScrollContent(int32_t dy) override {
    scrolls.push_back(dy);
    caretY += dy;
  }
  bool IsShiftDown() override { return shift; }
  bool IsCtrlDown() override { return ctrl; }
  void SetStatusText(const char* text) override { status = text; ++statusWrites; }
  void SetEditModeText(const char* text) override { editMode = text; }
  void FocusGrid() override { ++focusRequests; }
  void CaptureMouse() override { captured = true; }
  void ReleaseMouse() override { captured = false; }
  int32_t StartAutoScrollTimer() override { ++timersStarted; timerId = 1; return 1; }
  void StopAutoScrollTimer() override { timerId = 0; }
  bool ConfirmChangeWithoutUndo() override {
    ++questions;
    return answerYes;
  }
};

// A grid as a freshly created one: 32768 bytes of 0xFF, metrics of the reference font
// (charWidth 8, rowHeight 17), scroll range set. Pass a smaller length for small fixtures.
struct GridFixture {
  explicit GridFixture(int32_t length = 32768, int32_t clientHeight = 17 * 20) {
    host.client.bottom = clientHeight;
    grid.BytesForTesting().ResetToRun(length, 0xFF);
    grid.SetFontMetrics(8, 15);
    grid.UpdateScrollRange();
  }
  FakeHost host;
  Grid grid{host};
  GridState& s() { return grid.state(); }
  uint8_t At(int64_t offset) const { return grid.bytes().ByteAt(offset); }
  void Poke(int64_t offset, uint8_t byte) { test::Poke(grid, offset, byte); }
};

// The n bytes 0x00, 0x01, ... (wrapping after 0xFF).
inline std::vector<uint8_t> CountingBytes(size_t n) {
  std::vector<uint8_t> bytes(n);
  std::iota(bytes.begin(), bytes.end(), uint8_t{0});
  return bytes;
}

// A grid whose buffer holds CountingBytes, so that every byte's origin shows.
struct CountingGridFixture : GridFixture {
  explicit CountingGridFixture(int32_t length) : GridFixture(length) {
    test::Poke(grid, 0, CountingBytes(static_cast<size_t>(length)));
  }
  std::vector<uint8_t> Data() { return ContentOf(grid); }
};

}  // namespace orvel::test
