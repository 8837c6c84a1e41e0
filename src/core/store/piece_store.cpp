// ByteStore, the piece store: the tree of pieces (piece_tree.h) over the file, the add store
// (add_store.h) and runs. Reads walk the pieces of a range and hand out each piece's bytes
// where they lie: add chunks in memory, cache pages of the file or the spill file, a buffer of
// a run's value.
// Every write becomes a splice: the new bytes (if any) go to the add store first, then the
// range's pieces are exchanged for the new ones.
#include "core/store/piece_store.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <new>

#include "core/store/add_store.h"
#include "core/store/page_cache.h"
#include "core/store/piece_tree.h"

namespace orvel {

using detail::AddStore;
using detail::AllocBudget;
using detail::PageCache;
using detail::PieceTree;

namespace {

constexpr int64_t kMaxLength = int64_t(Piece::kOffsetMask);  // 2^62 - 1
// Splices of at most this many pieces go piece by piece; larger ones by ranges of nodes.
constexpr size_t kStepwiseLimit = 24;
// Pieces a walk copies out of the tree at a time.
constexpr size_t kWalkBatch = 32;
// Walks at least this long read the file in blocks of kStreamBlock, past the cache.
constexpr int64_t kStreamFrom = int64_t{4} << 20;
constexpr size_t kStreamBlock = size_t{1} << 20;
// Reads of a source stretch at least this long go straight into the reader's buffer.
constexpr int64_t kDirectReadFrom = int64_t{256} << 10;
// Transform copies and rewrites its range in blocks of this many bytes (even, and small
// enough to stay in a core's cache between the two).
constexpr size_t kTransformBlock = size_t{64} << 10;
// Cache keys: file pages by page number; spill pages flagged, by chunk and page in chunk.
constexpr uint64_t kSpillKey = uint64_t{1} << 63;

uint64_t SpillKey(size_t chunk, int64_t inChunk) {
  return kSpillKey | (uint64_t(chunk) << 24) | uint64_t(inChunk / int64_t(PageCache::kPage));
}

// [offset, offset + length) lies inside [0, size].
bool Inside(int64_t offset, int64_t length, int64_t size) {
  return offset >= 0 && length >= 0 && offset <= size && length <= size - offset;
}

// Appends p to list, merging it into the last piece when it continues that one.
void AppendMerged(PieceList* list, const Piece& p) {
  if (p.length == 0) return;
  if (!list->empty() && list->back().Continues(p)) {
    list->back().length += p.length;
  } else {
    list->push_back(p);
  }
}

}  // namespace

class ByteStore::Impl {
 public:
  Impl(ByteStoreLimits limits, SpillFileFactory spill)
      : limits_(limits),
        spillFactory_(std::move(spill)),
        tree_(&budget_),
        pool_(limits.addMemoryBytes),
        add_(std::make_unique<AddStore>(limits.addMemoryBytes, &spillFactory_, &budget_, &pool_)),
        cache_(limits.cacheBytes, &budget_) {}

  // The add stores read the factory where it lives, so a new one counts from their next spill.
  void SetSpillFactory(SpillFileFactory spill) { spillFactory_ = std::move(spill); }

