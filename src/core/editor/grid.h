// Grid: the controller of the hex grid. It owns the GridState and the bookmarks and carries
// out every grid operation: geometry, caret and selection, keys, mouse and scrolling, typed
// editing, bulk byte operations and bookmarks. It reaches its window only through GridHost.
//
// The operations are split over several files by subject:
//   geometry.cpp    metrics, cell rectangles, CellFromPoint, scroll range, view mode, caret
//   navigation.cpp  GoToCell, MoveCaret, SelectRange, key-down and key-up
//   mouse.cpp       CaretFromPoint, press/move/release/double-click, auto-scroll, WM_VSCROLL
//   editing.cpp     typed editing (WM_CHAR)
//   buffer_ops.cpp  FillBuffer, ApplyToSelection/Buffer, paste writes, ResizeBuffer, ReplaceBuffer,
//                   ReplaceWithSource, ReplaceWithLayout
//   undo.cpp        undo and redo, ReplaceBytes, the save point
//   insert_delete.cpp  insert mode, inserts and deletes, and the positions that follow them
//   bookmarks.cpp   the bookmark operations
//   grid_settings_ops.cpp  the changes the Win32 layer makes to the record (settings, flags,
//                   file name, a new grid's buffer), each keeping the record's invariants
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "core/editor/byte_ops.h"
#include "core/store/piece_store.h"
#include "core/store/change_log.h"
#include "core/editor/dpi.h"
#include "core/editor/grid_document.h"
#include "core/editor/grid_host.h"
#include "core/editor/grid_image.h"
#include "core/editor/grid_state.h"
#include "core/store/piece_history.h"
#include "core/editor/position_shift.h"
#include "core/editor/typed_cell.h"

namespace orvel {

// The eight colours of the record, by their role.
enum class GridColour : int {
  kTextNormal,
  kTextSelected,
  kBackNormal,
  kBackSelected,
  kAsciiTextNormal,
  kAsciiTextSelected,
  kAsciiBackNormal,
  kAsciiBackSelected,
};
constexpr int kGridColourCount = 8;

// The modes whose cells per row the Settings dialog edits: Hex, Dec and Bin.
constexpr int kEditableColumnModes = 3;

struct ColumnRow {
  int32_t column = 0;
  int64_t row = 0;
};

// Hexadecimal digits the address column needs for the highest address it shows: six up to
// 0xFFFFFF (and for an empty buffer's -1), one more for each further digit.
constexpr int32_t kMinAddressDigits = 6;
int32_t AddressDigits(int64_t highestAddress);

// The most cells a row of the given view mode may hold with a font charWidth pixels wide and
// an address column of addressDigits, so that the row's right edge (address column, gap,
// cells and ASCII pane) stays within the signed 16-bit x of mouse messages. Never above
// kMaxColumns. dpi is the window's resolution, which the margins scale with.
int32_t MaxColumnsForRow(int32_t charWidth, int mode, int32_t addressDigits,
                         int32_t dpi = kBaseDpi);

// The metrics fields of s (charWidth, addressWidth, lineWidth, paneGap, cell widths,
// rowHeight, text offsets and the atlas layout) for a font of the given measures at dpi, with
// an address column of addressDigits. Values below 1 are raised to 1.
void ComputeFontMetrics(GridState& s, int32_t maxCharWidth, int32_t textHeight,
                        int32_t addressDigits, int32_t dpi);

// The platform's scroll bar holds 32-bit positions. Its range counts rows while the rows fit
// (up to kScrollBarLimit); past that the bar keeps the range kScrollBarLimit and its positions
// stand for first rows in proportion. The limit leaves room above it: the platform works out
// the range plus one in a 32-bit int (Wine's thumb size and track position do), which a
// maximum of INT32_MAX would overflow. These map the first rows 0..maxFirst onto the positions
// 0..maxPos (0 <= maxPos <= maxFirst): position 0 is row 0 and maxPos is maxFirst, rows grow
// with positions, and the position of a position's row is that position again, so a dragged
// thumb stays where it was left.
constexpr int64_t kScrollBarLimit = INT32_MAX / 2;
int32_t ScrollPosOfRow(int64_t row, int64_t maxFirst, int32_t maxPos);
int64_t RowOfScrollPos(int64_t pos, int64_t maxFirst, int32_t maxPos);

class Grid {
 public:
  explicit Grid(GridHost& host) : host_(host) {}
  Grid(const Grid&) = delete;
  Grid& operator=(const Grid&) = delete;

