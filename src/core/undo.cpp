// Undo and redo on the grid: every change to the bytes goes through ChangeBytes into the
// history; undo and redo show the range they changed as a selection.
#include <algorithm>
#include <vector>

#include "core/grid.h"

namespace orvel {

bool Grid::ChangeBytes(StepKind kind, int64_t offset, int64_t length, uint8_t value,
                       const uint8_t* bytes) {
  if (history_.Reserve(kind, length)) {
    history_.Record(bytes_.FlatBlockForHistory(), kind, offset, length, value, bytes);
  } else {
    if (!host_.ConfirmChangeWithoutUndo()) return false;
    // Older steps cannot be undone across a change that was not kept.
    history_.Clear(Length(), false);
    History::ApplyChange(bytes_.FlatBlockForHistory(), kind, offset, length, value, bytes);
  }
  editCell_ = -1;  // a cell edit under way is kept anew at its next digit
  FollowSavePoint();
  return true;
}

void Grid::ShowChangedRange(const ByteRange& range) {
  if (range.length <= 0) return;
  const auto first = static_cast<int32_t>(range.offset);
  GoToCell(first);  // in view, caret on the first cell, an edit under way ended
  s_.selEnd = static_cast<int32_t>(range.offset + range.length - 1);
  host_.Invalidate(nullptr, false);
  WriteCaretStatus();
}

bool Grid::Undo() {
  ByteRange changed;
  const bool done = CanUndo() && history_.Undo(bytes_.FlatBlockForHistory(), Length(), &changed);
  FollowSavePoint();
  if (done) ShowChangedRange(changed);
  return done;
}

bool Grid::Redo() {
  ByteRange changed;
  const bool done = CanRedo() && history_.Redo(bytes_.FlatBlockForHistory(), Length(), &changed);
  FollowSavePoint();
  if (done) ShowChangedRange(changed);
  return done;
}

bool Grid::ReplaceBytes(int64_t offset, const uint8_t* bytes, size_t n) {
  if (offset < 0 || offset > Length() || n > static_cast<uint64_t>(Length() - offset))
    return false;
  if (n == 0) return true;
  if (!bytes) return false;
  // The bytes are copied first: they may come from a span of the store, which the write
  // changes.
  const std::vector<uint8_t> copy(bytes, bytes + n);
  if (!ChangeBytes(StepKind::kWrite, offset, static_cast<int64_t>(n), 0, copy.data())) return false;
  InvalidateCellRange(static_cast<int32_t>(offset), static_cast<int32_t>(offset + int64_t(n) - 1));
  return true;
}

bool Grid::ReplaceAt(const std::vector<int64_t>& offsets, const uint8_t* bytes,
                     const uint8_t* mask, size_t length) {
  if (length > static_cast<uint64_t>(Length())) return offsets.empty();
  const int64_t m = static_cast<int64_t>(length);
  for (int64_t offset : offsets)
    if (offset < 0 || offset > Length() - m) return false;
  if (offsets.empty() || length == 0) return true;
  if (!bytes) return false;
  // The bytes are copied first: they may come from a span of the store, which the writes
  // change.
  const std::vector<uint8_t> copy(bytes, bytes + length);
  const ScatteredWrite w{offsets.data(), offsets.size(), copy.data(), mask, length};
  if (history_.ReserveScatter(w)) {
    history_.RecordScatter(bytes_.FlatBlockForHistory(), w);
  } else {
    if (!host_.ConfirmChangeWithoutUndo()) return false;
    history_.Clear(Length(), false);
    History::ApplyScatter(bytes_.FlatBlockForHistory(), w);
  }
  editCell_ = -1;  // a cell edit under way is kept anew at its next digit
  FollowSavePoint();
  const auto [lo, hi] = std::minmax_element(offsets.begin(), offsets.end());
  InvalidateCellRange(static_cast<int32_t>(*lo), static_cast<int32_t>(*hi + m - 1));
  return true;
}

void Grid::MarkSaved() {
  history_.SetSavePoint();
  editCell_ = -1;  // the next digit of a cell under edit is a change after the save
  s_.modified = 0;
}

}  // namespace orvel