  // ---- Whole content ---------------------------------------------------------------------
  // Replaces everything by pieces over a fresh add store (filled by fill) and source.
  template <typename Fill>
  bool Reset(std::unique_ptr<ByteSource> source, Fill&& fill) {
    try {
      auto add =
          std::make_unique<AddStore>(limits_.addMemoryBytes, &spillFactory_, &budget_, &pool_);
      PieceList pieces;
      if (!fill(*add, &pieces)) return false;
      tree_.Assign(pieces);
      add_ = std::move(add);
      add_->SpillIfOver();
      ReadFrom(std::move(source));
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  // The source from now on, none of whose pages the cache holds yet; a new content.
  void ReadFrom(std::unique_ptr<ByteSource> source) {
    source_ = std::move(source);
    sourceFailed_ = false;
    cache_.Clear();
    ++generation_;
  }

  // The same content from a new source, as one piece over all of it; the add store stays.
  bool Rebase(std::unique_ptr<ByteSource> source) {
    try {
      PieceList pieces;
      if (Length() > 0) pieces.push_back(Piece::Source(0, Length()));
      tree_.Assign(pieces);
      ReadFrom(std::move(source));
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  // ---- Reads -----------------------------------------------------------------------------
  int64_t Length() const { return tree_.Length(); }
  uint64_t Generation() const { return generation_; }
  bool SourceFailed() const { return sourceFailed_; }

  // The pieces are copied out of the tree a batch at a time and served from the copy, so a
  // visit that writes to the store (and then stops) leaves no walk inside changed nodes.
  bool ForEachSpan(int64_t offset, int64_t length, const SpanVisitor& visit) const {
    if (!Inside(offset, length, Length())) return false;
    try {
      const bool stream = length >= kStreamFrom;
      Piece batch[kWalkBatch];
      for (int64_t at = offset, end = offset + length; at < end;) {
        size_t count = 0;
        tree_.Visit(at, end - at, [&](const Piece& p) {
          batch[count++] = p;
          return count < kWalkBatch;
        });
        for (size_t i = 0; i < count; ++i) {
          if (!EmitPiece(batch[i], stream, visit)) return false;
          at += batch[i].length;
        }
      }
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  // A long stretch of the source goes straight from the source into out, in one read, past
  // the cache (a sequential reader, such as the comparison, then makes one call per block
  // instead of one per page); the rest is copied span by span.
  bool Read(int64_t offset, uint8_t* out, size_t n) const {
    if (n > size_t(kMaxLength)) return false;
    bool ok = false;
    try {
      ok = Inside(offset, int64_t(n), Length()) && ReadPieces(offset, out, n);
    } catch (const std::bad_alloc&) {
      ok = false;
    }
    if (!ok && n > 0) std::memset(out, 0, n);
    return ok;
  }

  const uint8_t* View(int64_t offset, size_t n) const {
    if (n == 0 || !Inside(offset, int64_t(n), Length()) || sourceFailed_ || !source_)
      return nullptr;
    Piece only{};
    int count = 0;
    tree_.Visit(offset, int64_t(n), [&](const Piece& p) {
      only = p;
      return ++count < 2;
    });
    if (count != 1 || only.kind() != Piece::kSource) return nullptr;
    return source_->ViewAt(only.offset(), n);
  }

  bool ReadsFileIn(int64_t offset, int64_t length) const {
    if (!Inside(offset, length, Length())) return false;
    bool found = false;
    tree_.Visit(offset, length, [&](const Piece& p) {
      found = p.kind() == Piece::kSource;
      return !found;
    });
    return found;
  }

  bool Pieces(int64_t offset, int64_t length, PieceList* out) const {
    if (!Inside(offset, length, Length())) return false;
    try {
      PieceList list;
      tree_.Visit(offset, length, [&](const Piece& p) {
        list.push_back(p);
        return true;
      });
      out->swap(list);
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  // ---- Writes ----------------------------------------------------------------------------
  // Runs change (which adds to the add store and splices); on failure the add store goes
  // back to where it was.
  template <typename Change>
  bool Write(Change&& change) {
    const int64_t mark = add_->Length();
    bool ok = false;
    try {
      ok = change();
    } catch (const std::bad_alloc&) {
      ok = false;
    }
    if (!ok) {
      if (add_->TruncateTo(mark)) cache_.Clear();
      return false;
    }
    add_->SpillIfOver();
    return true;
  }

  bool AddToStore(const uint8_t* bytes, size_t n, Piece* out) {
    if (n > size_t(kMaxLength - add_->Length())) return false;
    return Write([&] {
      *out = Piece::Add(add_->Append(bytes, n), int64_t(n));
      return true;
    });
  }

  bool TransformToStore(int64_t offset, int64_t length, const TransformOp& op, Piece* out) {
    if (!Inside(offset, length, Length()) || length > kMaxLength - add_->Length()) return false;
    return Write([&] { return CopyTransformed(offset, length, op, out); });
  }

  // Replace, Fill, InsertRun, Transform: the new piece, then the splice.
  template <typename Make>
  bool Change(int64_t offset, int64_t eraseLength, Make&& make) {
    return Write([&] {
      Piece p{};
      if (!make(&p)) return false;
      PieceList insert;
      if (p.length > 0) insert.push_back(p);
      return SpliceOrThrow(offset, eraseLength, insert, nullptr);
    });
  }

  bool Splice(int64_t offset, int64_t eraseLength, const PieceList& insert, PieceList* removed) {
    try {
      return SpliceOrThrow(offset, eraseLength, insert, removed);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  // ---- Inspection ------------------------------------------------------------------------
  size_t PieceCount() const { return tree_.PieceCount(); }
  bool Consistent() const {
    if (!tree_.Consistent()) return false;
    bool merged = true;
    bool first = true;
    Piece last{};
    tree_.Visit(0, Length(), [&](const Piece& p) {
      merged = merged && (first || !last.Continues(p));
      first = false;
      last = p;
      return true;
    });
    return merged;
  }
  size_t AllocatedBytes() const {
    return tree_.NodeBytes() + add_->MemoryBytes() + pool_.Bytes();
  }
  size_t CacheBytes() const { return cache_.Bytes(); }
  int64_t AddStoreLength() const { return add_->Length(); }
  int64_t SpilledBytes() const { return add_->SpilledBytes(); }
  void FailAllocationsAfter(int64_t count) { budget_.left = count; }

  // Fill helpers for Reset.
  static bool FillNothing(AddStore&, PieceList*) { return true; }

 private:
  // ---- Serving a piece's bytes -------------------------------------------------------------
  bool EmitPiece(const Piece& p, bool stream, const SpanVisitor& visit) const {
    switch (p.kind()) {
      case Piece::kSource:
        return stream ? StreamSource(p.offset(), p.length, visit)
                      : EmitSource(p.offset(), p.length, visit);
      case Piece::kAdd: return EmitAdd(p.offset(), p.length, visit);
      default: return EmitRun(p.value(), p.length, visit);
    }
  }

  // File bytes, page by page. Once a read failed, no file byte is served any more.
  bool EmitSource(int64_t offset, int64_t length, const SpanVisitor& visit) const {
    const int64_t page = int64_t(PageCache::kPage);
    while (length > 0) {
      if (sourceFailed_ || !source_) return false;
      const int64_t pageStart = offset - offset % page;
      const size_t pageLength = size_t(std::min(page, source_->Length() - pageStart));
      const uint8_t* data = cache_.Get(uint64_t(pageStart / page), pageLength,
                                       [&](uint8_t* out, size_t n) {
                                         return source_->ReadAt(pageStart, out, n);
                                       });
      if (!data) return SourceReadFailed();
      const int64_t in = offset - pageStart;
      const int64_t n = std::min(length, int64_t(pageLength) - in);
      if (!visit(data + in, size_t(n))) return false;
      offset += n;
      length -= n;
    }
    return true;
  }

  // File bytes of a long walk (a search, a checksum, a save): read in large blocks into a
  // buffer of their own, past the cache, so the walk neither evicts the pages shown nor
  // pays for a copy through them.
  bool StreamSource(int64_t offset, int64_t length, const SpanVisitor& visit) const {
    if (!stream_) {
      budget_.Take();
      stream_.reset(new uint8_t[kStreamBlock]);
    }
    while (length > 0) {
      if (sourceFailed_ || !source_) return false;
      const int64_t n = std::min(length, int64_t(kStreamBlock));
      if (!source_->ReadAt(offset, stream_.get(), size_t(n))) return SourceReadFailed();
      for (int64_t done = 0; done < n; done += int64_t(kMaxSpan))
        if (!visit(stream_.get() + done, size_t(std::min(n - done, int64_t(kMaxSpan))))) return false;
      offset += n;
      length -= n;
    }
    return true;
  }

  bool ReadPieces(int64_t offset, uint8_t* out, size_t n) const {
    size_t done = 0;
    const auto copy = [&](const uint8_t* data, size_t k) {
      std::memcpy(out + done, data, k);
      done += k;
      return true;
    };
    Piece batch[kWalkBatch];
    for (int64_t at = offset, end = offset + int64_t(n); at < end;) {
      size_t count = 0;
      tree_.Visit(at, end - at, [&](const Piece& p) {
        batch[count++] = p;
        return count < kWalkBatch;
      });
      for (size_t i = 0; i < count; ++i) {
        const Piece& p = batch[i];
        if (p.kind() == Piece::kSource && p.length >= kDirectReadFrom) {
          if (sourceFailed_ || !source_) return false;
          if (!source_->ReadAt(p.offset(), out + done, size_t(p.length))) return SourceReadFailed();
          done += size_t(p.length);
        } else if (!EmitPiece(p, false, copy)) {
          return false;
        }
        at += p.length;
      }
    }
    return true;
  }

  bool SourceReadFailed() const {
    sourceFailed_ = true;
    cache_.Clear();  // pages read before may no longer match the file
    return false;
  }

  // Add-store bytes: straight from a chunk in memory, or through the cache once spilled.
  bool EmitAdd(int64_t offset, int64_t length, const SpanVisitor& visit) const {
    while (length > 0) {
      const AddStore::Where at = add_->Locate(offset);
      int64_t n = std::min({length, at.available, int64_t(kMaxSpan)});
      const uint8_t* data = at.data;
      if (!data) {
        const int64_t page = int64_t(PageCache::kPage);
        const int64_t pageStart = at.inChunk - at.inChunk % page;
        const size_t pageLength = size_t(std::min(page, at.inChunk - pageStart + at.available));
        const uint8_t* pageData = cache_.Get(SpillKey(at.chunk, at.inChunk), pageLength,
                                             [&](uint8_t* out, size_t k) {
                                               return add_->ReadSpilled(at.chunk, pageStart, out, k);
                                             });
        if (!pageData) return SourceReadFailed();
        data = pageData + (at.inChunk - pageStart);
        n = std::min(n, int64_t(pageLength) - (at.inChunk - pageStart));
      }
      if (!visit(data, size_t(n))) return false;
      offset += n;
      length -= n;
    }
    return true;
  }

  bool EmitRun(uint8_t value, int64_t length, const SpanVisitor& visit) const {
    if (runValue_ != value) {
      runBuffer_.fill(value);
      runValue_ = value;
    }
    while (length > 0) {
      const int64_t n = std::min(length, int64_t(runBuffer_.size()));
      if (!visit(runBuffer_.data(), size_t(n))) return false;
      length -= n;
    }
    return true;
  }

  // ---- Transform ---------------------------------------------------------------------------
  // Copies the range into fresh add-store room and applies op to it, a block at a time so
  // that op finds the bytes the copy just wrote still in the cache.
  bool CopyTransformed(int64_t offset, int64_t length, const TransformOp& op, Piece* out) {
    const int64_t start = add_->Length();
    for (int64_t done = 0; done < length;) {
      const size_t wanted = size_t(std::min<int64_t>(length - done, AddStore::kMaxChunk));
      size_t got = 0;
      uint8_t* room = add_->Room(wanted, &got);
      if (got < wanted && got % 2 == 1) --got;  // parts but the last are even
      for (size_t k = 0; k < got; k += kTransformBlock) {  // the block is even
        const size_t n = std::min(kTransformBlock, got - k);
        if (!Read(offset + done + int64_t(k), room + k, n)) return false;
        op(room + k, n, done + int64_t(k));
      }
      add_->Commit(got);
      done += int64_t(got);
      add_->SpillIfOver();
    }
    *out = Piece::Add(start, length);
    return true;
  }

  // ---- Splicing ----------------------------------------------------------------------------
  // Whether p is a piece this store could have given out.
  bool Valid(const Piece& p) const {
    if (p.length < 0) return false;
    switch (p.kind()) {
      case Piece::kSource:
        return source_ && p.offset() <= source_->Length() - p.length;
      case Piece::kAdd:
        return p.offset() <= add_->Length() - p.length;
      case Piece::kRun:
        return (p.where & Piece::kOffsetMask) <= 0xFF;
      default:
        return false;
    }
  }

  bool SpliceOrThrow(int64_t offset, int64_t eraseLength, const PieceList& insert,
                     PieceList* removed) {
    if (!Inside(offset, eraseLength, Length())) return false;
    int64_t added = 0;
    for (const Piece& p : insert) {
      if (!Valid(p) || p.length > kMaxLength - added) return false;
      added += p.length;
    }
    if (added > kMaxLength - (Length() - eraseLength)) return false;

    budget_.Take();
    PieceList ins;  // insert with neighbours that continue each other merged
    ins.reserve(insert.size());
    for (const Piece& p : insert) AppendMerged(&ins, p);
    PieceList gone;
    if (removed) {
      tree_.Visit(offset, eraseLength, [&](const Piece& p) {
        gone.push_back(p);
        return true;
      });
    }
    if (FewPieces(offset, eraseLength) && ins.size() <= kStepwiseLimit) {
      SpliceStepwise(offset, eraseLength, ins);
    } else {
      SpliceByRange(offset, eraseLength, ins);
    }
    if (removed) removed->swap(gone);
    ++generation_;
    return true;
  }

  // Whether [offset, offset + length) holds at most kStepwiseLimit pieces.
  bool FewPieces(int64_t offset, int64_t length) const {
    size_t count = 0;
    return tree_.Visit(offset, length, [&](const Piece&) { return ++count <= kStepwiseLimit; });
  }

  // A few pieces: single-piece steps on the tree, with the spare nodes they need taken first
  // (every step that can split nodes is an insert: two at the range's edges, one per piece).
  void SpliceStepwise(int64_t offset, int64_t eraseLength, const PieceList& ins) {
    tree_.ReserveSpare((ins.size() + 2) * size_t(tree_.Depth() + 2));
    // Nothing below allocates.
    SplitAt(offset + eraseLength);
    SplitAt(offset);
    for (int64_t left = eraseLength; left > 0;) left -= tree_.RemoveAt(offset).length;
    InsertAndMerge(offset, ins, nullptr);
  }

  // Many pieces: the range's pieces go a node at a time, and many new ones go in as whole
  // leaves, built (with the spare nodes) before the tree changes.
  void SpliceByRange(int64_t offset, int64_t eraseLength, const PieceList& ins) {
    PieceTree::LeafRun run;
    const bool asLeaves = ins.size() > kStepwiseLimit;
    if (asLeaves) tree_.PrepareLeaves(ins, &run);
    const size_t depth = size_t(tree_.Depth() + 2);
    tree_.ReserveSpare(2 * depth + (asLeaves ? tree_.SparesForLeaves(run.leaves.size())
                                             : ins.size() * depth));
    // Nothing below allocates.
    SplitAt(offset + eraseLength);
    SplitAt(offset);
    tree_.EraseRange(offset, eraseLength);
    InsertAndMerge(offset, ins, asLeaves ? &run : nullptr);
  }

  // Puts ins (or its leaves) in at offset and merges across both edges.
  void InsertAndMerge(int64_t offset, const PieceList& ins, PieceTree::LeafRun* run) {
    int64_t at = offset;
    if (run) {
      tree_.InsertLeaves(offset, run);
      at += PiecesLength(ins);
    } else {
      for (const Piece& p : ins) {
        tree_.InsertAt(at, p);
        at += p.length;
      }
    }
    MergeAt(at);
    if (at != offset) MergeAt(offset);
  }

  // Makes offset a piece boundary, cutting the piece that holds it in two.
  void SplitAt(int64_t offset) {
    if (offset <= 0 || offset >= Length()) return;
    int64_t start = 0;
    const Piece p = tree_.At(offset, &start);
    if (start == offset) return;
    tree_.SetLengthAt(start, offset - start);
    tree_.InsertAt(offset, p.Skip(offset - start));
  }

  // Joins the pieces on either side of the boundary at offset when they continue each other.
  void MergeAt(int64_t offset) {
    if (offset <= 0 || offset >= Length()) return;
    int64_t leftStart = 0, rightStart = 0;
    const Piece left = tree_.At(offset - 1, &leftStart);
    const Piece right = tree_.At(offset, &rightStart);
    if (rightStart != offset || !left.Continues(right)) return;
    tree_.RemoveAt(offset);
    tree_.SetLengthAt(leftStart, left.length + right.length);
  }

  ByteStoreLimits limits_;
  SpillFileFactory spillFactory_;
  mutable AllocBudget budget_;
  PieceTree tree_;
  detail::ChunkPool pool_;  // before add_, which gives its chunks back to it
  std::unique_ptr<AddStore> add_;
  std::unique_ptr<ByteSource> source_;
  mutable PageCache cache_;
  mutable bool sourceFailed_ = false;
  mutable std::unique_ptr<uint8_t[]> stream_;  // StreamSource's block
  mutable std::array<uint8_t, 16384> runBuffer_{};
  mutable int runValue_ = 0;  // the buffer starts as zeros
  uint64_t generation_ = 0;
};

// ---- ByteStore: the public calls ------------------------------------------------------------

ByteStore::ByteStore(ByteStoreLimits limits, SpillFileFactory spill)
    : impl_(std::make_unique<Impl>(limits, std::move(spill))) {}
ByteStore::~ByteStore() = default;

void ByteStore::SetSpillFileFactory(SpillFileFactory spill) {
  impl_->SetSpillFactory(std::move(spill));
}

void ByteStore::Clear() { impl_->Reset(nullptr, Impl::FillNothing); }

bool ByteStore::ResetToRun(int64_t length, uint8_t value) {
  if (length < 0 || length > kMaxLength) return false;
  return impl_->Reset(nullptr, [&](AddStore&, PieceList* pieces) {
    if (length > 0) pieces->push_back(Piece::Run(value, length));
    return true;
  });
}

bool ByteStore::ResetToBytes(const uint8_t* bytes, size_t n) {
  if (n > size_t(kMaxLength)) return false;
  return impl_->Reset(nullptr, [&](AddStore& add, PieceList* pieces) {
    if (n > 0) pieces->push_back(Piece::Add(add.Append(bytes, n), int64_t(n)));
    return true;
  });
}

bool ByteStore::ResetToBlock(std::unique_ptr<uint8_t[]> block, size_t n) {
  if (n > size_t(kMaxLength) || (n > 0 && !block)) return false;
  return impl_->Reset(nullptr, [&](AddStore& add, PieceList* pieces) {
    if (n > 0) pieces->push_back(Piece::Add(add.Adopt(std::move(block), n), int64_t(n)));
    return true;
  });
}

bool ByteStore::ResetToLayout(std::unique_ptr<uint8_t[]> block, size_t n, const PieceList& layout) {
  if (n > size_t(kMaxLength) || (n > 0 && !block)) return false;
  int64_t length = 0;
  for (const Piece& p : layout) {
    if (p.length < 0 || p.length > kMaxLength - length) return false;
    const bool valid = p.kind() == Piece::kAdd   ? p.offset() <= int64_t(n) - p.length
                       : p.kind() == Piece::kRun ? (p.where & Piece::kOffsetMask) <= 0xFF
                                                 : false;
    if (!valid) return false;
    length += p.length;
  }
  return impl_->Reset(nullptr, [&](AddStore& add, PieceList* pieces) {
    const int64_t start = add.Adopt(std::move(block), n);
    pieces->reserve(layout.size());
    for (const Piece& p : layout)
      AppendMerged(pieces, p.kind() == Piece::kAdd ? Piece::Add(start + p.offset(), p.length) : p);
    return true;
  });
}

bool ByteStore::ResetToSource(std::unique_ptr<ByteSource> source) {
  if (!source) return false;
  const int64_t length = source->Length();
  if (length < 0 || length > kMaxLength) return false;
  return impl_->Reset(std::move(source), [&](AddStore&, PieceList* pieces) {
    if (length > 0) pieces->push_back(Piece::Source(0, length));
    return true;
  });
}

bool ByteStore::RebaseOnSource(std::unique_ptr<ByteSource> source) {
  if (!source || source->Length() != Length()) return false;
  return impl_->Rebase(std::move(source));
}

int64_t ByteStore::Length() const { return impl_->Length(); }
uint64_t ByteStore::Generation() const { return impl_->Generation(); }

bool ByteStore::Read(int64_t offset, uint8_t* out, size_t n) const {
  return impl_->Read(offset, out, n);
}

const uint8_t* ByteStore::View(int64_t offset, size_t n) const {
  return impl_->View(offset, n);
}

bool ByteStore::ReadsFileIn(int64_t offset, int64_t length) const {
  return impl_->ReadsFileIn(offset, length);
}

uint8_t ByteStore::ByteAt(int64_t offset) const {
  uint8_t b = 0;
  impl_->Read(offset, &b, 1);
  return b;
}

bool ByteStore::ForEachSpan(int64_t offset, int64_t length, const SpanVisitor& visit) const {
  return impl_->ForEachSpan(offset, length, visit);
}

bool ByteStore::Replace(int64_t offset, int64_t length, const uint8_t* bytes, size_t n) {
  if (!Inside(offset, length, Length()) || n > size_t(kMaxLength)) return false;
  return impl_->Change(offset, length, [&](Piece* p) {
    *p = Piece::Add(impl_->AddStoreLength(), int64_t(n));
    return n == 0 || impl_->AddToStore(bytes, n, p);
  });
}

bool ByteStore::Fill(int64_t offset, int64_t length, uint8_t value) {
  return impl_->Change(offset, length, [&](Piece* p) {
    *p = Piece::Run(value, length);
    return true;
  });
}

bool ByteStore::InsertRun(int64_t offset, int64_t count, uint8_t value) {
  if (count < 0) return false;
  return impl_->Change(offset, 0, [&](Piece* p) {
    *p = Piece::Run(value, count);
    return true;
  });
}

bool ByteStore::Transform(int64_t offset, int64_t length, const TransformOp& op) {
  return impl_->Change(offset, length, [&](Piece* p) {
    return impl_->TransformToStore(offset, length, op, p);
  });
}

bool ByteStore::SourceFailed() const { return impl_->SourceFailed(); }

bool ByteStore::Pieces(int64_t offset, int64_t length, PieceList* out) const {
  return impl_->Pieces(offset, length, out);
}

bool ByteStore::AddToStore(const uint8_t* bytes, size_t n, Piece* out) {
  return impl_->AddToStore(bytes, n, out);
}

bool ByteStore::TransformToStore(int64_t offset, int64_t length, const TransformOp& op,
                                  Piece* out) {
  return impl_->TransformToStore(offset, length, op, out);
}

bool ByteStore::Splice(int64_t offset, int64_t eraseLength, const PieceList& insert,
                        PieceList* removed) {
  return impl_->Splice(offset, eraseLength, insert, removed);
}

size_t ByteStore::PieceCount() const { return impl_->PieceCount(); }
bool ByteStore::Consistent() const { return impl_->Consistent(); }
size_t ByteStore::AllocatedBytes() const { return impl_->AllocatedBytes(); }
size_t ByteStore::CacheBytes() const { return impl_->CacheBytes(); }
int64_t ByteStore::AddStoreLength() const { return impl_->AddStoreLength(); }
int64_t ByteStore::SpilledBytes() const { return impl_->SpilledBytes(); }
void ByteStore::FailAllocationsAfterForTesting(int64_t count) {
  impl_->FailAllocationsAfter(count);
}

}  // namespace orvel