  GridState& state() { return s_; }
  const GridState& state() const { return s_; }

  // The document's bytes, read-only: every write goes through an operation of the grid.
  const ByteStore& bytes() const { return bytes_; }
  // Where the store's add-store bytes spill past its bound (the platform's temporary file).
  void SetSpillFileFactory(SpillFileFactory spill) { bytes_.SetSpillFileFactory(std::move(spill)); }
  // Tests set up and poke bytes directly, outside the history.
  ByteStore& BytesForTesting() { return bytes_; }
  int64_t Length() const { return bytes_.Length(); }
  // The lowest position of the store that may have changed since it had generation `since`
  // (INT64_MAX: nothing changed; 0: anything may have). See ChangeLog.
  int64_t LowestChangeSince(uint64_t since) const {
    return changes_.LowestSince(since, bytes_.Generation());
  }
  // The range [from, to) that may have changed since generation `since` (to INT64_MAX: up to
  // the end, as after a change of length). See ChangeLog.
  ChangeLog::Range ChangedRangeSince(uint64_t since) const {
    return changes_.RangeSince(since, bytes_.Generation());
  }
  // A read-only grid (the other file of a comparison): typing, paste, cut, the byte
  // operations, undo and redo change nothing. Loads and resets still replace the content.
  void SetReadOnly(bool on) { readOnly_ = on; }
  bool ReadOnly() const { return readOnly_; }
  // Row of the last cell; 0 for an empty buffer (also with one column, where the truncating
  // division of -1 would give -1).
  int64_t LastRow() const { return Length() > 0 ? (Length() - 1) / s_.columns : 0; }

  // The address of byte 0: 0 for raw files, the 64 KiB boundary below the lowest record of a
  // HEX or S-record file. Shown addresses (address column, status bar) are base + offset. Not
  // part of the stored image.
  int64_t BaseAddress() const { return baseAddress_; }
  // Sets the base and fits the address column to the highest address now shown.
  void SetBaseAddress(int64_t base);

  // ---- Cell geometry --------------------------------------------------------------
  // The resolution of the window, in dots per inch (kBaseDpi until told; a value outside
  // kMinDpi..kMaxDpi counts as kBaseDpi). The fixed pixel sizes of the geometry (grid lines,
  // margins, the gap before the ASCII pane) are meant for 96 DPI and scale with it; the font
  // the window measures is already made for it. Takes effect at the next SetFontMetrics.
  void SetDpi(int32_t dpi) { dpi_ = SaneDpi(dpi); }
  int32_t Dpi() const { return dpi_; }
  // A size meant for 96 DPI in pixels at the window's resolution.
  int32_t Px(int32_t at96) const { return ScaleToDpi(at96, dpi_); }
  // Metrics phase of the atlas rebuild: charWidth, addressWidth, cell widths, rowHeight,
  // text offsets, and the atlas layout fields (atlasNumericTop, atlasAsciiTop, atlasCellX).
  // Values below 1 are raised to 1 so that no division by zero can follow. A column count
  // too large for the new width (MaxColumnsForRow) falls back to its mode's default. The
  // measures are those of the font as made for the window's resolution (SetDpi).
  void SetFontMetrics(int32_t maxCharWidth, int32_t textHeight);
  // Address digits for the highest address shown: base + the last cell (AddressDigits).
  int32_t ShownAddressDigits() const;
  // Gives the address column the width its digits need after the buffer's length changed:
  // when the width changes, column counts that no longer fit fall back (as in
  // SetFontMetrics), the host redraws its address faces, and window and header repaint.
  void UpdateAddressColumn();
  ColumnRow CellToColumnRow(int64_t cell) const;
  int64_t CellFromPoint(int32_t x, int32_t y) const;  // -1 for an empty buffer
  Rect NumericCellRect(int64_t cell) const;
  Rect AsciiCellRect(int64_t cell) const;
  int32_t AsciiPaneLeft() const;  // x of the ASCII pane's first column
  void SetViewMode(int mode);
  void UpdateScrollRange();
  // The rows a page shows below the first one (the scroll bar's page); -1 for a window lower
  // than one row.
  int32_t PageRows() const;
  // The largest first row the view can have: the last row of data as the last whole row in
  // view.
  int64_t MaxFirstRow() const;
  // Whether the rows are too many for the scroll bar to count them (see kScrollBarLimit), and
  // the bar's position for a first row.
  bool ScrollBarScaled() const { return LastRow() - 1 > kScrollBarLimit; }
  int32_t ScrollPosOf(int64_t firstRow) const;
  void InvalidateCellRange(int64_t first, int64_t last);
  void PlaceCaret();

