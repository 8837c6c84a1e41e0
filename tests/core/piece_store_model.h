// A piece store driven side by side with a plain byte vector, for the differential test and
// the fuzz target. Every change is also kept as an undo step of pieces (the pieces the range
// held before, and after), the way the undo history keeps it, and undo and redo splice them
// back. Each call returns an empty string when store and vector still agree, else what
// differs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/fake_sources.h"
#include "core/store/piece_store.h"

namespace orvel::test {

class StoreModel {
 public:
  using Bytes = std::vector<uint8_t>;

  // The document starts as the bytes of a memory source (or of the add store, when
  // asSource is false), with small limits so that cache eviction and spilling happen.
  StoreModel(const Bytes& start, bool asSource, size_t cacheBytes, int64_t addMemoryBytes)
      : store(ByteStoreLimits{cacheBytes, addMemoryBytes}, MemorySpillFactory(&spill)),
        model(start) {
    if (asSource) {
      store.ResetToSource(std::make_unique<MemorySource>(start, &source));
    } else {
      store.ResetToBytes(start.data(), start.size());
    }
    startPieces = store.PieceCount();
  }

  // kRunPieces replaces the range by a one-byte run piece per byte of bytes (up to 1,200):
  // thousands of pieces at once, whose undo and redo move whole subtrees of the tree.
  enum Op { kReplace, kFill, kInsertRun, kXor, kSwapPairs, kCopyPieces, kRunPieces, kOpCount };

  // One change of the given kind at [offset, offset + length) (clamped into the document),
  // with bytes for kReplace (their count may differ from length) and value for the others.
  // With failAfter >= 0 the store's allocations fail after that many: the change may then be
  // refused, and must leave the content as it was.
  std::string Change(Op op, int64_t offset, int64_t length, const Bytes& bytes, uint8_t value,
                     int64_t failAfter = -1) {
    const int64_t size = int64_t(model.size());
    offset = std::min(std::max<int64_t>(offset, 0), size);
    length = std::min(std::max<int64_t>(length, 0), size - offset);
    Step step{offset, {}, {}, model, {}};
    if (!store.Pieces(offset, length, &step.removed)) return "Pieces refused a range inside";
    Bytes after = model;
    const uint64_t generation = store.Generation();
    store.FailAllocationsAfterForTesting(failAfter);
    const bool done = Apply(op, offset, length, bytes, value, &after);
    store.FailAllocationsAfterForTesting(-1);
    if (!done) {
      if (failAfter < 0) return "a change inside the document was refused";
      return Compare("after a refused change");
    }
    if (store.Generation() == generation) return "the generation did not change";
    model.swap(after);
    const int64_t newLength = int64_t(model.size()) - (size - length);
    if (!store.Pieces(offset, newLength, &step.inserted)) return "Pieces refused a new range";
    step.after = model;
    steps.resize(position);
    steps.push_back(std::move(step));
    ++position;
    return Compare("after a change");
  }

  std::string Undo(int64_t failAfter = -1) {
    if (position == 0) return "";
    const Step& s = steps[position - 1];
    if (!SpliceBack(s.offset, PiecesLength(s.inserted), s.removed, failAfter))
      return Compare("after a refused undo");
    --position;
    model = s.before;
    return Compare("after undo");
  }

  std::string Redo(int64_t failAfter = -1) {
    if (position == steps.size()) return "";
    const Step& s = steps[position];
    if (!SpliceBack(s.offset, PiecesLength(s.removed), s.inserted, failAfter))
      return Compare("after a refused redo");
    ++position;
    model = s.after;
    return Compare("after redo");
  }

  // Reads [offset, offset + length) both by Read and span by span.
  std::string CheckRange(int64_t offset, int64_t length) const {
    const int64_t size = int64_t(model.size());
    offset = std::min(std::max<int64_t>(offset, 0), size);
    length = std::min(std::max<int64_t>(length, 0), size - offset);
    Bytes read(size_t(length) + 1, 0xCC);
    if (!store.Read(offset, read.data(), size_t(length))) return "Read failed";
    if (!std::equal(read.begin(), read.end() - 1, model.begin() + offset)) return "Read differs";
    Bytes spans;
    spans.reserve(size_t(length));
    const bool all = store.ForEachSpan(offset, length, [&](const uint8_t* p, size_t n) {
      if (n == 0) return false;
      spans.insert(spans.end(), p, p + n);
      return true;
    });
    if (!all) return "ForEachSpan stopped";
    if (spans.size() != size_t(length) ||
        !std::equal(spans.begin(), spans.end(), model.begin() + offset))
      return "spans differ";
    if (length > 0 && store.ByteAt(offset) != model[size_t(offset)]) return "ByteAt differs";
    return "";
  }

