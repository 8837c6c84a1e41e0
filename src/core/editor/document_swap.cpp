// Grid::SwapDocument: one grid showing several documents in turn.
#include <algorithm>
#include <cstring>
#include <utility>

#include "core/editor/grid.h"

namespace orvel {

namespace {

// The record's fields of the shown document, exchanged with a parked document's view. The
// first row is kept as its first cell, since the column count may change meanwhile.
void SwapView(GridState& s, DocumentView& v) {
  const int64_t firstCell = s.firstRow * s.columns;
  s.firstRow = v.firstCell / std::max(s.columns, 1);
  v.firstCell = firstCell;
  std::swap(s.selStart, v.selStart);
  std::swap(s.selEnd, v.selEnd);
  std::swap(s.caret, v.caret);
  std::swap(s.prevCaret, v.prevCaret);
  std::swap(s.selAnchor, v.selAnchor);
  std::swap(s.caretInAscii, v.caretInAscii);
  std::swap(s.modified, v.modified);
  char name[kPathSize];
  std::memcpy(name, s.fileName, kPathSize);
  std::memcpy(s.fileName, v.fileName, kPathSize);
  std::memcpy(v.fileName, name, kPathSize);
  s.fileName[kPathSize - 1] = v.fileName[kPathSize - 1] = 0;
}

}  // namespace

void Grid::SwapDocument(GridDocument& other) {
  if (dragging_) EndDrag(true);
  EndTypedEdit();
  history_.EndTyping();
  bytes_.SwapContent(other.bytes);
  history_.SwapContent(other.history);
  std::swap(changes_, other.changes);
  bookmarks_.swap(other.bookmarks);
  std::swap(baseAddress_, other.baseAddress);
  std::swap(insertMode_, other.insertMode);
  SwapView(s_, other.view);
  s_.digitIndex = 0;
  s_.extendSelection = 0;
  typed_.End();  // no pending digit, no cell the history knows of, no insert under way
  typed_.StopAppending();
  lengthChanged_ = false;
  UpdateAddressColumn();
  UpdateScrollRange();  // also brings positions the document no longer holds back to 0
  host_.InvalidateHeader();
  PlaceCaret();
  WriteCaretStatus();
  host_.SetEditModeText(insertMode_ ? "INS" : "OVR");
}

}  // namespace orvel
