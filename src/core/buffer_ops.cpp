// Bulk byte operations on the buffer (through core/byte_ops.h) and changes of its length.
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "core/byte_ops.h"
#include "core/grid.h"

namespace orvel {

void Grid::FillBuffer(uint8_t value) {
  if (s_.dataLength > 0) std::memset(s_.dataBuffer.get(), value, size_t(s_.dataLength));
}

// A new buffer's content (after New): not a change that can be undone.
void Grid::ClearBuffer() {
  FillBuffer(kFreshByte);
  history_.Clear(s_.dataLength, s_.modified == 0);
  editCell_ = -1;
  host_.Invalidate(nullptr, false);
}

namespace {

// The history's kind of a BufferOp code; false for a code that changes nothing.
bool StepKindOf(BufferOp op, StepKind* kind) {
  switch (op) {
    case kFill: *kind = StepKind::kFill; return true;
    case kXor: *kind = StepKind::kXor; return true;
    case kOr: *kind = StepKind::kOr; return true;
    case kAnd: *kind = StepKind::kAnd; return true;
    case kSwapBytes: *kind = StepKind::kSwapBytes; return true;
    case kSwapNibbles: *kind = StepKind::kSwapNibbles; return true;
    default: return false;
  }
}

}  // namespace

void Grid::ApplyToSelection(uint8_t value, BufferOp op) {
  const int32_t first = std::max(s_.selStart, 0);
  const int32_t last = std::min(s_.selEnd, s_.dataLength - 1);
  StepKind kind;
  if (last >= first && StepKindOf(op, &kind))
    ChangeBytes(kind, first, int64_t{last} - first + 1, value, nullptr);
  host_.Invalidate(nullptr, false);
}

void Grid::ApplyToBuffer(uint8_t value, BufferOp op) {
  StepKind kind;
  if (s_.dataLength > 0 && StepKindOf(op, &kind))
    ChangeBytes(kind, 0, s_.dataLength, value, nullptr);
  host_.Invalidate(nullptr, false);
}

size_t Grid::PasteRoom() const {
  return s_.selStart >= 0 && s_.selStart < s_.dataLength ? size_t(s_.dataLength - s_.selStart) : 0;
}

size_t Grid::WriteAtSelection(const uint8_t* bytes, size_t n) {
  n = std::min(n, PasteRoom());
  if (n == 0 || !ChangeBytes(StepKind::kWrite, s_.selStart, static_cast<int64_t>(n), 0, bytes))
    return 0;
  return n;
}

bool Grid::ResizeBuffer(uint64_t newLength) {
  if (newLength > uint64_t(std::numeric_limits<int32_t>::max())) return false;
  // Allocate first: on failure the old block, its length and the bookmarks stay as they are.
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[size_t(newLength)]);
  if (!block) return false;
  const size_t keep = std::min<size_t>(size_t(newLength), size_t(std::max(s_.dataLength, 0)));
  if (keep > 0) std::memcpy(block.get(), s_.dataBuffer.get(), keep);
  // The grown tail gets the fresh-buffer byte rather than whatever the allocator left.
  std::memset(block.get() + keep, kFreshByte, size_t(newLength) - keep);
  ReplaceBuffer(std::move(block), static_cast<int32_t>(newLength));
  return true;
}

void Grid::ReplaceBuffer(std::unique_ptr<uint8_t[]> block, int32_t length) {
  ClearAllBookmarks();
  s_.dataBuffer = std::move(block);
  s_.dataLength = s_.dataBuffer ? std::max(length, 0) : 0;
  // A new buffer starts a new history; the saved state stays reachable only when the
  // buffer was not modified.
  history_.Clear(s_.dataLength, s_.modified == 0);
  editCell_ = -1;
  UpdateAddressColumn();
  UpdateScrollRange();
}

void Grid::ResetAfterLoad() {
  s_.modified = 0;
  history_.SetSavePoint();
  s_.digitIndex = s_.firstRow = 0;
  s_.selEnd = s_.selStart = s_.selAnchor = 0;
  s_.prevCaret = s_.caret = 0;
  s_.editPending = 0;  // a typed edit of the old buffer must not be finished in the new one
  UpdateScrollRange();
  WriteCaretStatus();
}

}  // namespace orvel
