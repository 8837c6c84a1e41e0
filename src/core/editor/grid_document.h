// GridDocument: the part of a grid that belongs to one document rather than to the view, so
// that one grid can show several documents in turn (tabs). The view settings (mode, columns,
// font metrics, colours, ASCII view) stay with the grid.
#pragma once

#include <cstdint>
#include <cstring>
#include <set>

#include "core/editor/grid_state.h"
#include "core/store/piece_store.h"
#include "core/store/change_log.h"
#include "core/store/piece_history.h"

namespace orvel {

// Where the document was looked at: caret, selection and scroll position, and the record's
// other fields that describe the document (modified, file name).
struct DocumentView {
  DocumentView() { std::memcpy(fileName, kUnnamedFile, sizeof kUnnamedFile); }
  int64_t firstCell = 0;  // the first shown row's first cell: rows follow the column count
  int64_t selStart = 0;
  int64_t selEnd = 0;
  int64_t caret = 0;
  int64_t prevCaret = 0;
  int64_t selAnchor = 0;
  int32_t caretInAscii = 0;
  int32_t modified = 0;
  char fileName[kPathSize] = {};
};

// A document while another one is shown: its bytes, its history (working on those bytes),
// bookmarks, base address, insert mode and view. A new one is empty and unnamed.
// Grid::SwapDocument exchanges it with the document the grid shows.
struct GridDocument {
  GridDocument() = default;
  GridDocument(const GridDocument&) = delete;
  GridDocument& operator=(const GridDocument&) = delete;

  ByteStore bytes;
  PieceHistory history{bytes};
  ChangeLog changes;
  std::set<int64_t> bookmarks;
  int64_t baseAddress = 0;
  bool insertMode = false;
  DocumentView view;
};

}  // namespace orvel