  std::string Compare(const char* when) const {
    if (!store.Consistent()) return std::string("the tree is not consistent ") + when;
    if (store.Length() != int64_t(model.size())) return std::string("length differs ") + when;
    const std::string range = CheckRange(0, int64_t(model.size()));
    return range.empty() ? range : range + " " + when;
  }

  // Undoes every step; the pieces must then have merged back to the start's.
  std::string UndoAll() {
    while (position > 0) {
      const std::string error = Undo();
      if (!error.empty()) return error;
    }
    if (store.PieceCount() != startPieces) return "pieces did not merge back after undo";
    return "";
  }

  SourceLog source;
  SpillLog spill;
  ByteStore store;
  Bytes model;
  size_t startPieces = 0;

 private:
  struct Step {
    int64_t offset;
    PieceList removed, inserted;
    Bytes before, after;
  };

  bool SpliceBack(int64_t offset, int64_t eraseLength, const PieceList& insert,
                  int64_t failAfter) {
    store.FailAllocationsAfterForTesting(failAfter);
    PieceList back;
    const bool done = store.Splice(offset, eraseLength, insert, &back);
    store.FailAllocationsAfterForTesting(-1);
    return done;
  }

  bool Apply(Op op, int64_t offset, int64_t length, const Bytes& bytes, uint8_t value,
             Bytes* after) {
    auto at = after->begin() + offset;
    switch (op) {
      case kReplace:
        if (!store.Replace(offset, length, bytes.data(), bytes.size())) return false;
        at = after->erase(at, at + length);
        after->insert(at, bytes.begin(), bytes.end());
        return true;
      case kFill:
        if (!store.Fill(offset, length, value)) return false;
        std::fill(at, at + length, value);
        return true;
      case kInsertRun:
        if (!store.InsertRun(offset, length, value)) return false;
        after->insert(at, size_t(length), value);
        return true;
      case kXor:
        if (!store.Transform(offset, length, [value](uint8_t* p, size_t n, int64_t) {
              for (size_t i = 0; i < n; ++i) p[i] ^= value;
            }))
          return false;
        for (int64_t i = 0; i < length; ++i) at[i] ^= value;
        return true;
      case kSwapPairs: {
        bool pairs = true;  // every part but the last is even
        int64_t next = 0;   // parts follow each other
        const bool done = store.Transform(offset, length, [&](uint8_t* p, size_t n, int64_t from) {
          pairs = pairs && next % 2 == 0 && from == next;
          next = from + int64_t(n);
          for (size_t i = 0; i + 1 < n; i += 2) std::swap(p[i], p[i + 1]);
        });
        if (!done) return false;
        if (!pairs || next != length) return false;
        for (int64_t i = 0; i + 1 < length; i += 2) std::swap(at[i], at[i + 1]);
        return true;
      }
      case kCopyPieces: {  // the pieces of [value * 7 % size, ...) inserted at offset
        const int64_t size = int64_t(after->size());
        const int64_t from = size > 0 ? (int64_t(value) * 7) % size : 0;
        const int64_t count = std::min<int64_t>(int64_t(bytes.size()) * 5, size - from);
        PieceList copied;
        if (!store.Pieces(from, count, &copied)) return false;
        if (!store.Splice(offset, length, copied)) return false;
        const Bytes source(after->begin() + from, after->begin() + from + count);
        at = after->erase(after->begin() + offset, after->begin() + offset + length);
        after->insert(at, source.begin(), source.end());
        return true;
      }
      case kRunPieces: {
        const size_t count = std::min<size_t>(bytes.size(), 1200);
        PieceList runs;
        for (size_t i = 0; i < count; ++i) runs.push_back(Piece::Run(bytes[i], 1));
        if (!store.Splice(offset, length, runs)) return false;
        at = after->erase(at, at + length);
        after->insert(at, bytes.begin(), bytes.begin() + ptrdiff_t(count));
        return true;
      }
      default:
        return false;
    }
  }

  std::vector<Step> steps;
  size_t position = 0;
};

}  // namespace orvel::test
