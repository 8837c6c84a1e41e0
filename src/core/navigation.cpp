// Caret, selection and keyboard navigation: GoToCell, SelectRange, MoveCaret with its
// selection shaping and status text, and the key-down and key-up handlers.
#include <algorithm>
#include <cstdio>

#include "core/grid.h"
#include "core/int32.h"

namespace orvel {
namespace {

// Targets are computed in 64 bits (a caret near the end of a 2 GiB buffer plus a page must
// not wrap) and handed to MoveCaret, which clamps them to the buffer, in 32 bits.
int32_t ToCell(int64_t t) { return ClampToInt32(t); }

}  // namespace

void Grid::FollowShiftKey() { s_.extendSelection = host_.IsShiftDown() ? kShiftDown : 0; }

void Grid::GoToCell(int32_t cell) {
  if (cell < 0 || cell >= s_.dataLength) return;
  history_.EndTyping();

  // Bring the cell's row into view: as the first row when it lies above the view, as the
  // last whole row when it lies below. The row at firstRow + nPage is only partly visible.
  const int32_t nPage = host_.GetScrollBar().nPage;
  const int32_t row = cell / s_.columns;
  if (row < s_.firstRow || int64_t{row} >= int64_t{s_.firstRow} + nPage) {
    s_.firstRow = row < s_.firstRow ? row : std::max(row - nPage, 0);
    host_.SetScrollPos(s_.firstRow);
  }

  s_.prevCaret = s_.caret;
  s_.selAnchor = s_.selStart = s_.selEnd = s_.caret = cell;
  s_.digitIndex = 0;
  s_.editPending = 0;
  host_.Invalidate(nullptr, false);
  PlaceCaret();
}

void Grid::SelectRange(int32_t first, int32_t last) {
  first = std::max(first, 0);
  if (first >= s_.dataLength) return;  // no such cell (also every call on an empty buffer)
  GoToCell(first);
  s_.selEnd = std::min(std::max(last, first), s_.dataLength - 1);
  host_.Invalidate(nullptr, false);
}

void Grid::MoveCaret(int32_t target) {
  if (s_.dataLength <= 0) return;
  const int32_t t = std::clamp(target, 0, s_.dataLength - 1);
  // Shown first, so that a new digit or pane on the same cell is seen too.
  PlaceCaret();
  if (t == s_.caret) return;
  if (!typingAdvance_) history_.EndTyping();  // typing joins one step until the caret moves

  s_.prevCaret = s_.caret;
  s_.caret = t;
  s_.editPending = 0;
  PlaceCaret();
  ShapeSelection(t);
  ShowCaretStatus();
}

void Grid::ShowCaretStatus() {
  char text[64];
  std::snprintf(text, sizeof text, "Cell adress: %6X sel: %X-%X", static_cast<unsigned>(s_.caret),
                static_cast<unsigned>(s_.selStart), static_cast<unsigned>(s_.selEnd));
  host_.SetStatusText(text);
}

// Reshapes selStart..selEnd for a caret that moved to t, invalidating exactly the rows
// whose selection state changed.
void Grid::ShapeSelection(int32_t t) {
  const int32_t last = s_.dataLength - 1;
  const int32_t a = std::clamp(s_.selAnchor, 0, last);

  if (s_.extendSelection == 0) {  // collapse onto t
    const int32_t oldStart = s_.selStart, oldEnd = s_.selEnd;
    s_.selStart = s_.selEnd = s_.selAnchor = t;
    InvalidateCellRange(oldStart, oldEnd);
    InvalidateCellRange(t, t);
    return;
  }

  if (s_.rowSelect == 0) {  // cell-wise: min(A, t)..max(A, t)
    if (t == a) {
      InvalidateCellRange(s_.selStart, s_.selEnd);
      s_.selStart = s_.selEnd = a;
    } else if (t > a) {
      if (s_.selStart != a) {  // the selection lay before the anchor
        InvalidateCellRange(s_.selStart, s_.selEnd);
        s_.selStart = s_.selEnd = a;
      }
      const int32_t e = s_.selEnd;
      s_.selEnd = t;
      if (t > e) InvalidateCellRange(e, t);
      else InvalidateCellRange(t + 1, e);
    } else {
      if (s_.selEnd != a) {  // the selection lay after the anchor
        InvalidateCellRange(s_.selStart, s_.selEnd);
        s_.selStart = s_.selEnd = a;
      }
      const int32_t st = s_.selStart;
      s_.selStart = t;
      if (t < st) InvalidateCellRange(t, st);
      else InvalidateCellRange(st, t - 1);
    }
    return;
  }

  // Row-wise: whole rows from min(A, t) to the end of max(A, t)'s row. E(x) is the last
  // cell of the row that starts at x, or the buffer's last cell on a short last row.
  const auto rowEnd = [&](int32_t x) {
    return static_cast<int32_t>(std::min<int64_t>(int64_t{x} + s_.columns - 1, last));
  };
  if (t == a) {
    InvalidateCellRange(s_.selStart, s_.selEnd);
    s_.selStart = a;
    s_.selEnd = rowEnd(a);
  } else if (t > a) {
    if (s_.selStart != a) {
      InvalidateCellRange(s_.selStart, s_.selEnd);
      s_.selStart = a;
      s_.selEnd = rowEnd(a);
    }
    const int32_t e = s_.selEnd;
    s_.selEnd = rowEnd(t);
    if (t > e) InvalidateCellRange(e + 1, s_.selEnd);
    else InvalidateCellRange(s_.selEnd + 1, e);
  } else {
    if (s_.selEnd != rowEnd(a)) {
      InvalidateCellRange(s_.selStart, s_.selEnd);
      s_.selStart = a;
      s_.selEnd = rowEnd(a);
    }
    const int32_t st = s_.selStart;
    s_.selStart = t;
    if (t < st) InvalidateCellRange(t, st - 1);
    else InvalidateCellRange(st, t - 1);
  }
}

void Grid::OnKeyDown(int virtualKey) {
  const int32_t nPage = host_.GetScrollBar().nPage;
  const int64_t lastVisible = int64_t{s_.firstRow} + nPage;  // L
  FollowShiftKey();
  const bool ctrl = host_.IsCtrlDown();
  const int32_t c = s_.caret;
  const int32_t cols = s_.columns;
  // Row of a target before MoveCaret clamps it; truncates toward zero, so -1 is row 0.
  const auto rowOf = [cols](int64_t t) { return t / cols; };
  const int64_t page = (int64_t{nPage} + 1) * cols;
  const int32_t lastCell = s_.dataLength - 1;

  switch (virtualKey) {
    case kKeyLeft: {
      if (ctrl) {
        if (--s_.digitIndex >= 0) {
          PlaceCaret();
          return;
        }
        s_.digitIndex = s_.Digits() - 1;
      } else {
        s_.digitIndex = 0;
      }
      const int64_t t = int64_t{c} - 1;
      if (rowOf(t) < s_.firstRow) OnVScroll(kLineUp);
      MoveCaret(ToCell(t));
      return;
    }
    case kKeyRight: {
      if (ctrl && ++s_.digitIndex < s_.Digits()) {
        PlaceCaret();
        return;
      }
      s_.digitIndex = 0;
      const int64_t t = int64_t{c} + 1;
      if (rowOf(t) > lastVisible) OnVScroll(kLineDown);
      MoveCaret(ToCell(t));
      return;
    }
    case kKeyUp: {
      if (ctrl) {
        GoToPriorBookmark(c);
        return;
      }
      s_.digitIndex = 0;
      const int64_t t = int64_t{c} - cols;
      MoveCaret(ToCell(t));
      if (rowOf(t) < s_.firstRow) OnVScroll(kLineUp);
      return;
    }
    case kKeyDown: {
      if (ctrl) {
        GoToNextBookmark(c);
        return;
      }
      s_.digitIndex = 0;
      const int64_t t = int64_t{c} + cols;
      MoveCaret(ToCell(t));
      if (rowOf(t) > lastVisible) OnVScroll(kLineDown);
      return;
    }
    case kKeyHome:
      s_.digitIndex = 0;
      MoveCaret(c / cols * cols);
      return;
    case kKeyEnd:
      s_.digitIndex = 0;
      MoveCaret(ToCell(std::min<int64_t>(int64_t{c} / cols * cols + cols - 1, lastCell)));
      return;
    case kKeyPrior:
      GoToCell(c);
      s_.digitIndex = 0;
      if (ctrl) {
        MoveCaret(0);
        OnVScroll(kTop);
      } else {
        const int64_t t = std::max<int64_t>(int64_t{c} - page, 0);
        MoveCaret(ToCell(t));
        if (rowOf(t) <= s_.firstRow) OnVScroll(kPageUp);
      }
      return;
    case kKeyNext:
      GoToCell(c);
      if (ctrl) {
        if (rowOf(lastCell) > lastVisible) OnVScroll(kBottom);
        s_.digitIndex = 0;
        MoveCaret(lastCell);
      } else {
        const int64_t t = std::min<int64_t>(int64_t{c} + page, lastCell);
        if (rowOf(t) > lastVisible) OnVScroll(kPageDown);
        s_.digitIndex = 0;
        MoveCaret(ToCell(t));
      }
      return;
    case kKeyDelete:
      if (ctrl) ClearRowBookmarks(c);
      return;
    default:
      return;
  }
}

void Grid::OnKeyUp(int) { FollowShiftKey(); }

}  // namespace orvel