  // ---- Caret, selection and keyboard ------------------------------------------------
  bool IsCellSelected(int64_t cell) const { return s_.selStart <= cell && cell <= s_.selEnd; }
  bool IsCellSelectedAt(int32_t column, int64_t row) const {
    return IsCellSelected(column + s_.columns * row);
  }
  void GoToCell(int64_t cell);
  void SelectRange(int64_t first, int64_t last);
  void MoveCaret(int64_t target);
  // Shows the caret and selection of another view (the other grid of a comparison), each
  // clamped to this buffer: the caret within the selection, the anchor at the selection's
  // other end. Neither scrolls nor writes the status; an edit under way ends.
  void ShowSelection(int64_t selStart, int64_t selEnd, int64_t caret);
  // Writes "Cell adress: %6X sel: %X-%X" for the caret and selection to the status bar: after
  // every caret move, Select all, and every reset of the caret (a load, a buffer that no longer
  // holds the caret). A note (a search that wrapped) follows the text.
  void WriteCaretStatus(const char* note = nullptr);
  void OnKeyDown(int virtualKey);
  void OnKeyUp(int virtualKey);
  // Command 32802 (Esc): back to the previous caret; in insert mode, while a cell typed in is
  // under edit, that cell goes out again instead.
  void GoToPreviousPosition();
  void SelectAll() { SelectRange(0, LastCell()); }  // command 32804

  // ---- Mouse and scrolling -------------------------------------------------------------
  // Returns the cell under (x, y) and sets caretInAscii and digitIndex; may replace x.
  // -1 for an empty buffer. With the ASCII pane disabled every point maps to the numeric pane.
  int64_t CaretFromPoint(int32_t& x, int32_t y);
  bool UpdateScrollZone(int32_t y);
  void OnLButtonDown(int32_t x, int32_t y);
  void OnMouseMove(int32_t x, int32_t y, bool leftButtonDown);
  void OnLButtonUp();
  void OnLButtonDblClk(int32_t x, int32_t y);
  void OnCaptureChanged();  // another window took the capture: end the drag
  void AutoScrollTick();
  void OnVScroll(int requestCode);
  // Scrolls so that row (clamped to the rows there are) is the first shown: a view that
  // follows another one (the two grids of a comparison).
  void ScrollToRow(int64_t row);

  // ---- Typed editing -----------------------------------------------------------------
  void OnChar(uint8_t ch);
  // One character typed into the text pane in its encoding, as its n bytes: written over the
  // bytes from the caret (in insert mode put in before it) as one undoable change, the caret
  // then on the cell after them (the last cell at the end). False, nothing changed, when it
  // is not taken: a read-only grid, no cell, or in overwrite mode a character that does not
  // fit before the end.
  bool TypeTextBytes(const uint8_t* bytes, size_t n);

