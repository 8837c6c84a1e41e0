// Mouse selection and vertical scrolling: mapping a point to the caret cell and digit, the
// left-button press, drag, release and double-click, the auto-scroll timer that runs while a
// drag holds the pointer at or beyond the top or bottom edge, and every scroll request.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "core/editor/grid.h"
#include "core/int32.h"

namespace orvel {
namespace {

// Where a drag holds the pointer (GridState::scrollZone): how the auto-scroll timer scrolls.
enum ScrollZone : int32_t {
  kTopEdge = 1,     // a line up
  kAbove = 2,       // a page up
  kBottomEdge = 3,  // a line down
  kBelow = 4,       // a page down
};

// The scroll bar counted in rows: as the platform reports it back while it counts rows, and
// made of the first row and the rows otherwise (a scaled bar), so that a line is always one
// row and a page the rows in view.
struct RowBar {
  int64_t nMin, nMax, nPage, nPos;
};

// The first row a scroll request asks for; none for a request that does not scroll (the end
// of a thumb drag, an unreadable thumb position). A page is nPage + 1 rows, the whole rows in
// view; an unknown code goes to the top. trackRow maps the thumb's position to its row.
template <typename TrackRow>
std::optional<int64_t> RequestedFirstRow(int requestCode, const RowBar& bar, GridHost& host,
                                         TrackRow trackRow) {
  const int64_t maxPos = bar.nMax - bar.nPage + 1;
  const int64_t cur = bar.nPos;
  const int64_t page = bar.nPage + 1;
  switch (requestCode) {
    case kLineUp: return cur > bar.nMin ? cur - 1 : cur;
    case kLineDown: return cur < maxPos ? cur + 1 : cur;
    case kPageUp: return std::max<int64_t>(cur - page, bar.nMin);
    case kPageDown: return std::min(cur + page, maxPos);
    case kThumbPosition:
    case kThumbTrack: {
      int32_t track = 0;
      if (!host.GetScrollTrackPos(&track)) return std::nullopt;
      return trackRow(track);
    }
    case kTop: return bar.nMin;
    case kBottom: return maxPos;
    case kEndScroll: return std::nullopt;
    default: return 0;
  }
}

}  // namespace

int64_t Grid::CaretFromPoint(int32_t& x, int32_t y) {
  s_.caretInAscii = 0;
  int64_t cell = CellFromPoint(x, y);
  if (cell < 0) return -1;  // empty buffer: no cell at all
  x = std::max(x, 0);
  // With the ASCII pane disabled every point maps into the numeric pane, as if the pane
  // were absent: a point right of the cells gives the last column and its last digit.
  const int32_t asciiLeft = AsciiPaneLeft();
  if (s_.asciiPaneEnabled == 0 || x < asciiLeft) {
    // Numeric pane, the address column included (it gives digit 0).
    const Rect r = NumericCellRect(cell);
    const int64_t offset =
        int64_t{std::max(x, s_.addressWidth)} - s_.textOffsetByMode[s_.viewMode] - r.left;
    const int64_t digit = offset / std::max(s_.charWidth, 1);
    s_.digitIndex = static_cast<int32_t>(std::max<int64_t>(std::min<int64_t>(digit, s_.Digits() - 1), 0));
    return cell;
  }
  // ASCII pane: the character column under the pointer stands for the numeric cell of the
  // same column, whose left edge replaces x. Columns past the last one are cut to it (the
  // numeric mapping would give the last column anyway), which keeps the arithmetic small.
  s_.digitIndex = 0;
  const int32_t k = std::min((x - asciiLeft) / std::max(s_.charWidth, 1), s_.columns - 1);
  x = ClampToInt32(int64_t{k} * s_.CellWidth() + s_.addressWidth);
  cell = CellFromPoint(x, y);
  s_.caretInAscii = 1;
  return cell;
}

bool Grid::UpdateScrollZone(int32_t y) {
  const int32_t h = s_.rowHeight / 2;
  const int64_t bottom = host_.ClientRect().bottom;
  int32_t zone = 0;
  if (-h <= y && y < h) {
    zone = kTopEdge;
  } else if (y < -h) {
    zone = kAbove;
  } else if (bottom - h < y && y < bottom + h) {
    zone = kBottomEdge;
  } else if (y >= bottom + h) {
    zone = kBelow;
  } else {
    return false;  // inside, away from both edges: the zone is kept
  }
  s_.scrollZone = zone;
  return true;
}

void Grid::OnLButtonDown(int32_t x, int32_t y) {
  host_.FocusGrid();
  // A second press without a release in between (the release went elsewhere) keeps the
  // caret hidden once, so that the one release shows it again.
  if (!dragging_) host_.HideCaret();
  host_.CaptureMouse();
  dragging_ = true;
  const int64_t cell = CaretFromPoint(x, y);
  // A new drag starts without a timer, even if the release of the last one never came.
  host_.StopAutoScrollTimer();
  s_.scrollTimer = 0;
  s_.rowSelect = x < s_.addressWidth - 1 ? 1 : 0;
  // With Shift down at the last key event the press extends the selection from the anchor;
  // otherwise it collapses the selection to the cell.
  if (cell >= 0) MoveCaret(cell);
  s_.extendSelection = 1;
}

void Grid::OnMouseMove(int32_t x, int32_t y, bool leftButtonDown) {
  // Leaving the address column ends the row-wise selection for the rest of the drag.
  s_.rowSelect = (s_.rowSelect != 0 && x < s_.addressWidth - 1) ? 1 : 0;
  if (!leftButtonDown || s_.extendSelection == 0) return;
  const int64_t cell = CaretFromPoint(x, y);
  if (!UpdateScrollZone(y)) {
    host_.StopAutoScrollTimer();
    s_.scrollTimer = 0;
  } else if (s_.scrollTimer == 0 && dragging_) {
    // Only a drag that holds the capture scrolls: without it the grid would see no further
    // move or release once the pointer left, and the timer would never stop.
    s_.scrollTimer = host_.StartAutoScrollTimer();
  }
  if (cell >= 0) MoveCaret(cell);
}

// Ends a drag: by the release (which also gives the capture back) or because another window
// took the capture. The caret hidden by the press is shown again exactly once.
void Grid::EndDrag(bool releaseCapture) {
  const bool wasDragging = dragging_;
  // Cleared before the capture goes, so the capture-changed notice that the release itself
  // causes finds no drag to end.
  dragging_ = false;
  host_.StopAutoScrollTimer();
  s_.scrollTimer = 0;
  if (releaseCapture) host_.ReleaseMouse();
  FollowShiftKey();
  if (wasDragging) host_.ShowCaret();
}

void Grid::OnLButtonUp() { EndDrag(true); }

void Grid::OnCaptureChanged() {
  if (dragging_) EndDrag(false);
}

void Grid::OnLButtonDblClk(int32_t x, int32_t y) {
  // The press before the double-click has already placed the caret; mapping the point must
  // not change the caret's digit or pane behind the shown caret.
  const int32_t digitIndex = s_.digitIndex;
  const int32_t caretInAscii = s_.caretInAscii;
  const int64_t cell = CaretFromPoint(x, y);
  s_.digitIndex = digitIndex;
  s_.caretInAscii = caretInAscii;
  if (cell < 0) return;
  if (s_.rowSelect != 0) {
    ClearRowBookmarks(cell);  // the press was in the address column and stayed there
  } else {
    ToggleBookmark(cell);
  }
}

void Grid::AutoScrollTick() {
  const int64_t page = int64_t{host_.GetScrollBar().nPage} + 1;
  const int64_t c = s_.columns;
  switch (s_.scrollZone) {
    case kTopEdge:
      if (s_.firstRow == 0) return;
      OnVScroll(kLineUp);
      MoveCaret(s_.caret - c);
      break;
    case kAbove:
      if (s_.firstRow == 0) return;
      OnVScroll(kPageUp);
      MoveCaret(s_.caret - c * page);
      break;
    case kBottomEdge:
      OnVScroll(kLineDown);
      MoveCaret(s_.caret + c);
      break;
    case kBelow:
      OnVScroll(kPageDown);
      MoveCaret(s_.caret + c * page);
      break;
    default:
      break;
  }
}

void Grid::OnVScroll(int requestCode) {
  const ScrollBarInfo bar = host_.GetScrollBar();
  const bool scaled = ScrollBarScaled();
  const RowBar rows = scaled ? RowBar{0, std::max<int64_t>(LastRow() - 1, 0), bar.nPage, s_.firstRow}
                             : RowBar{bar.nMin, bar.nMax, bar.nPage, bar.nPos};
  const int64_t maxPos = int64_t{bar.nMax} - bar.nPage + 1;
  const std::optional<int64_t> p = RequestedFirstRow(requestCode, rows, host_, [&](int32_t track) {
    return scaled ? RowOfScrollPos(track, MaxFirstRow(), ClampToInt32(maxPos)) : int64_t{track};
  });
  if (p) ScrollToRow(*p);
}

void Grid::ScrollToRow(int64_t row) {
  // With a one-row window over a one-row buffer the page arithmetic allows position 1, a row
  // past the data; the view never scrolls beyond the last row.
  row = std::clamp<int64_t>(row, 0, LastRow());
  const int64_t moved = std::clamp<int64_t>(row - s_.firstRow, -kFarPixels, kFarPixels);
  s_.firstRow = row;  // first, so that a view told of the scroll sees where it went
  host_.SetScrollPos(ScrollPosOf(row));
  host_.ScrollContent(ClampToPixels(-moved * s_.rowHeight));
}

}  // namespace orvel
