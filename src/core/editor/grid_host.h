// GridHost: the narrow interface the portable grid core asks of the window that shows it.
// The Win32 layer implements it with real calls on the grid window (src/grid/grid_window.cpp);
// core tests implement it with a recording fake that follows the platform's scroll-bar rules.
#pragma once

#include <cstdint>

#include "core/rect.h"

namespace orvel {

// The vertical scroll bar as the platform reports it back (after its own clamping:
// nPage is at most nMax - nMin + 1, nPos within nMin..nMax - max(nPage - 1, 0)).
struct ScrollBarInfo {
  int32_t nMin = 0;
  int32_t nMax = 0;
  int32_t nPage = 0;
  int32_t nPos = 0;
};

// Virtual-key codes the grid reacts to (values of the platform's VK_ constants).
enum Key : int {
  kKeyPrior = 0x21,
  kKeyNext = 0x22,
  kKeyEnd = 0x23,
  kKeyHome = 0x24,
  kKeyLeft = 0x25,
  kKeyUp = 0x26,
  kKeyRight = 0x27,
  kKeyDown = 0x28,
  kKeyDelete = 0x2E,
  kKeyBack = 0x08,
  kKeyInsert = 0x2D,
};

// Scroll request codes (the platform's SB_ constants).
enum ScrollCode : int {
  kLineUp = 0,
  kLineDown = 1,
  kPageUp = 2,
  kPageDown = 3,
  kThumbPosition = 4,
  kThumbTrack = 5,
  kTop = 6,
  kBottom = 7,
  kEndScroll = 8,
};

class GridHost {
 public:
  virtual ~GridHost() = default;

  // Repainting. A null area means the whole client area of the grid window.
  virtual void Invalidate(const Rect* area, bool erase) = 0;
  virtual void InvalidateHeader() = 0;  // the column header, whole, with erase
  // The address column changed width (Grid::UpdateAddressColumn): whatever the window
  // prepared at the old width (the address faces of the glyph atlas) must follow.
  virtual void AddressColumnResized() = 0;
  virtual Rect ClientRect() = 0;
  // Whether any part of r (client coordinates) is visible (GetDC + RectVisible).
  virtual bool IsRectVisible(const Rect& r) = 0;

  // Caret (created on focus by the window layer).
  virtual void SetCaretPos(int32_t x, int32_t y) = 0;
  virtual void HideCaret() = 0;
  virtual void ShowCaret() = 0;

  // Vertical scroll bar.
  virtual ScrollBarInfo GetScrollBar() = 0;
  // SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, redraw.
  virtual void SetScrollBar(int32_t nMin, int32_t nMax, int32_t nPage, int32_t nPos) = 0;
  virtual void SetScrollPos(int32_t pos) = 0;
  // The track position while the thumb is dragged; false when it cannot be read.
  virtual bool GetScrollTrackPos(int32_t* pos) = 0;
  // Moves the client content by dy pixels (ScrollWindow), invalidating the uncovered strip.
  virtual void ScrollContent(int32_t dy) = 0;

  // Keyboard state at the time of the current message.
  virtual bool IsShiftDown() = 0;
  virtual bool IsCtrlDown() = 0;

  virtual void SetStatusText(const char* text) = 0;
  // The editing mode's own part of the status bar: "OVR" or "INS". A host without one
  // ignores it.
  virtual void SetEditModeText(const char* /*text*/) {}

  // Mouse: focus, capture and the auto-scroll timer (5 ms, calls Grid::AutoScrollTick).
  virtual void FocusGrid() = 0;  // takes the keyboard focus if the grid lacks it
  virtual void CaptureMouse() = 0;
  virtual void ReleaseMouse() = 0;
  virtual int32_t StartAutoScrollTimer() = 0;  // returns the timer id, 0 on failure
  virtual void StopAutoScrollTimer() = 0;

  // Asks whether to make a change that the history cannot keep ("This change is too large
  // to be undone. Make it anyway?"); true for Yes. A window that cannot ask says No.
  virtual bool ConfirmChangeWithoutUndo() { return false; }
};

}  // namespace orvel