  // ---- Buffer operations ---------------------------------------------------------------
  void FillBuffer(uint8_t value);  // no repaint
  void ClearBuffer();              // every byte 0xFF, repaint
  void ApplyToSelection(uint8_t value, BufferOp op);
  void ApplyToBuffer(uint8_t value, BufferOp op);
  // Bytes from selStart to the end of the buffer: how much a paste may write (in insert mode,
  // as much as the buffer may grow by).
  size_t PasteRoom() const;
  // Copies at most PasteRoom() of the n bytes over the buffer from selStart as one undoable
  // change; the number copied (0 when the user declined a change too large to undo). No
  // repaint: the paste does that once. In insert mode the bytes go in instead (InsertAtCaret).
  size_t WriteAtSelection(const uint8_t* bytes, size_t n);
  // Gives the buffer a new length, keeping the common prefix; a grown tail is kFreshByte.
  // False (nothing changed) when the length is too large or memory runs short.
  bool ResizeBuffer(uint64_t newLength);
  // Takes over a block that the caller has completely filled (file loads) as the whole
  // content. Clears the bookmarks and updates the scroll range like ResizeBuffer.
  void ReplaceBuffer(std::unique_ptr<uint8_t[]> block, size_t length);
  // Takes the bytes of a source (an open file) as the whole content, read when the store
  // needs them; like ReplaceBuffer otherwise. False, with the old content and bookmarks kept,
  // when the store cannot take it (memory, a failed read).
  bool ReplaceWithSource(std::unique_ptr<ByteSource> source);
  // Takes a content laid out over a filled block and runs (a firmware image, see
  // ByteStore::ResetToLayout) as the whole content; like ReplaceWithSource otherwise: false,
  // with the old content and bookmarks kept, when the store cannot take it.
  bool ReplaceWithLayout(std::unique_ptr<uint8_t[]> block, size_t n, const PieceList& layout);
  // The same bytes, from now on read from source (the file just saved) or held in memory (the
  // file is about to hold something else): the history, the bookmarks and the view stay. False,
  // with nothing changed, when the source's length differs or memory runs short.
  bool RebaseOnSource(std::unique_ptr<ByteSource> source);
  bool KeepContentInMemory();
  // Before the file the store reads is rewritten (a save onto it): the history's steps that
  // still refer to its old bytes get copies of them, read through read. False, with the steps
  // as they were, when more than bound bytes would be copied or memory runs short.
  bool CopyHistoryOffSource(const PieceHistory::SourceReader& read, int64_t bound);
  // A new history for the same content (a save that could not keep the old one).
  void DropHistory();
  // Resets caret, selection, digit, first row and modified after a load; the status text
  // follows.
  void ResetAfterLoad();

  // ---- Guarded changes from outside the core (grid_settings_ops.cpp) ------------------
  // Everything outside the core changes the record only through these; each keeps the
  // invariants of GridState.
  //
  // The buffer of a new grid: block holds kFreshBufferLength bytes, which all become
  // kFreshByte (nullptr: an empty buffer); caret, selection, anchor, first row, digit and a pending edit go back to 0,
  // and the buffer is unmodified (ResetForNewStart). No repaint and no scroll range: the metrics may not exist yet.
  void InstallFreshBuffer(std::unique_ptr<uint8_t[]> block);
  // The stored settings image: decoded over the record and repaired (DecodeGridImage).
  void LoadStoredImage(const GridImage& image);
  // Cells per row of Hex, Dec and Bin; Char keeps its count. False, with nothing changed, when
  // a count is outside 1..kMaxColumns. columns follows the current mode at once; the caller
  // rebuilds the metrics and the scroll range (the font may change with the counts).
  bool SetColumnCounts(const int32_t (&counts)[kEditableColumnModes]);
  Colour GetColour(GridColour which) const;
  // Stored at once; shows once the glyph atlas is rebuilt.
  void SetColour(GridColour which, Colour value);
  // The current file's path, or kUnnamedFile; a longer name is cut to kPathSize - 1 characters.
  void SetFileName(const char* name);
  void SetAsciiView(bool on) { s_.asciiView = on ? 1 : 0; }  // the caller repaints
  // Ends a typed edit of the caret cell where it stands, keeping the digits typed so far (as
  // Enter does, but without moving on), so that a cancel can no longer put the old byte back.
  void EndTypedEdit();

  // ---- Documents (document_swap.cpp) -------------------------------------------------------
  // Shows other's document and parks the shown one in other: bytes, history, bookmarks, base
  // address, insert mode, caret, selection, scroll position, modified and file name change
  // places, the view settings stay. A typed edit and the typing step end first, so each
  // document's undo stands on whole steps. The grid then fits the address column and the
  // scroll range to the shown document, places the caret, writes the status and the editing
  // mode and repaints.
  void SwapDocument(GridDocument& other);

  // ---- Undo and redo -----------------------------------------------------------------
  // Every change to the bytes is one step of the history. Undo and redo restore the bytes,
  // select the changed range with the caret on its first cell, scrolled into view, update
  // the status text and repaint. False when there was nothing to undo or redo.
  bool CanUndo() const { return history_.CanUndo(); }
  bool CanRedo() const { return history_.CanRedo(); }
  bool Undo();
  bool Redo();
  // The one way for other features to write bytes: overwrites n bytes at offset as one
  // undoable change, sets modified and repaints the range. False (nothing written) when the
  // range lies outside the buffer or the user declined a change too large to undo.
  bool ReplaceBytes(int64_t offset, const uint8_t* bytes, size_t n);
  // Many writes as one undoable change (Replace all): the length bytes at bytes written at
  // each offset, in order, in place. Where mask is given, only the bits set in mask[i] take
  // bytes[i] (0 keeps the byte that is there). Sets modified and repaints the range from the
  // lowest offset to the end of the highest write. False (nothing written) when a write would
  // not lie inside the buffer or the user declined a change too large to undo.
  bool ReplaceAt(const std::vector<int64_t>& offsets, const uint8_t* bytes, const uint8_t* mask,
                 size_t length);
  // A successful save: the current state is the saved one, modified is cleared.
  void MarkSaved();
  const PieceHistory& history() const { return history_; }
  PieceHistory& history() { return history_; }

