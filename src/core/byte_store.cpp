// ByteStore over one flat block: the document is a single allocation of exactly its length.
// Every write that keeps the length works in place; one that changes it (insert, erase, a
// replacement of another length) builds the new block first, so that a failed allocation
// leaves the old content whole.
#include "core/byte_store.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace orvel {

namespace {

// Spans handed out by ForEachSpan are at most this long, so that every reader meets the walk
// as it is, in several calls, and not only on large documents.
constexpr size_t kSpanBytes = size_t{64} << 10;

}  // namespace

class ByteStore::Impl {
 public:
  std::unique_ptr<uint8_t[]> block;
  size_t length = 0;
  uint64_t generation = 1;

  int64_t Length() const { return static_cast<int64_t>(length); }
  // [offset, offset + n) lies inside the document.
  bool Inside(int64_t offset, uint64_t n) const {
    return offset >= 0 && static_cast<uint64_t>(offset) <= length &&
           n <= length - static_cast<uint64_t>(offset);
  }
  void Changed() { ++generation; }
  void Take(std::unique_ptr<uint8_t[]> b, size_t n) {
    block = n > 0 ? std::move(b) : nullptr;
    length = block ? n : 0;
    Changed();
  }
  // A new content of n bytes that fill(p) writes (false: it could not); false, with the old
  // content kept, when fill fails or memory runs short.
  template <typename FillBlock>
  bool ResetTo(size_t n, FillBlock fill) {
    std::unique_ptr<uint8_t[]> b;
    if (n > 0) {
      b.reset(new (std::nothrow) uint8_t[n]);
      if (!b || !fill(b.get())) return false;
    }
    Take(std::move(b), n);
    return true;
  }
  // Replaces [offset, offset + removed) by inserted bytes that fill(p) writes; the length
  // changes, so a new block is built. False (nothing changed) without memory.
  template <typename FillInserted>
  bool Rebuild(size_t offset, size_t removed, size_t inserted, FillInserted fill) {
    const size_t tail = length - offset - removed;
    if (inserted > SIZE_MAX - offset - tail) return false;
    const size_t n = offset + inserted + tail;
    std::unique_ptr<uint8_t[]> b;
    if (n > 0) {
      b.reset(new (std::nothrow) uint8_t[n]);
      if (!b) return false;
      if (offset > 0) std::memcpy(b.get(), block.get(), offset);
      fill(b.get() + offset);
      if (tail > 0) std::memcpy(b.get() + offset + inserted, block.get() + offset + removed, tail);
    }
    Take(std::move(b), n);  // the old block goes only now: inserted bytes may come from it
    return true;
  }
};

ByteStore::ByteStore() : impl_(std::make_unique<Impl>()) {}
ByteStore::~ByteStore() = default;

void ByteStore::Clear() { impl_->Take(nullptr, 0); }

bool ByteStore::ResetToRun(int64_t length, uint8_t value) {
  if (length < 0 || static_cast<uint64_t>(length) > SIZE_MAX) return false;
  const auto n = static_cast<size_t>(length);
  return impl_->ResetTo(n, [&](uint8_t* p) { std::memset(p, value, n); return true; });
}

bool ByteStore::ResetToBytes(const uint8_t* bytes, size_t n) {
  if (n > 0 && !bytes) return false;
  return impl_->ResetTo(n, [&](uint8_t* p) { std::memcpy(p, bytes, n); return true; });
}

bool ByteStore::ResetToBlock(std::unique_ptr<uint8_t[]> block, size_t n) {
  impl_->Take(std::move(block), n);
  return true;
}

bool ByteStore::ResetToSource(std::unique_ptr<ByteSource> source) {
  if (!source) return false;
  const int64_t length = source->Length();
  if (length < 0 || static_cast<uint64_t>(length) > SIZE_MAX) return false;
  const auto n = static_cast<size_t>(length);
  return impl_->ResetTo(n, [&](uint8_t* p) { return source->ReadAt(0, p, n); });
}

int64_t ByteStore::Length() const { return impl_->Length(); }

uint64_t ByteStore::Generation() const { return impl_->generation; }

bool ByteStore::Read(int64_t offset, uint8_t* out, size_t n) const {
  if (n == 0) return impl_->Inside(offset, 0);
  if (!impl_->Inside(offset, n)) {
    std::memset(out, 0, n);
    return false;
  }
  std::memcpy(out, impl_->block.get() + offset, n);
  return true;
}

uint8_t ByteStore::ByteAt(int64_t offset) const {
  return impl_->Inside(offset, 1) ? impl_->block[static_cast<size_t>(offset)] : 0;
}

bool ByteStore::ForEachSpan(int64_t offset, int64_t length, const SpanVisitor& visit) const {
  if (length < 0 || !impl_->Inside(offset, static_cast<uint64_t>(length))) return false;
  const uint8_t* p = impl_->block.get() + offset;
  for (auto left = static_cast<size_t>(length); left > 0;) {
    const size_t n = std::min(left, kSpanBytes);
    if (!visit(p, n)) return false;
    p += n;
    left -= n;
  }
  return true;
}

bool ByteStore::Replace(int64_t offset, int64_t length, const uint8_t* bytes, size_t n) {
  if (length < 0 || !impl_->Inside(offset, static_cast<uint64_t>(length))) return false;
  if (n > 0 && !bytes) return false;
  const auto at = static_cast<size_t>(offset);
  const auto removed = static_cast<size_t>(length);
  if (n == removed) {
    if (n == 0) return true;
    std::memmove(impl_->block.get() + at, bytes, n);  // bytes may lie in the block itself
    impl_->Changed();
    return true;
  }
  return impl_->Rebuild(at, removed, n, [&](uint8_t* p) {
    if (n > 0) std::memcpy(p, bytes, n);
  });
}

bool ByteStore::Fill(int64_t offset, int64_t length, uint8_t value) {
  if (length < 0 || !impl_->Inside(offset, static_cast<uint64_t>(length))) return false;
  if (length == 0) return true;
  std::memset(impl_->block.get() + offset, value, static_cast<size_t>(length));
  impl_->Changed();
  return true;
}

bool ByteStore::InsertRun(int64_t offset, int64_t count, uint8_t value) {
  if (count < 0 || static_cast<uint64_t>(count) > SIZE_MAX || !impl_->Inside(offset, 0))
    return false;
  if (count == 0) return true;
  const auto n = static_cast<size_t>(count);
  return impl_->Rebuild(static_cast<size_t>(offset), 0, n,
                        [&](uint8_t* p) { std::memset(p, value, n); });
}

bool ByteStore::Transform(int64_t offset, int64_t length, const TransformOp& op) {
  if (length < 0 || !impl_->Inside(offset, static_cast<uint64_t>(length))) return false;
  if (length == 0) return true;
  // The whole range is one part: the flat block is written in place.
  op(impl_->block.get() + offset, static_cast<size_t>(length), 0);
  impl_->Changed();
  return true;
}

bool ByteStore::SourceFailed() const { return false; }  // a source is read whole at once

uint8_t* ByteStore::FlatBlockForHistory() {
  impl_->Changed();
  return impl_->block.get();
}

}  // namespace orvel
