// Insert mode, inserts and deletes on the grid, and the positions that follow every change
// of the length (see the Grid's "Insert mode, inserts and deletes" section).
#include <algorithm>
#include <type_traits>
#include <vector>

#include "core/editor/grid.h"

namespace orvel {

// Changes the number of bytes in the grid's buffer and keeps everything that holds a position in
// step. A change goes to the history first; then a Splice (offset, bytes removed, bytes put in)
// goes to FollowSplices, which moves caret, selection, typed cell and bookmarks and tells the
// length observer. That order matters, because positions are clamped to the new length. The caret
// is given its final cell last, after the shift.
void Grid::SetInsertMode(bool on) {
  EndTypedEdit();
  history_.EndTyping();
  typed_.StopAppending();
  insertMode_ = on;
  host_.SetEditModeText(on ? "INS" : "OVR");
}

void Grid::GoToPreviousPosition() {
  // A cell that insert-mode typing has just added under the caret is cancelled instead, and the
  // caret does not jump.
  if (insertMode_ && typed_.Pending() && typed_.InsertedOn(s_.caret)) {
    CancelTypedCell(CaretRowStrip());
    return;
  }
  GoToCell(s_.prevCaret);
}

void Grid::FollowSplice(const Splice& change) { FollowSplices({change}); }

// Call this only after the bytes have changed, since the clamp uses the new length. Several
// changes are applied in order, each with its offset as the earlier ones left it.
void Grid::FollowSplices(const std::vector<Splice>& changes) {
  // Positions past the new end come back onto the last cell (an empty buffer: cell 0).
  const int64_t last = std::max<int64_t>(LastCell(), 0);
  const auto put = [last](auto& field, int64_t value) {
    field = static_cast<std::remove_reference_t<decltype(field)>>(std::clamp<int64_t>(value, 0, last));
  };
  for (const Splice& c : changes) {
    put(s_.caret, ShiftPosition(s_.caret, c));
    put(s_.prevCaret, ShiftPosition(s_.prevCaret, c));
    put(s_.selAnchor, ShiftPosition(s_.selAnchor, c));
    const PositionRange sel = ShiftRange({s_.selStart, s_.selEnd}, c);
    put(s_.selStart, sel.first);
    put(s_.selEnd, sel.last);
    typed_.FollowSplice(c, last);
    ShiftBookmarks(bookmarks_, c);
    if (lengthObserver_) lengthObserver_(c);
  }
  // The two ends are stored separately, so their order is enforced once here.
  if (s_.selStart > s_.selEnd) s_.selStart = s_.selEnd;
  // With no typed cell left, the next keystroke must start at the most significant digit.
  if (typed_.Cell() < 0) {
    typed_.Stop();
    s_.digitIndex = 0;
  }
  UpdateAddressColumn();
  UpdateScrollRange();
  host_.Invalidate(nullptr, false);
}

void Grid::FollowUndoneLength(const ChangedRange& changed, int64_t lengthBefore) {
  const int64_t delta = Length() - lengthBefore;
  if (delta == 0) return;
  // The range holds changed.length bytes now; before, it held delta fewer.
  FollowSplice({changed.offset, changed.length - delta, changed.length});
}

void Grid::PlaceCaretAfterChange(int64_t cell) {
  typed_.StopAppending();
  // An empty buffer has no cell to go to, and the clamp below needs an upper bound that is not
  // under 0.
  if (Length() == 0) {
    s_.caret = s_.prevCaret = s_.selStart = s_.selEnd = s_.selAnchor = 0;
    s_.digitIndex = 0;
    typed_.Stop();
    host_.Invalidate(nullptr, false);
    PlaceCaret();
    WriteCaretStatus();
    return;
  }
  GoToCell(std::clamp<int64_t>(cell, 0, LastCell()));
  WriteCaretStatus();
}

bool Grid::SpliceBytes(int64_t offset, int64_t length, const uint8_t* bytes, size_t n) {
  // Offset equal to the length is allowed, which appends. The length is compared by subtraction so
  // that a huge value cannot overflow the sum.
  if (offset < 0 || length < 0 || offset > Length() || length > Length() - offset) return false;
  if (n > 0 && !bytes) return false;
  if (length == 0 && n == 0) return true;
  if (n > static_cast<uint64_t>(INT64_MAX - (Length() - length))) return false;
  if (!KeepChange(offset,
          [&](PieceHistory::Keep k) { return history_.Replace(offset, length, bytes, n, k); }))
    return false;
  const auto inserted = static_cast<int64_t>(n);
  // Equal lengths move no position, so repainting the cells is enough.
  if (inserted != length) {
    FollowSplice({offset, length, inserted});
  } else {
    InvalidateCellRange(offset, offset + inserted - 1);
  }
  return true;
}

bool Grid::DeleteSelection() {
  if (Length() == 0) return false;
  EndTypedEdit();
  // A collapsed selection still covers one cell, so the byte under the caret is deleted: 5..5
  // removes one byte, 5..7 three.
  const int64_t first = std::clamp<int64_t>(std::min(s_.selStart, s_.selEnd), 0, LastCell());
  const int64_t last = std::clamp<int64_t>(std::max(s_.selStart, s_.selEnd), first, LastCell());
  if (!SpliceBytes(first, last - first + 1, nullptr, 0)) return false;
  PlaceCaretAfterChange(first);  // the last cell when the range reached the end
  return true;
}

bool Grid::DeleteBackward() {
  if (Length() == 0) return false;
  if (s_.selEnd > s_.selStart) return DeleteSelection();
  const int64_t cell = s_.caret;
  if (cell <= 0 || cell > LastCell()) return false;
  EndTypedEdit();
  if (!SpliceBytes(cell - 1, 1, nullptr, 0)) return false;
  PlaceCaretAfterChange(cell - 1);  // the byte that was under the caret
  return true;
}

bool Grid::InsertRunAtCaret(int64_t count, uint8_t value) {
  if (count <= 0 || count > INT64_MAX - Length()) return false;
  EndTypedEdit();
  const int64_t offset = Length() == 0 ? 0 : std::clamp<int64_t>(s_.caret, 0, LastCell());
  if (!KeepChange(offset,
          [&](PieceHistory::Keep k) { return history_.InsertRun(offset, count, value, k); }))
    return false;
  // The shift comes first because it moves the old selection; the new run is then selected, 5..7
  // for 3 bytes at offset 5.
  FollowSplice(Splice::Insert(offset, count));
  SelectRange(offset, offset + count - 1);
  return true;
}

bool Grid::InsertAtCaret(const uint8_t* bytes, size_t n) {
  if (n == 0 || !bytes) return false;
  // Read before EndTypedEdit, so that ending the edit cannot alter the answer.
  const bool append = typed_.AppendsAfterCaret();
  EndTypedEdit();
  int64_t offset = 0, length = 0;
  if (Length() > 0 && s_.selEnd > s_.selStart) {
    offset = s_.selStart;
    length = s_.selEnd - s_.selStart + 1;
  } else if (Length() > 0) {
    // In a 10-byte buffer with the caret on cell 9, bytes go in at 9, before the last byte, or at
    // 10 when appending.
    offset = std::clamp<int64_t>(s_.caret, 0, LastCell()) + (append ? 1 : 0);
  }
  if (!SpliceBytes(offset, length, bytes, n)) return false;
  const int64_t after = offset + static_cast<int64_t>(n);
  // This clears the append state, so it has to run before that state is set again below.
  PlaceCaretAfterChange(after);
  // Bytes that went in at the end leave the caret on the last of them; what comes next goes
  // in after it.
  if (after >= Length()) typed_.AppendAfterCaret();
  return true;
}

bool Grid::ReplaceAtResized(const std::vector<int64_t>& offsets, int64_t eraseLength,
                            const uint8_t* bytes, const uint8_t* mask, size_t n) {
  if (eraseLength < 0 || (n > 0 && !bytes)) return false;
  for (size_t i = 0; i < offsets.size(); ++i) {
    if (offsets[i] < 0 || offsets[i] > Length() - eraseLength) return false;
    // Offsets must ascend without overlapping; the minimum gap of 1 refuses duplicates even when
    // nothing is erased.
    if (i > 0 && offsets[i] - offsets[i - 1] < std::max<int64_t>(eraseLength, 1)) return false;
  }
  if (offsets.empty()) return true;
  if (static_cast<int64_t>(n) == eraseLength) return ReplaceAt(offsets, bytes, mask, n);
  EndTypedEdit();
  // The bytes are copied first: they may come from a span of the store.
  const std::vector<uint8_t> copy(bytes, bytes + n);
  const ScatteredReplace r{offsets.data(), offsets.size(), eraseLength, copy.data(), n, mask};
  if (!KeepChange(offsets.front(), [&](PieceHistory::Keep k) { return history_.ReplaceAll(r, k); }))
    return false;
  // Each match in the document as the ones before it left it.
  const int64_t delta = static_cast<int64_t>(n) - eraseLength;
  std::vector<Splice> changes;
  // With offsets 10 and 20, 2 bytes erased and 5 put in, the second splice is at 20 + 1 * 3 = 23.
  changes.reserve(offsets.size());
  for (size_t i = 0; i < offsets.size(); ++i)
    changes.push_back({offsets[i] + static_cast<int64_t>(i) * delta, eraseLength, static_cast<int64_t>(n)});
  FollowSplices(changes);
  return true;
}

bool Grid::InsertTypedCell(int64_t cell, uint8_t value, bool atEnd) {
  if (readOnly_) return false;
  const ChangeScope note(*this, cell);
  bool outsideHistory = false;
  // If the history cannot take the insert, the user is asked; on consent the history is cleared
  // and the byte goes straight into the store.
  if (history_.InsertTypedCell(cell, value) == PieceHistory::Cover::kFailed) {
    if (!host_.ConfirmChangeWithoutUndo()) return false;
    history_.Clear(false);
    if (!bytes_.InsertRun(cell, 1, value)) return false;
    outsideHistory = true;
  }
  FollowSplice(Splice::Insert(cell, 1));
  // FollowSplice has moved these positions along with the old byte, so they are set back onto the
  // new cell. BeginInserted follows it too, or the new typed cell would be shifted by its own
  // insert.
  s_.caret = s_.selStart = s_.selEnd = s_.selAnchor = cell;
  typed_.BeginInserted(cell, outsideHistory, atEnd);
  return true;
}

}  // namespace orvel
