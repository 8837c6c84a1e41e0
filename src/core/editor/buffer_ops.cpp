// Bulk byte operations on the buffer (through core/editor/byte_ops.h) and changes of its length.
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "core/editor/byte_ops.h"
#include "core/editor/grid.h"

namespace orvel {

void Grid::FillBuffer(uint8_t value) { bytes_.Fill(0, Length(), value); }

// A new buffer's content (after New): not a change that can be undone.
void Grid::ClearBuffer() {
  FillBuffer(kFreshByte);
  StartNewContent();
  host_.Invalidate(nullptr, false);
}

void Grid::StartNewContent() {
  // A new content starts a new history; the saved state stays reachable only when the
  // buffer was not modified.
  history_.Clear(s_.modified == 0);
  typed_.Forget();
}

namespace {

// Whether op changes bytes.
bool IsByteOp(BufferOp op) { return op >= kFill && op <= kSwapNibbles; }

}  // namespace

void Grid::ApplyToSelection(uint8_t value, BufferOp op) {
  const int64_t first = std::max<int64_t>(s_.selStart, 0);
  const int64_t last = std::min<int64_t>(s_.selEnd, LastCell());
  if (last >= first && IsByteOp(op)) ChangeRange(op, first, last - first + 1, value);
  host_.Invalidate(nullptr, false);
}

void Grid::ApplyToBuffer(uint8_t value, BufferOp op) {
  if (Length() > 0 && IsByteOp(op)) ChangeRange(op, 0, Length(), value);
  host_.Invalidate(nullptr, false);
}

size_t Grid::PasteRoom() const {
  // Insert mode makes room: as much as a document may grow by (the clipboard bounds it).
  if (insertMode_) return size_t(INT64_MAX - Length());
  return s_.selStart >= 0 && s_.selStart < Length() ? size_t(Length() - s_.selStart) : 0;
}

size_t Grid::WriteAtSelection(const uint8_t* bytes, size_t n) {
  if (insertMode_) return n > 0 && InsertAtCaret(bytes, n) ? n : 0;
  n = std::min(n, PasteRoom());
  if (n == 0 || !WriteBytes(s_.selStart, bytes, n)) return 0;
  return n;
}

bool Grid::ResizeBuffer(uint64_t newLength) {
  if (newLength > uint64_t(std::numeric_limits<int32_t>::max())) return false;
  // The store changes its length only when it has the memory: on failure the content and
  // the bookmarks stay as they are.
  const auto n = static_cast<int64_t>(newLength);
  const ChangeScope note(*this, std::min(n, Length()));
  const bool resized = n < Length() ? bytes_.Erase(n, Length() - n)
                                    : bytes_.InsertRun(Length(), n - Length(), kFreshByte);
  if (!resized) return false;
  ClearAllBookmarks();
  StartNewContent();
  UpdateAddressColumn();
  UpdateScrollRange();
  return true;
}

bool Grid::ReplaceWithSource(std::unique_ptr<ByteSource> source) {
  if (!bytes_.ResetToSource(std::move(source))) return false;
  TakeNewContent();
  return true;
}

bool Grid::ReplaceWithLayout(std::unique_ptr<uint8_t[]> block, size_t n, const PieceList& layout) {
  if (!bytes_.ResetToLayout(std::move(block), n, layout)) return false;
  TakeNewContent();
  return true;
}

void Grid::TakeNewContent() {
  ClearAllBookmarks();
  StartNewContent();
  UpdateAddressColumn();
  UpdateScrollRange();
}

void Grid::ReplaceBuffer(std::unique_ptr<uint8_t[]> block, size_t length) {
  bytes_.ResetToBlock(std::move(block), length);
  TakeNewContent();
}

bool Grid::RebaseOnSource(std::unique_ptr<ByteSource> source) {
  return bytes_.RebaseOnSource(std::move(source));
}

bool Grid::KeepContentInMemory() {
  // Copied into the add store a block at a time, then put in place of the document's pieces
  // in one splice: the bytes, and every piece the history keeps, stay as they are.
  constexpr size_t kBlock = size_t{16} << 20;
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[kBlock]);
  if (!block) return false;
  PieceList copy;
  try {
    for (int64_t at = 0; at < Length();) {
      const auto n = static_cast<size_t>(std::min<int64_t>(Length() - at, kBlock));
      Piece piece{};
      if (!bytes_.Read(at, block.get(), n) || !bytes_.AddToStore(block.get(), n, &piece))
        return false;
      copy.push_back(piece);
      at += static_cast<int64_t>(n);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return bytes_.Splice(0, Length(), copy);
}

bool Grid::CopyHistoryOffSource(const PieceHistory::SourceReader& read, int64_t bound) {
  int64_t kept = 0;
  for (const SourceSpan& span : history_.KeptSourceSpans()) kept += span.length;
  return kept <= bound && history_.CopyKeptSourceOut(read);
}

void Grid::DropHistory() { StartNewContent(); }

void Grid::ResetAfterLoad() {
  s_.modified = 0;
  history_.SetSavePoint();
  s_.digitIndex = s_.firstRow = 0;
  s_.selEnd = s_.selStart = s_.selAnchor = 0;
  s_.prevCaret = s_.caret = 0;
  typed_.Stop();  // a typed edit of the old buffer must not be finished in the new one
  UpdateScrollRange();
  WriteCaretStatus();
}

}  // namespace orvel