  // ---- Insert mode, inserts and deletes (insert_delete.cpp) -----------------------------
  // Every change of the length carries the caret, the selection, its anchor, the previous
  // caret, the cell under edit and the bookmarks with the bytes (position_shift.h), fits the
  // address column and the scroll range, repaints, and tells the length observer.
  //
  // Overwrite mode (every start) or insert mode, where typing and paste insert and Backspace
  // deletes. A change ends a cell edit where it stands and shows "OVR" or "INS".
  bool InsertMode() const { return insertMode_; }
  void SetInsertMode(bool on);
  // Delete: the selected cells go as one undoable change (with one cell selected, the
  // caret's). The caret lands on the first cell after them, or on the last cell when they
  // reached the end. False when nothing went: an empty buffer, or the user declined.
  bool DeleteSelection();
  // Backspace in insert mode: the selection when it holds more than one cell, else the cell
  // before the caret (nothing on the first cell).
  bool DeleteBackward();
  // count bytes of value in at the caret (at 0 in an empty buffer) as one undoable change,
  // costing no memory for the bytes; they are selected, the caret on their first cell.
  bool InsertRunAtCaret(int64_t count, uint8_t value);
  // The length bytes at offset become the n bytes at bytes (n may differ; length 0 inserts)
  // as one undoable change. The caret, selection and everything else follow the bytes. False
  // when the range is outside the buffer, memory ran short or the user declined.
  bool SpliceBytes(int64_t offset, int64_t length, const uint8_t* bytes, size_t n);
  // A paste or a typed insert in insert mode: the n bytes go in at the caret, or in place of
  // the selection when it holds more than one cell; the caret then stands on the first cell
  // after them (their last cell at the end of the buffer).
  bool InsertAtCaret(const uint8_t* bytes, size_t n);
  // Replace all of another length: the eraseLength bytes at each offset (ascending, apart)
  // become the n bytes at bytes (mask as in ReplaceAt, taken whole past eraseLength), one
  // undoable change. False (nothing changed) as ReplaceAt.
  bool ReplaceAtResized(const std::vector<int64_t>& offsets, int64_t eraseLength,
                        const uint8_t* bytes, const uint8_t* mask, size_t n);
  // Told after every change of the length, with where it was (a firmware image's covered
  // ranges follow it); nullptr: no one.
  using LengthObserver = std::function<void(const Splice&)>;
  void SetLengthObserver(LengthObserver observer) { lengthObserver_ = std::move(observer); }

  // ---- Bookmarks ---------------------------------------------------------------------
  int64_t BookmarkCount() const { return static_cast<int64_t>(bookmarks_.size()); }
  bool IsBookmarked(int64_t cell) const;
  bool ToggleBookmark(int64_t cell);  // true when added; a negative cell is no cell
  int64_t NextBookmark(int64_t cell) const;   // nearest bookmarked cell > cell, or -1
  int64_t PriorBookmark(int64_t cell) const;  // nearest bookmarked cell < cell, or -1
  void GoToNextBookmark(int64_t cell);
  void GoToPriorBookmark(int64_t cell);
  bool RowHasBookmark(int64_t cell) const;  // the row of cell holds a bookmark
  // Bookmarked cells of cell's row in ascending order, at most capacity of them.
  int32_t ListRowBookmarks(int64_t cell, int64_t* cells, int32_t capacity) const;
  void ClearRowBookmarks(int64_t cell);
  void ClearAllBookmarks();

