// Undo and redo on the grid: every change to the bytes is made through the history, which
// keeps it as one step of pieces; undo and redo show the range they changed as a selection.
#include <algorithm>
#include <vector>

#include "core/editor/byte_ops.h"
#include "core/editor/grid.h"

namespace orvel {

bool Grid::KeepChange(int64_t from,
                      const std::function<PieceHistory::Outcome(PieceHistory::Keep)>& change,
                      int64_t to) {
  if (readOnly_) return false;
  const ChangeScope note(*this, from, to);
  PieceHistory::Outcome outcome = change(PieceHistory::Keep::kUndoable);
  if (outcome == PieceHistory::Outcome::kTooLarge) {
    if (!host_.ConfirmChangeWithoutUndo()) return false;
    // Older steps cannot be undone across a change that was not kept (the history clears).
    outcome = change(PieceHistory::Keep::kWithoutUndo);
  }
  if (outcome != PieceHistory::Outcome::kDone) return false;
  typed_.Forget();  // a cell edit under way is kept anew at its next digit
  FollowSavePoint();
  return true;
}

bool Grid::ChangeRange(BufferOp op, int64_t offset, int64_t length, uint8_t value) {
  if (op == kFill)
    return KeepChange(offset, [&](PieceHistory::Keep k) { return history_.Fill(offset, length, value, k); },
                      offset + length);
  // The other operations rewrite a copy of the range; its parts all have even lengths but the
  // last, so a byte swap pairs bytes from the range's start across them.
  const PieceTarget::TransformOp transform = [value, op](uint8_t* p, size_t n, int64_t) {
    ApplyByteOp(p, n, value, op);
  };
  return KeepChange(offset,
      [&](PieceHistory::Keep k) { return history_.Transform(offset, length, transform, k); },
      offset + length);
}

bool Grid::WriteBytes(int64_t offset, const uint8_t* bytes, size_t n) {
  const auto length = static_cast<int64_t>(n);
  return KeepChange(offset,
      [&](PieceHistory::Keep k) { return history_.Replace(offset, length, bytes, n, k); },
      offset + length);
}

void Grid::ShowChangedRange(const ChangedRange& range) {
  if (range.length <= 0) {
    // An insert undone, or an erase made again: the caret on the first cell after it.
    if (range.length == 0 && lengthChanged_) PlaceCaretAfterChange(range.offset);
    return;
  }
  GoToCell(range.offset);  // in view, caret on the first cell, an edit under way ended
  s_.selEnd = range.offset + range.length - 1;
  host_.Invalidate(nullptr, false);
  WriteCaretStatus();
}

bool Grid::Undo() { return StepThroughHistory(false); }

bool Grid::Redo() { return StepThroughHistory(true); }

// One step back (forward false) or forward through the history, then what follows it: the
// save point, the positions after a change of length, and the changed range shown.
bool Grid::StepThroughHistory(bool forward) {
  if (readOnly_) return false;
  ChangeScope note(*this, 0);
  ChangedRange changed;
  const int64_t lengthBefore = Length();
  const bool done = forward ? history_.Redo(&changed) : history_.Undo(&changed);
  if (done) {
    note.from = changed.offset;
    note.to = changed.offset + std::max<int64_t>(changed.length, 0);
  }
  typed_.Forget();
  FollowSavePoint();
  lengthChanged_ = done && Length() != lengthBefore;
  if (lengthChanged_) FollowUndoneLength(changed, lengthBefore);
  if (done) ShowChangedRange(changed);
  lengthChanged_ = false;
  return done;
}

bool Grid::ReplaceBytes(int64_t offset, const uint8_t* bytes, size_t n) {
  if (offset < 0 || offset > Length() || n > static_cast<uint64_t>(Length() - offset))
    return false;
  if (n == 0) return true;
  if (!bytes) return false;
  // Bytes from a span of the store are copied into the add store before the write.
  if (!WriteBytes(offset, bytes, n)) return false;
  InvalidateCellRange(offset, offset + int64_t(n) - 1);
  return true;
}

bool Grid::ReplaceAt(const std::vector<int64_t>& offsets, const uint8_t* bytes,
                     const uint8_t* mask, size_t length) {
  if (readOnly_) return false;
  if (length > static_cast<uint64_t>(Length())) return offsets.empty();
  const int64_t m = static_cast<int64_t>(length);
  for (int64_t offset : offsets)
    if (offset < 0 || offset > Length() - m) return false;
  if (offsets.empty() || length == 0) return true;
  if (!bytes) return false;
  // The bytes are copied first: they may come from a span of the store.
  const std::vector<uint8_t> copy(bytes, bytes + length);
  const auto [lo, hi] = std::minmax_element(offsets.begin(), offsets.end());
  const int64_t first = *lo, end = *hi + m;
  bool apart = true;
  for (size_t i = 1; i < offsets.size() && apart; ++i) apart = offsets[i] - offsets[i - 1] >= m;
  bool done;
  if (apart) {  // Replace all's matches: one step of pieces, one part per match or one span
    const ScatteredReplace r{offsets.data(), offsets.size(), m, copy.data(), length, mask};
    done = KeepChange(first, [&](PieceHistory::Keep k) { return history_.ReplaceAll(r, k); },
                      end);
  } else {
    // Writes that overlap or come out of order: their span written once, as they leave it.
    std::vector<uint8_t> span(size_t(end - first));
    if (!bytes_.Read(first, span.data(), span.size())) return false;
    for (int64_t o : offsets) {
      uint8_t* p = span.data() + (o - first);
      for (size_t k = 0; k < length; ++k)
        p[k] = mask ? uint8_t((p[k] & ~mask[k]) | (copy[k] & mask[k])) : copy[k];
    }
    done = WriteBytes(first, span.data(), span.size());
  }
  if (!done) return false;
  InvalidateCellRange(first, end - 1);
  return true;
}

void Grid::MarkSaved() {
  history_.SetSavePoint();
  typed_.Forget();  // the next digit of a cell under edit is a change after the save
  s_.modified = 0;
}

}  // namespace orvel
