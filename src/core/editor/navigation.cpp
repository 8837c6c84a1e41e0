// Caret, selection and keyboard navigation: GoToCell, SelectRange, MoveCaret with its
// selection shaping and status text, and the key-down and key-up handlers.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "core/editor/grid.h"

namespace orvel {
namespace {

// Targets are computed in 64 bits and handed to MoveCaret, which clamps them to the buffer.
// A caret near the top of the 64-bit range plus a page must not wrap: sums saturate.
int64_t AddCells(int64_t a, int64_t b) {
  int64_t sum;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? INT64_MAX : INT64_MIN;
  return sum;
}

// ---- Selection shapes (MoveCaret) ---------------------------------------------------------

// Invalidates the current selection and makes start..end the new one.
void RestartSelection(Grid& g, int64_t start, int64_t end) {
  GridState& s = g.state();
  g.InvalidateCellRange(s.selStart, s.selEnd);
  s.selStart = start;
  s.selEnd = end;
}

// No extension: the selection collapses onto t, which becomes the anchor.
void CollapseSelection(Grid& g, int64_t t) {
  GridState& s = g.state();
  const int64_t oldStart = s.selStart, oldEnd = s.selEnd;
  s.selStart = s.selEnd = s.selAnchor = t;
  g.InvalidateCellRange(oldStart, oldEnd);
  g.InvalidateCellRange(t, t);
}

// Cell-wise extension from anchor a: the selection becomes min(a, t)..max(a, t). A selection
// that lay on the other side of the anchor first shrinks back to the anchor alone.
void ExtendByCells(Grid& g, int64_t a, int64_t t) {
  GridState& s = g.state();
  if (t == a) {
    RestartSelection(g, a, a);
  } else if (t > a) {
    if (s.selStart != a) RestartSelection(g, a, a);
    const int64_t e = s.selEnd;
    s.selEnd = t;
    if (t > e) g.InvalidateCellRange(e, t);  // growing
    else g.InvalidateCellRange(t + 1, e);    // shrinking
  } else {
    if (s.selEnd != a) RestartSelection(g, a, a);
    const int64_t st = s.selStart;
    s.selStart = t;
    if (t < st) g.InvalidateCellRange(t, st);
    else g.InvalidateCellRange(st, t - 1);
  }
}

// Row-wise extension from anchor a (both a and t are first cells of rows while the pointer
// drags in the address column): whole rows from min(a, t) to the end of max(a, t)'s row.
void ExtendByRows(Grid& g, int64_t a, int64_t t) {
  GridState& s = g.state();
  // The last cell of the row that starts at x, or the buffer's last cell on a short last row.
  const auto rowEnd = [&s, &g](int64_t x) { return std::min<int64_t>(x + s.columns - 1, g.Length() - 1); };
  if (t == a) {
    RestartSelection(g, a, rowEnd(a));
  } else if (t > a) {
    if (s.selStart != a) RestartSelection(g, a, rowEnd(a));
    const int64_t e = s.selEnd;
    s.selEnd = rowEnd(t);
    if (t > e) g.InvalidateCellRange(e + 1, s.selEnd);
    else g.InvalidateCellRange(s.selEnd + 1, e);
  } else {
    if (s.selEnd != rowEnd(a)) RestartSelection(g, a, rowEnd(a));
    const int64_t st = s.selStart;
    s.selStart = t;
    if (t < st) g.InvalidateCellRange(t, st - 1);
    else g.InvalidateCellRange(st, t - 1);
  }
}

// ---- Keys -------------------------------------------------------------------------------

// What every key handler knows, taken when the key arrives.
struct KeyDown {
  Grid& grid;
  GridState& s;
  int64_t caret;
  int64_t lastVisible;  // firstRow + nPage: the last, partly visible row
  int64_t page;         // a page of cells, (nPage + 1) rows
  bool ctrl;
  // Row of a target before MoveCaret clamps it; truncates toward zero, so -1 is row 0.
  int64_t RowOf(int64_t t) const { return t / s.columns; }
  int64_t LastCell() const { return grid.Length() - 1; }
};

// Left: the previous cell, scrolling a line when it lies above the view. With Ctrl, first
// the previous digit of the cell; before the first digit, the last digit of the previous cell.
void KeyLeft(const KeyDown& k) {
  if (k.ctrl) {
    if (--k.s.digitIndex >= 0) {
      k.grid.PlaceCaret();
      return;
    }
    k.s.digitIndex = k.s.Digits() - 1;
  } else {
    k.s.digitIndex = 0;
  }
  const int64_t t = k.caret - 1;
  if (k.RowOf(t) < k.s.firstRow) k.grid.OnVScroll(kLineUp);
  k.grid.MoveCaret(t);
}

// Right: the next cell, scrolling a line past the last visible row. With Ctrl, first the
// next digit of the cell.
void KeyRight(const KeyDown& k) {
  if (k.ctrl && ++k.s.digitIndex < k.s.Digits()) {
    k.grid.PlaceCaret();
    return;
  }
  k.s.digitIndex = 0;
  const int64_t t = AddCells(k.caret, 1);
  if (k.RowOf(t) > k.lastVisible) k.grid.OnVScroll(kLineDown);
  k.grid.MoveCaret(t);
}

// Up: a row up, then a line of scrolling when it left the view; Ctrl+Up: the prior bookmark.
void KeyUp(const KeyDown& k) {
  if (k.ctrl) {
    k.grid.GoToPriorBookmark(k.caret);
    return;
  }
  k.s.digitIndex = 0;
  const int64_t t = k.caret - k.s.columns;
  k.grid.MoveCaret(t);
  if (k.RowOf(t) < k.s.firstRow) k.grid.OnVScroll(kLineUp);
}

// Down: a row down, then a line of scrolling past the last visible row; Ctrl+Down: the next
// bookmark.
void KeyDownArrow(const KeyDown& k) {
  if (k.ctrl) {
    k.grid.GoToNextBookmark(k.caret);
    return;
  }
  k.s.digitIndex = 0;
  const int64_t t = AddCells(k.caret, k.s.columns);
  k.grid.MoveCaret(t);
  if (k.RowOf(t) > k.lastVisible) k.grid.OnVScroll(kLineDown);
}

// Home and End: the first or last cell of the caret's row, without scrolling.
void KeyHome(const KeyDown& k) {
  k.s.digitIndex = 0;
  k.grid.MoveCaret(k.caret / k.s.columns * k.s.columns);
}

void KeyEnd(const KeyDown& k) {
  k.s.digitIndex = 0;
  const int64_t rowFirst = k.caret / k.s.columns * k.s.columns;
  k.grid.MoveCaret(std::min<int64_t>(AddCells(rowFirst, k.s.columns - 1), k.LastCell()));
}

// Page Up: from the caret (brought into view, selection collapsed) a page up; Ctrl: to cell 0.
void KeyPageUp(const KeyDown& k) {
  k.grid.GoToCell(k.caret);
  k.s.digitIndex = 0;
  if (k.ctrl) {
    k.grid.MoveCaret(0);
    k.grid.OnVScroll(kTop);
    return;
  }
  const int64_t t = std::max<int64_t>(k.caret - k.page, 0);
  k.grid.MoveCaret(t);
  if (k.RowOf(t) <= k.s.firstRow) k.grid.OnVScroll(kPageUp);  // firstRow as the move left it
}

// Page Down: from the caret a page down; Ctrl: to the last cell. The view scrolls first.
void KeyPageDown(const KeyDown& k) {
  k.grid.GoToCell(k.caret);
  if (k.ctrl) {
    if (k.RowOf(k.LastCell()) > k.lastVisible) k.grid.OnVScroll(kBottom);
    k.s.digitIndex = 0;
    k.grid.MoveCaret(k.LastCell());
    return;
  }
  const int64_t t = std::min<int64_t>(AddCells(k.caret, k.page), k.LastCell());
  if (k.RowOf(t) > k.lastVisible) k.grid.OnVScroll(kPageDown);
  k.s.digitIndex = 0;
  k.grid.MoveCaret(t);
}

// Ctrl+Delete: clears the bookmarks of the caret's row; Delete alone removes the selected
// cells (the caret's cell when one is selected), in either mode.
void KeyDelete(const KeyDown& k) {
  if (k.ctrl) {
    k.grid.ClearRowBookmarks(k.caret);
    return;
  }
  k.grid.DeleteSelection();
}

// Insert (alone): switches between overwrite and insert mode.
void KeyInsert(const KeyDown& k) {
  if (!k.ctrl && k.s.extendSelection == 0) k.grid.SetInsertMode(!k.grid.InsertMode());
}

// Backspace: in insert mode removes the cell before the caret, or a selection of more than
// one cell; in overwrite mode it does nothing.
void KeyBack(const KeyDown& k) {
  if (k.grid.InsertMode()) k.grid.DeleteBackward();
}

struct KeyBinding {
  int key;
  void (*handler)(const KeyDown&);
};
// Every other key does nothing beyond following Shift.
constexpr KeyBinding kKeyBindings[] = {
    {kKeyLeft, KeyLeft},     {kKeyRight, KeyRight},   {kKeyUp, KeyUp},
    {kKeyDown, KeyDownArrow}, {kKeyHome, KeyHome},     {kKeyEnd, KeyEnd},
    {kKeyPrior, KeyPageUp},  {kKeyNext, KeyPageDown}, {kKeyDelete, KeyDelete},
    {kKeyInsert, KeyInsert}, {kKeyBack, KeyBack},
};

}  // namespace

void Grid::FollowShiftKey() { s_.extendSelection = host_.IsShiftDown() ? kShiftDown : 0; }

void Grid::GoToCell(int64_t cell) {
  if (cell < 0 || cell >= Length()) return;
  history_.EndTyping();

  // Bring the cell's row into view: as the first row when it lies above the view, as the
  // last whole row when it lies below. The row at firstRow + nPage is only partly visible.
  const int32_t nPage = host_.GetScrollBar().nPage;
  const int64_t row = cell / s_.columns;
  if (row < s_.firstRow || row >= s_.firstRow + nPage) {
    s_.firstRow = row < s_.firstRow ? row : std::max<int64_t>(row - nPage, 0);
    host_.SetScrollPos(ScrollPosOf(s_.firstRow));
  }

  s_.prevCaret = s_.caret;
  s_.selAnchor = s_.selStart = s_.selEnd = s_.caret = cell;
  s_.digitIndex = 0;
  typed_.Stop();
  typed_.StopAppending();
  host_.Invalidate(nullptr, false);
  PlaceCaret();
}

void Grid::SelectRange(int64_t first, int64_t last) {
  first = std::max<int64_t>(first, 0);
  if (first >= Length()) return;  // no such cell (also every call on an empty buffer)
  GoToCell(first);
  s_.selEnd = std::min<int64_t>(std::max(last, first), LastCell());
  host_.Invalidate(nullptr, false);
  WriteCaretStatus();
}

void Grid::ShowSelection(int64_t selStart, int64_t selEnd, int64_t caret) {
  if (Length() <= 0) return;
  history_.EndTyping();
  const int64_t last = LastCell();
  s_.selStart = std::clamp<int64_t>(selStart, 0, last);
  s_.selEnd = std::clamp<int64_t>(selEnd, s_.selStart, last);
  s_.caret = std::clamp<int64_t>(caret, s_.selStart, s_.selEnd);
  s_.selAnchor = s_.caret == s_.selStart ? s_.selEnd : s_.selStart;
  s_.digitIndex = 0;
  typed_.Stop();
  host_.Invalidate(nullptr, false);
  PlaceCaret();
}

void Grid::MoveCaret(int64_t target) {
  if (Length() <= 0) return;
  const int64_t t = std::clamp<int64_t>(target, 0, LastCell());
  // Shown first, so that a new digit or pane on the same cell is seen too.
  PlaceCaret();
  if (t == s_.caret) return;
  if (!typed_.Advancing()) history_.EndTyping();  // typing joins one step until the caret moves

  s_.prevCaret = s_.caret;
  s_.caret = t;
  typed_.Stop();
  typed_.StopAppending();
  PlaceCaret();
  ShapeSelection(t);
  WriteCaretStatus();
}

void Grid::WriteCaretStatus(const char* note) {
  // Addresses as shown: base + offset.
  const auto shown = [this](int64_t cell) { return static_cast<unsigned long long>(baseAddress_ + cell); };
  char text[160];
  std::snprintf(text, sizeof text, "Cell adress: %6llX sel: %llX-%llX%s", shown(s_.caret),
                shown(s_.selStart), shown(s_.selEnd), note ? note : "");
  host_.SetStatusText(text);
}

// Reshapes selStart..selEnd for a caret that moved to t, invalidating exactly the rows
// whose selection state changed.
void Grid::ShapeSelection(int64_t t) {
  const int64_t a = std::clamp<int64_t>(s_.selAnchor, 0, LastCell());
  if (s_.extendSelection == 0) {
    CollapseSelection(*this, t);
  } else if (s_.rowSelect == 0) {
    ExtendByCells(*this, a, t);
  } else {
    ExtendByRows(*this, a, t);
  }
}

void Grid::OnKeyDown(int virtualKey) {
  const int32_t nPage = host_.GetScrollBar().nPage;
  const int64_t lastVisible = s_.firstRow + nPage;
  FollowShiftKey();
  const bool ctrl = host_.IsCtrlDown();
  const KeyDown k{*this, s_, s_.caret, lastVisible, (int64_t{nPage} + 1) * s_.columns, ctrl};
  for (const KeyBinding& binding : kKeyBindings) {
    if (binding.key == virtualKey) {
      binding.handler(k);
      return;
    }
  }
}

void Grid::OnKeyUp(int) { FollowShiftKey(); }

}  // namespace orvel