 private:
  using BookmarkIter = std::set<int64_t>::const_iterator;
  // Notes one operation in the change log: the generations around it, the lowest position
  // it may change (from, which the operation may lower once it knows) and, when it keeps the
  // length, the end of what it changes (to; INT64_MAX when not known).
  class ChangeScope {
   public:
    ChangeScope(Grid& grid, int64_t from, int64_t to = INT64_MAX)
        : from(from), to(to), grid_(grid), before_(grid.bytes_.Generation()),
          lengthBefore_(grid.bytes_.Length()) {}
    ~ChangeScope() {
      const bool sameLength = grid_.bytes_.Length() == lengthBefore_;
      grid_.changes_.Note(before_, grid_.bytes_.Generation(), from, sameLength ? to : INT64_MAX);
    }
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;
    int64_t from;
    int64_t to;

   private:
    Grid& grid_;
    uint64_t before_;
    int64_t lengthBefore_;
  };
  // The bookmarks of cell's row (rows of columnsByMode[viewMode] cells), as [first, last).
  std::pair<BookmarkIter, BookmarkIter> RowBookmarks(int64_t cell) const;
  void ShapeSelection(int64_t target);
  bool FitColumnsToRow();  // true when a column count had to fall back
  // Typed editing, step by step (editing.cpp).
  Rect CaretRowStrip();
  bool ApplyTypedChar(int64_t cell, uint8_t ch);
  bool BeginCellEdit(int64_t cell);
  // After a typed character went into the cell: the edit is pending, the buffer modified, the
  // next digit is due, and the caret's row is repainted.
  void TypedCharacterWritten();
  bool StepThroughHistory(bool forward);  // Undo and Redo (undo.cpp)
  void FinishTypedCell(const Rect& strip, bool enter);
  void CancelTypedCell(const Rect& strip);
  // Makes one change to the bytes through the history (change is called with how to keep
  // it), asking the host when it cannot be kept; false when declined or not made. Sets
  // modified from the save point. from is the lowest offset the change can touch (the change
  // log's note for a comparison); to, for a change that keeps the length, the end of what it
  // can touch (the overview's note). A read-only grid changes nothing.
  bool KeepChange(int64_t from,
                  const std::function<PieceHistory::Outcome(PieceHistory::Keep)>& change,
                  int64_t to = INT64_MAX);
  // A byte operation over a range, and n bytes written at offset, through KeepChange.
  bool ChangeRange(BufferOp op, int64_t offset, int64_t length, uint8_t value);
  bool WriteBytes(int64_t offset, const uint8_t* bytes, size_t n);
  void FollowSavePoint() { s_.modified = history_.AtSavePoint() ? 0 : 1; }
  void ShowChangedRange(const ChangedRange& range);
  void FollowShiftKey();  // extendSelection from the Shift key's state
  void EndDrag(bool releaseCapture);
  Colour& ColourField(GridColour which);

  // Insert mode's typing (editing.cpp): the first character of a cell puts a new cell in
  // (atEnd: at the end of the buffer).
  bool InsertTypedCell(int64_t cell, uint8_t value, bool atEnd);
  // Carries every held position over one change of the length, then shows it (above).
  void FollowSplice(const Splice& change);
  void FollowSplices(const std::vector<Splice>& changes);
  // Undo and redo of a step that changed the length: the change as one splice.
  void FollowUndoneLength(const ChangedRange& changed, int64_t lengthBefore);
  // The caret on cell with the selection collapsed to it, in view, status written.
  void PlaceCaretAfterChange(int64_t cell);

  // The offset of the last byte; -1 for an empty buffer.
  int64_t LastCell() const { return Length() - 1; }
  // Clears the history and the edit under way after the content was replaced whole.
  void StartNewContent();
  // After a load replaced the content: no bookmarks, a new history, the address column and
  // the scroll range for the new length.
  void TakeNewContent();

  GridHost& host_;
  GridState s_;
  // The cell being typed: the pending digit, the insert at the end, the typing step.
  TypedCell typed_{s_.editPending, s_.savedByte};
  ByteStore bytes_;
  int64_t baseAddress_ = 0;
  int32_t dpi_ = kBaseDpi;
  // Bookmarked cells (never negative). Rows are computed at each query with the current view
  // mode's column count.
  std::set<int64_t> bookmarks_;
  // A left-button drag is under way: the press hid the caret and took the capture.
  bool dragging_ = false;
  // Every change to the bytes, as steps of pieces of bytes_.
  PieceHistory history_{bytes_};
  ChangeLog changes_;
  bool readOnly_ = false;
  bool insertMode_ = false;
  LengthObserver lengthObserver_;
  bool lengthChanged_ = false;  // the undo or redo being shown changed the length
};

}  // namespace orvel
