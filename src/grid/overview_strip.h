// The overview strip: a thin window between the grid's scroll bar and the data inspector that
// draws the whole document, one block of bytes per pixel row coloured by its kind or entropy
// (core/overview/overview.h). It fills from a timer in slices, follows edits through the
// grid's change observer (only the blocks an edit touched are computed again), outlines the
// rows in view, and a click or drag on it scrolls the grid there.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/overview/overview.h"

namespace orvel {

class GridWindow;

constexpr char kOverviewClass[] = "OrvelOverviewClass";
constexpr char kOverviewShownKey[] = "OverviewShown";  // section "Grid param": 1 shown
constexpr int32_t kOverviewWidth = 14;                 // pixels at 96 DPI
constexpr UINT_PTR kOverviewTimerId = 1;
constexpr UINT kOverviewTimerMs = 10;
// The outline of the rows in view.
constexpr COLORREF kOverviewOutline = RGB(255, 160, 0);

class OverviewStrip {
 public:
  HWND window() const { return window_; }
  bool shown() const { return shown_; }
  const Overview& overview() const { return overview_; }
  // The strip's picture into dc (its client size), as a paint draws it.
  void Draw(HDC dc);
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  friend OverviewStrip* CreateOverviewStrip(GridWindow& g);
  friend void ShowOverview(GridWindow& g, bool show);
  GridWindow* grid() const;
  void OnGridChanged();
  void FollowStore(GridWindow& g);  // the blocks after a change of the bytes or the size
  void OnTimer();
  void OnSize(int height);
  void ScrollGridTo(int32_t y);
  void OnDestroy();
  // The rows [top, bottom) of the strip the grid's view covers.
  void ViewRows(const GridWindow& g, int32_t* top, int32_t* bottom) const;

  HWND window_ = nullptr;
  Overview overview_;
  uint64_t seenGeneration_ = 0;
  int32_t height_ = 0;
  int32_t viewTop_ = -1, viewBottom_ = -1;  // the outline as last drawn
  bool shown_ = false;
  bool timerOn_ = false;
  bool dragging_ = false;
};

// Makes the strip for a grid (after the data inspector, whose observer it chains to); it shows
// when the settings say so. nullptr when it could not be made: the grid works without it.
OverviewStrip* CreateOverviewStrip(GridWindow& g);
bool IsOverviewShown(const GridWindow& g);
// Shows or hides it, lays the frame out again and, for a grid that keeps settings, stores the
// choice.
void ShowOverview(GridWindow& g, bool show);
// Its width while shown, 0 while hidden; and its place in the frame.
int32_t OverviewStripWidth(const GridWindow& g);
void PlaceOverview(GridWindow& g, int left, int top, int height);

}  // namespace orvel
