// The draggable left edge of the side panes (the data inspector and the structure pane): a
// press on it captures the mouse, a drag gives the column its new width, and the resize cursor
// shows over it. The panes stand in one column, so a drag sets the width of every pane shown.
#pragma once

#include <windows.h>

#include <cstdint>

namespace orvel {

class GridWindow;

class PaneEdge {
 public:
  // WM_LBUTTONDOWN at x of the pane's client area: true when the press was on the edge (of
  // edgeWidth pixels), which then captures the mouse.
  bool OnButtonDown(HWND pane, int x, int edgeWidth);
  void OnButtonUp() const {
    if (dragging_) ReleaseCapture();
  }
  void OnCaptureChanged() { dragging_ = false; }
  // WM_MOUSEMOVE at x: while dragging, the panes shown take the width (meant for 96 DPI) that
  // puts their left edge there.
  void OnMouseMove(HWND pane, GridWindow& g, int x, int32_t dpi) const;
  // WM_SETCURSOR: the resize cursor over the edge or while dragging; false elsewhere.
  bool OnSetCursor(HWND pane, LPARAM lParam, int edgeWidth) const;

 private:
  bool dragging_ = false;
};

}  // namespace orvel
