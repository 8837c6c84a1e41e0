// The undo history on pieces: the record codec, the log of records, and the steps.
#include "core/store/piece_history.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace orvel {

namespace {

// ---- The record codec --------------------------------------------------------------------
//
// A record is one step:
//   header byte: bit 6 set for a step of several parts; otherwise bits 0-2 hold the count of
//     removed pieces and bits 3-5 the count of inserted ones (7: a varint count follows), and
//     bit 7 says a length change follows (a step that keeps the length has none);
//   one part: offset, [removed count], [inserted count], [length change], removed pieces,
//     inserted pieces;
//   several: part count, then for each part: its offset past the end of the part before (the
//     first: its offset), removed count, inserted count, length change, removed pieces,
//     inserted pieces;
//   trailer: the record's length before the trailer, a varint written backwards, so the
//     record can be found from its end.
// A length change is inserted length minus removed length, zigzag-coded. A piece is a header
// byte (kind in bits 7-6; bit 5: it starts where the previous piece of its kind in the record
// ended; bits 4-0: its length 1..31, or 0 when a varint length follows), then for a run its
// value, for the others (unless bit 5) the zigzag distance from where the previous piece of
// its kind ended. The first piece of the file is measured from the record's first offset,
// which is where it lies in a document whose lengths never changed; the first piece of the
// add store from 0.

constexpr size_t kMaxVarint = 10;
constexpr size_t kMaxPieceBytes = 1 + 2 * kMaxVarint;
// Header, offset, two counts, length change and trailer of a one-part record, at most.
constexpr size_t kMaxRecordFrame = 1 + 4 * kMaxVarint + kMaxVarint;
constexpr uint8_t kMultiPart = 0x40;
constexpr uint8_t kLengthChange = 0x80;
constexpr uint8_t kContinues = 0x20;
constexpr int64_t kHeaderLengths = 31;
// What one more splice costs against a record's bytes when choosing the shape of a scattered
// replacement: splices per match undo far more slowly than one splice over the span.
constexpr size_t kSpliceWeight = 64;

uint64_t Zigzag(int64_t v) { return (uint64_t(v) << 1) ^ uint64_t(v >> 63); }
int64_t Unzigzag(uint64_t u) { return int64_t(u >> 1) ^ -int64_t(u & 1); }

size_t VarintSize(uint64_t v) {
  size_t n = 1;
  while (v >= 0x80) {
    v >>= 7;
    ++n;
  }
  return n;
}

// Writes to out, or only counts when out is null.
struct Writer {
  uint8_t* out;
  size_t n = 0;
  void Byte(uint8_t b) {
    if (out) out[n] = b;
    ++n;
  }
  void Varint(uint64_t v) {
    while (v >= 0x80) {
      Byte(uint8_t(v | 0x80));
      v >>= 7;
    }
    Byte(uint8_t(v));
  }
  // The varint's groups from the highest to the lowest, so that it reads backwards.
  void ReversedVarint(uint64_t v) {
    uint8_t groups[kMaxVarint];
    size_t k = 0;
    do {
      groups[k++] = uint8_t(v & 0x7F);
      v >>= 7;
    } while (v != 0);
    // Read from the end, each byte but the highest group's says that more come before it.
    for (size_t i = k; i-- > 0;) Byte(uint8_t(groups[i] | (i + 1 < k ? 0x80 : 0)));
  }
};

struct Reader {
  const uint8_t* p;
  const uint8_t* end;
  bool ok = true;
  uint8_t Byte() {
    if (p >= end) {
      ok = false;
      return 0;
    }
    return *p++;
  }
  uint64_t Varint() {
    uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const uint8_t b = Byte();
      v |= uint64_t(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
    }
    ok = false;
    return v;
  }
};

// Reads the varint that ends at end (written by ReversedVarint); *begin receives its start.
uint64_t ReadReversedVarint(const uint8_t* end, const uint8_t* limit, const uint8_t** begin) {
  uint64_t v = 0;
  const uint8_t* p = end;
  for (int shift = 0; shift < 64 && p > limit; shift += 7) {
    const uint8_t b = *--p;
    v |= uint64_t(b & 0x7F) << shift;
    if (!(b & 0x80)) break;
  }
  *begin = p;
  return v;
}

// Where the previous piece of each kind ended, within one record.
struct Context {
  int64_t sourceEnd;
  int64_t addEnd = 0;
};

void PutPiece(Writer& w, Context& c, const Piece& p) {
  const Piece::Kind kind = p.kind();
  uint8_t header = uint8_t(kind << 6);
  int64_t delta = 0;
  if (kind == Piece::kSource) {
    delta = p.offset() - c.sourceEnd;
    c.sourceEnd = p.offset() + p.length;
  } else if (kind == Piece::kAdd) {
    delta = p.offset() - c.addEnd;
    c.addEnd = p.offset() + p.length;
  }
  if (kind != Piece::kRun && delta == 0) header |= kContinues;
  if (p.length <= kHeaderLengths) header |= uint8_t(p.length);
  w.Byte(header);
  if (p.length > kHeaderLengths) w.Varint(uint64_t(p.length));
  if (kind == Piece::kRun) {
    w.Byte(p.value());
  } else if (delta != 0) {
    w.Varint(Zigzag(delta));
  }
}

Piece GetPiece(Reader& r, Context& c) {
  const uint8_t header = r.Byte();
  const int kind = header >> 6;
  int64_t length = header & kHeaderLengths;
  if (length == 0) length = int64_t(r.Varint());
  if (length <= 0 || length > int64_t(Piece::kOffsetMask)) r.ok = false;
  if (kind == Piece::kRun) return Piece::Run(r.Byte(), length);
  const int64_t delta = (header & kContinues) ? 0 : Unzigzag(r.Varint());
  int64_t& end = kind == Piece::kSource ? c.sourceEnd : c.addEnd;
  const int64_t offset = end + delta;
  if (kind == Piece::kRun + 1 || offset < 0) r.ok = false;
  end = offset + length;
  return kind == Piece::kSource ? Piece::Source(offset, length) : Piece::Add(offset, length);
}

int64_t LengthOf(const Piece* p, size_t n) {
  int64_t total = 0;
  for (size_t i = 0; i < n; ++i) total += p[i].length;
  return total;
}

size_t AddBytesOf(const Piece* p, size_t n) {
  size_t total = 0;
  for (size_t i = 0; i < n; ++i)
    if (p[i].kind() == Piece::kAdd) total += size_t(p[i].length);
  return total;
}

// Appends p to list, merged into the last piece when it continues that one.
void AppendMerged(PieceList* list, const Piece& p) {
  if (p.length <= 0) return;
  if (!list->empty() && list->back().Continues(p)) {
    list->back().length += p.length;
  } else {
    list->push_back(p);
  }
}

// Walks a list of pieces that lie one after another, taking or skipping bytes from the front.
class PieceCursor {
 public:
  explicit PieceCursor(const PieceList& pieces) : pieces_(pieces) {}
  void Take(int64_t n, PieceList* out) {
    while (n > 0 && i_ < pieces_.size()) {
      Piece p = pieces_[i_].Skip(used_);
      const int64_t k = std::min(n, p.length);
      p.length = k;
      AppendMerged(out, p);
      Advance(k);
      n -= k;
    }
  }
  void Skip(int64_t n) {
    while (n > 0 && i_ < pieces_.size()) {
      const int64_t k = std::min(n, pieces_[i_].length - used_);
      Advance(k);
      n -= k;
    }
  }

 private:
  void Advance(int64_t k) {
    used_ += k;
    if (used_ == pieces_[i_].length) {
      ++i_;
      used_ = 0;
    }
  }
  const PieceList& pieces_;
  size_t i_ = 0;
  int64_t used_ = 0;
};

uint8_t* AllocateLog(size_t length) { return new (std::nothrow) uint8_t[length]; }
PieceHistory::Allocator allocateLog = &AllocateLog;

bool Inside(int64_t offset, int64_t length, int64_t size) {
  return offset >= 0 && length >= 0 && offset <= size && length <= size - offset;
}

}  // namespace

void PieceHistory::SetAllocatorForTesting(Allocator allocate) {
  allocateLog = allocate ? allocate : &AllocateLog;
}

// ---- Decoded records ---------------------------------------------------------------------

struct PieceHistory::Part {
  int64_t offset;
  int64_t removedLength, insertedLength;
  size_t removedBegin, removedEnd;    // in Decoded::removed (when kept)
  size_t insertedBegin, insertedEnd;  // in Decoded::inserted (when kept)
};

struct PieceHistory::Decoded {
  std::vector<Part> parts;
  PieceList removed, inserted;
  size_t bytes = 0;  // the whole record, once read to its end
  size_t removedAddBytes = 0;
  bool multiPart = false;

  void Reset() {
    parts.clear();
    removed.clear();
    inserted.clear();
    bytes = removedAddBytes = 0;
  }
  // Scratch lists that grew large for one step are given back.
  void Trim() {
    constexpr size_t kKeep = 4096;
    if (removed.capacity() > kKeep) PieceList().swap(removed);
    if (inserted.capacity() > kKeep) PieceList().swap(inserted);
    if (parts.capacity() > kKeep) std::vector<Part>().swap(parts);
  }
};

namespace {

struct Encoded {
  size_t bytes = 0;
  size_t removedAddBytes = 0;
};

// One part of a record as EncodeRecord takes it: where it is, the pieces it removed and the
// pieces it put in.
struct RecordPart {
  int64_t offset;
  const Piece* removed;
  size_t removedCount;
  const Piece* inserted;
  size_t insertedCount;
};

// parts(emit) calls emit with each RecordPart of the record, in order.
template <typename Parts>
Encoded EncodeRecord(uint8_t* out, size_t partCount, const Parts& parts) {
  Writer w{out};
  Encoded e;
  Context c{0};
  bool first = true;
  int64_t previousEnd = 0;
  parts([&](const auto& v) {
    const int64_t removedLength = LengthOf(v.removed, v.removedCount);
    const int64_t insertedLength = LengthOf(v.inserted, v.insertedCount);
    const int64_t change = insertedLength - removedLength;
    if (partCount == 1) {
      const auto count = [](size_t n) { return uint8_t(std::min<size_t>(n, 7)); };
      w.Byte(uint8_t(count(v.removedCount) | count(v.insertedCount) << 3 |
                     (change != 0 ? kLengthChange : 0)));
      w.Varint(uint64_t(v.offset));
      if (v.removedCount >= 7) w.Varint(v.removedCount);
      if (v.insertedCount >= 7) w.Varint(v.insertedCount);
      if (change != 0) w.Varint(Zigzag(change));
    } else {
      if (first) {
        w.Byte(kMultiPart);
        w.Varint(partCount);
      }
      w.Varint(uint64_t(first ? v.offset : v.offset - previousEnd));
      w.Varint(v.removedCount);
      w.Varint(v.insertedCount);
      w.Varint(Zigzag(change));
    }
    if (first) c.sourceEnd = v.offset;
    first = false;
    previousEnd = v.offset + insertedLength;
    for (size_t i = 0; i < v.removedCount; ++i) PutPiece(w, c, v.removed[i]);
    for (size_t i = 0; i < v.insertedCount; ++i) PutPiece(w, c, v.inserted[i]);
    e.removedAddBytes += AddBytesOf(v.removed, v.removedCount);
  });
  const size_t body = w.n;
  w.ReversedVarint(body);
  e.bytes = w.n;
  return e;
}

}  // namespace

// Reads the record at p (its bytes end at or before end). keep* say which piece lists to
// keep; with stopAfterRemoved a one-part record is read only up to its removed pieces (what an
// undo needs), and d->bytes stays unknown. False when the record does not read back whole.
static bool DecodeRecord(const uint8_t* p, const uint8_t* end, bool keepRemoved,
                         bool keepInserted, bool stopAfterRemoved, PieceHistory::Decoded* d) {
  d->Reset();
  Reader r{p, end};
  const uint8_t header = r.Byte();
  d->multiPart = (header & kMultiPart) != 0;
  const uint64_t partCount = d->multiPart ? r.Varint() : 1;
  if (!r.ok || partCount == 0 || partCount > uint64_t(end - p)) return false;
  if (d->multiPart) {
    keepRemoved = keepInserted = true;
    stopAfterRemoved = false;
    d->parts.reserve(size_t(partCount));
  }
  Context c{0};
  int64_t previousEnd = 0;
  for (uint64_t k = 0; k < partCount && r.ok; ++k) {
    PieceHistory::Part part{};
    uint64_t removedCount, insertedCount;
    int64_t change = 0;
    if (!d->multiPart) {
      part.offset = int64_t(r.Varint());
      removedCount = header & 7;
      insertedCount = (header >> 3) & 7;
      if (removedCount == 7) removedCount = r.Varint();
      if (insertedCount == 7) insertedCount = r.Varint();
      if (header & kLengthChange) change = Unzigzag(r.Varint());
    } else {
      const int64_t field = int64_t(r.Varint());
      part.offset = k == 0 ? field : previousEnd + field;
      removedCount = r.Varint();
      insertedCount = r.Varint();
      change = Unzigzag(r.Varint());
    }
    if (!r.ok || removedCount > uint64_t(end - r.p) || insertedCount > uint64_t(end - r.p))
      return false;
    if (k == 0) c.sourceEnd = part.offset;
    part.removedBegin = d->removed.size();
    for (uint64_t i = 0; i < removedCount; ++i) {
      const Piece piece = GetPiece(r, c);
      part.removedLength += piece.length;
      if (piece.kind() == Piece::kAdd) d->removedAddBytes += size_t(piece.length);
      if (keepRemoved) d->removed.push_back(piece);
    }
    part.removedEnd = d->removed.size();
    part.insertedLength = part.removedLength + change;
    part.insertedBegin = d->inserted.size();
    if (!stopAfterRemoved) {
      int64_t inserted = 0;
      for (uint64_t i = 0; i < insertedCount; ++i) {
        const Piece piece = GetPiece(r, c);
        inserted += piece.length;
        if (keepInserted) d->inserted.push_back(piece);
      }
      if (inserted != part.insertedLength) return false;
    }
    part.insertedEnd = d->inserted.size();
    previousEnd = part.offset + part.insertedLength;
    if (part.offset < 0 || part.insertedLength < 0) return false;
    d->parts.push_back(part);
  }
  if (!r.ok) return false;
  if (!stopAfterRemoved) {
    const size_t body = size_t(r.p - p);
    d->bytes = body + VarintSize(body);
    if (d->bytes > size_t(end - p)) return false;
  }
  return true;
}

// ---- The log -----------------------------------------------------------------------------
//
// Records one after another at 64-bit positions counted from the log's beginning, in chunks
// that never move; every record lies within one chunk (one larger than a chunk gets a chunk
// of its own size).
class PieceHistory::Log {
 public:
  static constexpr size_t kChunk = size_t{64} << 10;

  uint64_t Front() const { return front_; }
  uint64_t End() const { return end_; }

  void Clear() {
    while (!chunks_.empty()) {
      Spare(std::move(chunks_.back()));
      chunks_.pop_back();
    }
    front_ = end_ = 0;
  }

  // The bytes from pos to the end of the chunk holding pos (pos < End()).
  const uint8_t* At(uint64_t pos, const uint8_t** end) const {
    const Chunk& c = ChunkHolding(pos);
    *end = c.bytes.get() + c.used;
    return c.bytes.get() + (pos - c.start);
  }
  // The start of the chunk holding the byte before pos (Front() < pos <= End()).
  const uint8_t* ChunkBegin(uint64_t pos, const uint8_t** at) const {
    const Chunk& c = ChunkHolding(pos - 1);
    *at = c.bytes.get() + (pos - c.start);
    return c.bytes.get();
  }

  // Whether n bytes can be appended at `at` once the log is cut there: room in the chunk
  // that would be the last, a spare chunk, or a chunk allocated now (and kept as a spare).
  // Changes no record.
  bool Reserve(uint64_t at, size_t n) {
    if (RoomAt(at) >= n) return true;
    for (const Chunk& c : spare_)
      if (c.capacity >= n) return true;
    Chunk c;
    c.capacity = std::max(kChunk, n);
    c.bytes.reset(allocateLog(c.capacity));
    if (!c.bytes) return false;
    spare_.push_back(std::move(c));
    return true;
  }

  // Cuts the log at `at` and gives room for n bytes there (after Reserve); Commit then makes
  // the bytes written part of the log.
  uint8_t* Append(uint64_t at, size_t n) {
    CutAt(at);
    if (!chunks_.empty()) {
      Chunk& last = chunks_.back();
      if (last.capacity - last.used >= n) return last.bytes.get() + last.used;
    }
    Chunk c;
    if (!TakeSpare(n, &c)) return nullptr;
    c.start = end_;
    c.used = 0;
    chunks_.push_back(std::move(c));
    return chunks_.back().bytes.get();
  }
  void Commit(size_t n) {
    chunks_.back().used += n;
    end_ += n;
    TrimSpare();
  }

  // Forgets every record from at on.
  void CutAt(uint64_t at) {
    while (!chunks_.empty() && chunks_.back().start >= at) {
      Spare(std::move(chunks_.back()));
      chunks_.pop_back();
    }
    if (!chunks_.empty() && chunks_.back().start + chunks_.back().used > at)
      chunks_.back().used = size_t(at - chunks_.back().start);
    end_ = std::max(at, front_);
  }

  // Forgets every record before at.
  void DropBefore(uint64_t at) {
    front_ = at;
    while (!chunks_.empty() && chunks_.front().start + chunks_.front().used <= at &&
           !(chunks_.size() == 1 && at == end_)) {
      Spare(std::move(chunks_.front()));
      chunks_.pop_front();
    }
    TrimSpare();
  }

  size_t Allocated() const {
    size_t total = 0;
    for (const Chunk& c : chunks_) total += c.capacity;
    for (const Chunk& c : spare_) total += c.capacity;
    return total;
  }

 private:
  struct Chunk {
    std::unique_ptr<uint8_t[]> bytes;
    uint64_t start = 0;
    size_t used = 0;
    size_t capacity = 0;
  };

  const Chunk& ChunkHolding(uint64_t pos) const {
    auto it = std::upper_bound(chunks_.begin(), chunks_.end(), pos,
                               [](uint64_t p, const Chunk& c) { return p < c.start; });
    return *(it - 1);
  }
  // Room after at in the chunk that holds the byte before it (0 when there is none).
  size_t RoomAt(uint64_t at) const {
    if (chunks_.empty() || at <= chunks_.front().start) return 0;
    const Chunk& c = ChunkHolding(at - 1);
    const uint64_t limit = c.start + c.capacity;
    return at <= limit ? size_t(limit - at) : 0;
  }
  void Spare(Chunk&& c) {
    c.start = 0;
    c.used = 0;
    spare_.push_back(std::move(c));
  }
  bool TakeSpare(size_t n, Chunk* out) {
    auto best = spare_.end();
    for (auto it = spare_.begin(); it != spare_.end(); ++it)
      if (it->capacity >= n && (best == spare_.end() || it->capacity < best->capacity)) best = it;
    if (best != spare_.end()) {
      *out = std::move(*best);
      spare_.erase(best);
      return true;
    }
    out->capacity = std::max(kChunk, n);
    out->bytes.reset(allocateLog(out->capacity));
    return out->bytes != nullptr;
  }
  // One spare chunk of the usual size is kept for the next records; the rest go.
  void TrimSpare() {
    bool kept = false;
    for (auto it = spare_.begin(); it != spare_.end();) {
      if (!kept && it->capacity == kChunk) {
        kept = true;
        ++it;
      } else {
        it = spare_.erase(it);
      }
    }
  }

  std::deque<Chunk> chunks_;
  std::vector<Chunk> spare_;
  uint64_t front_ = 0;
  uint64_t end_ = 0;
};

// ---- The history -------------------------------------------------------------------------

PieceHistory::~PieceHistory() = default;

PieceHistory::PieceHistory(std::unique_ptr<PieceTarget> target)
    : target_(std::move(target)),
      log_(std::make_unique<Log>()),
      scratch_(std::make_unique<Decoded>()) {}

void PieceHistory::SwapContent(PieceHistory& other) noexcept {
  using std::swap;
  swap(log_, other.log_);
  swap(scratch_, other.scratch_);
  swap(removed_, other.removed_);
  swap(inserted_, other.inserted_);
  swap(first_, other.first_);
  swap(position_, other.position_);
  swap(stored_, other.stored_);
  swap(cursor_, other.cursor_);
  swap(savePoint_, other.savePoint_);
  swap(usedDone_, other.usedDone_);
  swap(usedRedo_, other.usedRedo_);
  swap(testCap_, other.testCap_);
  swap(lastScatterParts_, other.lastScatterParts_);
  swap(scatterShape_, other.scatterShape_);
  swap(open_, other.open_);
  swap(openStart_, other.openStart_);
  swap(openLength_, other.openLength_);
  swap(openRemoved_, other.openRemoved_);
  swap(openCost_, other.openCost_);
  swap(cellEdited_, other.cellEdited_);
  swap(cellBefore_, other.cellBefore_);
  swap(cellAdded_, other.cellAdded_);
  swap(cellInserted_, other.cellInserted_);
  swap(writtenCell_, other.writtenCell_);
  swap(written_, other.written_);
}

namespace {
// A one-part record from three lists.
struct OnePart {
  int64_t offset;
  const PieceList& removed;
  const PieceList& inserted;
  template <typename F>
  void operator()(F&& emit) const {
    const RecordPart v{offset, removed.data(), removed.size(), inserted.data(), inserted.size()};
    emit(v);
  }
};
}  // namespace

size_t PieceHistory::Cap() const {
  if (testCap_ > 0) return testCap_;
  return std::max(kMinCap, size_t(std::max<int64_t>(target_->Length(), 0))) + kRecordRoom;
}

size_t PieceHistory::AllocatedBytes() const {
  size_t total = (log_ ? log_->Allocated() : 0) +
                 (openRemoved_.capacity() + removed_.capacity() + inserted_.capacity()) *
                     sizeof(Piece);
  if (scratch_) {
    total += (scratch_->removed.capacity() + scratch_->inserted.capacity()) * sizeof(Piece) +
             scratch_->parts.capacity() * sizeof(Part);
  }
  return total;
}

void PieceHistory::Clear(bool atSavePoint) {
  log_->Clear();
  first_ = position_ = stored_ = 0;
  cursor_ = 0;
  usedDone_ = usedRedo_ = openCost_ = 0;
  open_ = false;
  openRemoved_.clear();
  ForgetCell();
  savePoint_ = atSavePoint ? 0 : kUnreachable;
  scratch_->Trim();
}

void PieceHistory::SetSavePoint() {
  CloseTyping();
  ForgetCell();
  savePoint_ = position_;
}

bool PieceHistory::CanKeep(size_t bound, size_t cost) {
  return cost <= Cap() && log_->Reserve(cursor_, bound);
}

void PieceHistory::DiscardRedo() {
  if (stored_ > position_ - first_) {
    log_->CutAt(cursor_);
    stored_ = position_ - first_;
    usedRedo_ = 0;
  }
  if (savePoint_ > position_) savePoint_ = kUnreachable;  // it lay on the discarded branch
}

void PieceHistory::DropOldest() {
  const uint8_t* end;
  const uint8_t* p = log_->At(log_->Front(), &end);
  if (!DecodeRecord(p, end, false, false, false, scratch_.get())) {
    Clear(false);
    return;
  }
  usedDone_ -= std::min(usedDone_, scratch_->bytes + scratch_->removedAddBytes);
  log_->DropBefore(log_->Front() + scratch_->bytes);
  ++first_;
  --stored_;
  if (savePoint_ < first_) savePoint_ = kUnreachable;  // the state before it is gone
}

void PieceHistory::DropWhileOver(int64_t keepStored) {
  while (MemoryUsed() > Cap() && stored_ > keepStored && position_ - first_ > 0 &&
         (stored_ > 0))
    DropOldest();
}

PieceHistory::Outcome PieceHistory::MakeWithoutUndo(int64_t offset, int64_t eraseLength,
                                                    const std::function<bool(PieceList*)>& make) {
  inserted_.clear();
  if (!make(&inserted_) || !target_->Splice(offset, eraseLength, inserted_, nullptr))
    return Outcome::kFailed;
  // Older steps cannot be undone across a change that was not kept.
  Clear(false);
  return Outcome::kDone;
}

PieceHistory::Outcome PieceHistory::Change(int64_t offset, int64_t eraseLength,
                                           const PieceList& predicted, Keep keep,
                                           const std::function<bool(PieceList*)>& make) {
  try {
    CloseTyping();
    ForgetCell();
    if (!Inside(offset, eraseLength, target_->Length())) return Outcome::kFailed;
    if (keep == Keep::kWithoutUndo) return MakeWithoutUndo(offset, eraseLength, make);
    removed_.clear();
    if (eraseLength > 0 && !target_->Pieces(offset, eraseLength, &removed_))
      return Outcome::kFailed;
    // Sized with the pieces to come, or, for new bytes whose place in the add store is not
    // known yet, a piece as far into it as can be: the record written then is no larger.
    inserted_ = predicted;
    for (Piece& p : inserted_)
      if (p.kind() == Piece::kAdd) p = Piece::Add(int64_t(Piece::kOffsetMask) - p.length, p.length);
    const Encoded sized = EncodeRecord(nullptr, 1, OnePart{offset, removed_, inserted_});
    const size_t bound = sized.bytes;
    if (!CanKeep(bound, bound + sized.removedAddBytes)) return Outcome::kTooLarge;
    inserted_.clear();
    if (!make(&inserted_) || !target_->Splice(offset, eraseLength, inserted_, nullptr))
      return Outcome::kFailed;
    DiscardRedo();
    uint8_t* room = log_->Append(cursor_, bound);
    if (!room) {  // not reached after CanKeep; should it be, the change stays without undo
      Clear(false);
      return Outcome::kDone;
    }
    const Encoded e = EncodeRecord(room, 1, OnePart{offset, removed_, inserted_});
    log_->Commit(e.bytes);
    cursor_ += e.bytes;
    ++stored_;
    ++position_;
    usedDone_ += e.bytes + e.removedAddBytes;
    DropWhileOver(1);
    return Outcome::kDone;
  } catch (const std::bad_alloc&) {
    return Outcome::kTooLarge;
  }
}

PieceHistory::Outcome PieceHistory::Replace(int64_t offset, int64_t length, const uint8_t* bytes,
                                            size_t n, Keep keep) {
  if (length == 0 && n == 0) return Inside(offset, 0, target_->Length()) ? Outcome::kDone : Outcome::kFailed;
  if (n > 0 && !bytes) return Outcome::kFailed;
  PieceList predicted;
  if (n > 0) predicted.push_back(Piece::Add(0, int64_t(n)));
  return Change(offset, length, predicted, keep, [&](PieceList* ins) {
    if (n == 0) return true;
    Piece p{};
    if (!target_->AddToStore(bytes, n, &p)) return false;
    ins->push_back(p);
    return true;
  });
}

PieceHistory::Outcome PieceHistory::Fill(int64_t offset, int64_t length, uint8_t value, Keep keep) {
  if (length == 0) return Inside(offset, 0, target_->Length()) ? Outcome::kDone : Outcome::kFailed;
  return Change(offset, length, {Piece::Run(value, length)}, keep, [&](PieceList* ins) {
    ins->push_back(Piece::Run(value, length));
    return true;
  });
}

PieceHistory::Outcome PieceHistory::InsertRun(int64_t offset, int64_t count, uint8_t value,
                                              Keep keep) {
  if (count < 0) return Outcome::kFailed;
  if (count == 0) return Inside(offset, 0, target_->Length()) ? Outcome::kDone : Outcome::kFailed;
  return Change(offset, 0, {Piece::Run(value, count)}, keep, [&](PieceList* ins) {
    ins->push_back(Piece::Run(value, count));
    return true;
  });
}

PieceHistory::Outcome PieceHistory::Transform(int64_t offset, int64_t length,
                                              const PieceTarget::TransformOp& op, Keep keep) {
  if (length == 0) return Inside(offset, 0, target_->Length()) ? Outcome::kDone : Outcome::kFailed;
  return Change(offset, length, {Piece::Add(0, length)}, keep, [&](PieceList* ins) {
    Piece p{};
    if (!target_->TransformToStore(offset, length, op, &p)) return false;
    if (p.length > 0) ins->push_back(p);
    return true;
  });
}

PieceHistory::Outcome PieceHistory::ReplaceAll(const ScatteredReplace& r, Keep keep) {
  try {
    CloseTyping();
    ForgetCell();
    lastScatterParts_ = 0;
    const int64_t length = target_->Length();
    const int64_t m = r.eraseLength;
    if (r.count == 0) return Outcome::kDone;
    if (!r.offsets || m < 0 || (r.n > 0 && !r.bytes) || r.n > size_t(Piece::kOffsetMask))
      return Outcome::kFailed;
    for (size_t i = 0; i < r.count; ++i) {
      const int64_t o = r.offsets[i];
      if (!Inside(o, m, length)) return Outcome::kFailed;
      if (i > 0 && (o <= r.offsets[i - 1] || o - r.offsets[i - 1] < m)) return Outcome::kFailed;
    }
    if (m == 0 && r.n == 0) return Outcome::kDone;
    const int64_t n = int64_t(r.n);
    const int64_t lo = r.offsets[0], hi = r.offsets[r.count - 1] + m;
    if (n > m && int64_t(r.count) > (int64_t(Piece::kOffsetMask) - length) / (n - m))
      return Outcome::kFailed;

    removed_.clear();
    if (hi > lo && !target_->Pieces(lo, hi - lo, &removed_)) return Outcome::kFailed;

    // The replacement's pieces: one piece shared by every match, or, with a mask, one piece
    // per match cut from one copy of all of them.
    Piece replacement{};
    const bool masked = r.mask != nullptr && r.n > 0;
    if (masked) {
      if (r.count > size_t(Piece::kOffsetMask) / r.n) return Outcome::kFailed;
      std::vector<uint8_t> all(r.count * r.n);
      const size_t old = size_t(std::min(m, n));
      for (size_t i = 0; i < r.count; ++i) {
        uint8_t* out = all.data() + i * r.n;
        if (old > 0 && !target_->Read(r.offsets[i], out, old)) return Outcome::kFailed;
        for (size_t k = 0; k < r.n; ++k)
          out[k] = k < old ? uint8_t((out[k] & ~r.mask[k]) | (r.bytes[k] & r.mask[k])) : r.bytes[k];
      }
      if (!target_->AddToStore(all.data(), all.size(), &replacement)) return Outcome::kFailed;
    } else if (r.n > 0) {
      if (!target_->AddToStore(r.bytes, r.n, &replacement)) return Outcome::kFailed;
    }
    const auto pieceFor = [&](size_t i) {
      Piece p = masked ? replacement.Skip(int64_t(i) * n) : replacement;
      p.length = n;
      return p;
    };

    // The span's new pieces: what lies between the matches, and the replacements.
    inserted_.clear();
    {
      PieceCursor cursor(removed_);
      int64_t at = lo;
      for (size_t i = 0; i < r.count; ++i) {
        cursor.Take(r.offsets[i] - at, &inserted_);
        if (n > 0) AppendMerged(&inserted_, pieceFor(i));
        cursor.Skip(m);
        at = r.offsets[i] + m;
      }
    }
    if (keep == Keep::kWithoutUndo) {
      if (!target_->Splice(lo, hi - lo, inserted_, nullptr)) return Outcome::kFailed;
      Clear(false);
      return Outcome::kDone;
    }

    // The step as one part per match: each where it lies once the matches before it are
    // replaced, with the pieces the match held.
    PieceList matchRemoved;
    const auto perMatch = [&](const auto& emit) {
      PieceCursor cursor(removed_);
      int64_t at = lo;
      Piece one{};
      for (size_t i = 0; i < r.count; ++i) {
        cursor.Skip(r.offsets[i] - at);
        matchRemoved.clear();
        cursor.Take(m, &matchRemoved);
        at = r.offsets[i] + m;
        if (n > 0) one = pieceFor(i);
        const RecordPart v{r.offsets[i] + int64_t(i) * (n - m), matchRemoved.data(),
                           matchRemoved.size(), &one, size_t(n > 0 ? 1 : 0)};
        emit(v);
      }
    };
    const OnePart span{lo, removed_, inserted_};
    const Encoded spanSize = EncodeRecord(nullptr, 1, span);
    const Encoded matchSize =
        r.count > 1 ? EncodeRecord(nullptr, r.count, perMatch) : Encoded{SIZE_MAX / 4, 0};
    bool byMatch = matchSize.bytes + matchSize.removedAddBytes + r.count * kSpliceWeight <
                   spanSize.bytes + spanSize.removedAddBytes + kSpliceWeight;
    if (scatterShape_ != ScatterShape::kCheaper && r.count > 1)
      byMatch = scatterShape_ == ScatterShape::kPerMatch;
    const Encoded& chosen = byMatch ? matchSize : spanSize;
    if (!CanKeep(chosen.bytes, chosen.bytes + chosen.removedAddBytes)) return Outcome::kTooLarge;
    if (!target_->Splice(lo, hi - lo, inserted_, nullptr)) return Outcome::kFailed;
    DiscardRedo();
    uint8_t* room = log_->Append(cursor_, chosen.bytes);
    if (!room) {
      Clear(false);
      return Outcome::kDone;
    }
    const Encoded e = byMatch ? EncodeRecord(room, r.count, perMatch) : EncodeRecord(room, 1, span);
    log_->Commit(e.bytes);
    cursor_ += e.bytes;
    ++stored_;
    ++position_;
    usedDone_ += e.bytes + e.removedAddBytes;
    lastScatterParts_ = byMatch ? r.count : 1;
    if (inserted_.capacity() > 4096) PieceList().swap(inserted_);
    if (removed_.capacity() > 4096) PieceList().swap(removed_);
    DropWhileOver(1);
    return Outcome::kDone;
  } catch (const std::bad_alloc&) {
    return Outcome::kTooLarge;
  }
}

// ---- Typing ------------------------------------------------------------------------------

namespace {
// What a one-cell typing record can take at most: its frame and two pieces.
constexpr size_t kTypedCellBound = kMaxRecordFrame + 2 * kMaxPieceBytes;
}  // namespace

void PieceHistory::OpenTypingStep(int64_t cell, size_t cost) {
  DiscardRedo();
  open_ = true;
  openStart_ = cell;
  openLength_ = 1;
  openCost_ = cost;
  ++position_;
  DropWhileOver(0);
}

PieceHistory::Cover PieceHistory::BeginTypedCell(int64_t cell) {
  try {
    if (!Inside(cell, 1, target_->Length())) return Cover::kFailed;
    PieceList& here = removed_;
    if (!target_->Pieces(cell, 1, &here) || here.size() != 1) return Cover::kFailed;
    const Piece p = here[0];
    const size_t addBytes = p.kind() == Piece::kAdd ? 1 : 0;
    if (open_ && cell >= openStart_ && cell < openStart_ + openLength_) {
      RememberCell(cell, p, false, false);
      return Cover::kHeld;
    }
    if (open_ && cell == openStart_ + openLength_) {
      const bool merges = openRemoved_.back().Continues(p);
      const size_t extra = (merges ? 0 : 2 * kMaxPieceBytes) + addBytes;
      if (MemoryUsed() + extra <= Cap()) {
        AppendMerged(&openRemoved_, p);
        ++openLength_;
        openCost_ += extra;
        RememberCell(cell, p, true, false);
        return Cover::kAdded;
      }
    }
    CloseTyping();
    ForgetCell();
    if (!CanKeep(kTypedCellBound, kTypedCellBound + addBytes)) return Cover::kFailed;
    openRemoved_.assign(1, p);
    writtenCell_ = -1;
    OpenTypingStep(cell, kTypedCellBound + addBytes);
    RememberCell(cell, p, true, false);
    return Cover::kAdded;
  } catch (const std::bad_alloc&) {
    return Cover::kFailed;
  }
}

PieceHistory::Cover PieceHistory::InsertTypedCell(int64_t cell, uint8_t value) {
  try {
    if (!Inside(cell, 0, target_->Length())) return Cover::kFailed;
    const Piece p = Piece::Run(value, 1);
    // The record gains at most one inserted piece, and the byte may go to the add store.
    const size_t extra = kMaxPieceBytes + 1;
    const bool continues = open_ && cell == openStart_ + openLength_ && MemoryUsed() + extra <= Cap();
    if (!continues) {
      CloseTyping();
      ForgetCell();
      if (!CanKeep(kTypedCellBound, kTypedCellBound + 1)) return Cover::kFailed;
    }
    inserted_.assign(1, p);
    if (!target_->Splice(cell, 0, inserted_, nullptr)) return Cover::kFailed;
    writtenCell_ = cell;
    written_ = p;
    if (continues) {
      ++openLength_;
      openCost_ += extra;
    } else {
      openRemoved_.clear();
      OpenTypingStep(cell, kTypedCellBound + 1);
    }
    RememberCell(cell, p, true, true);
    return Cover::kAdded;
  } catch (const std::bad_alloc&) {
    return Cover::kFailed;
  }
}

bool PieceHistory::WriteTypedCell(int64_t cell, uint8_t value, bool complete) {
  try {
    Piece p = Piece::Run(value, 1);
    if (complete && !target_->AddToStore(&value, 1, &p)) return false;
    inserted_.assign(1, p);
    if (!target_->Splice(cell, 1, inserted_, nullptr)) return false;
    writtenCell_ = cell;
    written_ = p;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void PieceHistory::CancelTypedCell(int64_t cell, uint8_t oldByte) {
  try {
    if (cellEdited_ == cell && cellInserted_) {
      // The cell goes out again, and out of the step, which goes too when it holds no more.
      inserted_.clear();
      if (target_->Splice(cell, 1, inserted_, nullptr) && open_ &&
          cell == openStart_ + openLength_ - 1) {
        writtenCell_ = -1;
        if (--openLength_ == 0 && openRemoved_.empty()) {
          open_ = false;
          openCost_ = 0;
          --position_;
        }
      }
    } else if (cellEdited_ == cell) {
      inserted_.assign(1, cellBefore_);
      if (target_->Splice(cell, 1, inserted_, nullptr)) {
        writtenCell_ = cell;
        written_ = cellBefore_;
      }
      if (cellAdded_ && open_ && cell == openStart_ + openLength_ - 1) {
        // The cell leaves the step again: its piece is the last byte of the removed ones.
        Piece& last = openRemoved_.back();
        if (last.kind() == Piece::kAdd && openCost_ > 0) --openCost_;
        if (--last.length == 0) openRemoved_.pop_back();
        if (--openLength_ == 0) {
          open_ = false;
          openCost_ = 0;
          --position_;
        }
      }
    } else {
      WriteTypedCell(cell, oldByte, false);
    }
  } catch (const std::bad_alloc&) {
  }
  ForgetCell();
  CloseTyping();
}

void PieceHistory::CloseTyping() {
  if (!open_) return;
  open_ = false;
  openCost_ = 0;
  try {
    if (openLength_ == 1 && writtenCell_ == openStart_) {
      inserted_.assign(1, written_);
    } else if (!target_->Pieces(openStart_, openLength_, &inserted_)) {
      Clear(false);
      return;
    }
    const OnePart part{openStart_, openRemoved_, inserted_};
    const Encoded sized = EncodeRecord(nullptr, 1, part);
    uint8_t* room = log_->Reserve(cursor_, sized.bytes) ? log_->Append(cursor_, sized.bytes) : nullptr;
    if (!room) {  // memory ran out: the typing stays, without its step
      Clear(false);
      return;
    }
    const Encoded e = EncodeRecord(room, 1, part);
    log_->Commit(e.bytes);
    cursor_ += e.bytes;
    ++stored_;
    usedDone_ += e.bytes + e.removedAddBytes;
    if (openRemoved_.capacity() > 4096) PieceList().swap(openRemoved_);
    openRemoved_.clear();
    DropWhileOver(1);
  } catch (const std::bad_alloc&) {
    Clear(false);
  }
}

// ---- Undo and redo -----------------------------------------------------------------------

bool PieceHistory::ApplyParts(const Decoded& d, bool undo, size_t* done) {
  PieceList& list = removed_;
  const size_t count = d.parts.size();
  for (*done = 0; *done < count; ++*done) {
    const Part& part = d.parts[undo ? count - 1 - *done : *done];
    const PieceList* pieces;
    if (!d.multiPart) {
      pieces = undo ? &d.removed : &d.inserted;
    } else {
      const PieceList& from = undo ? d.removed : d.inserted;
      const size_t b = undo ? part.removedBegin : part.insertedBegin;
      const size_t e = undo ? part.removedEnd : part.insertedEnd;
      list.assign(from.begin() + ptrdiff_t(b), from.begin() + ptrdiff_t(e));
      pieces = &list;
    }
    const int64_t erase = undo ? part.insertedLength : part.removedLength;
    if (!target_->Splice(part.offset, erase, *pieces, nullptr)) return false;
  }
  return true;
}

namespace {
// Whether the parts fit a document of length bytes, made (undo false) or taken back.
bool PartsFit(const std::vector<PieceHistory::Part>& parts, bool undo, int64_t length) {
  const size_t count = parts.size();
  for (size_t k = 0; k < count; ++k) {
    const PieceHistory::Part& p = parts[undo ? count - 1 - k : k];
    const int64_t erase = undo ? p.insertedLength : p.removedLength;
    const int64_t put = undo ? p.removedLength : p.insertedLength;
    if (!Inside(p.offset, erase, length)) return false;
    length += put - erase;
  }
  return true;
}

// The range the parts leave changed, made or taken back.
ChangedRange RangeOf(const std::vector<PieceHistory::Part>& parts, bool undo) {
  const PieceHistory::Part& first = parts.front();
  const PieceHistory::Part& last = parts.back();
  int64_t end = last.offset + last.insertedLength;  // where the last part ends once all are made
  if (undo) {
    int64_t growth = 0;
    for (const PieceHistory::Part& p : parts) growth += p.insertedLength - p.removedLength;
    end -= growth;
  }
  return {first.offset, end - first.offset};
}
}  // namespace

bool PieceHistory::ReadStep(bool undo, Decoded* d) {
  if (!undo) {  // the record that starts at the cursor, with the pieces it puts in
    const uint8_t* end;
    const uint8_t* record = log_->At(cursor_, &end);
    return DecodeRecord(record, end, false, true, false, d) &&
           PartsFit(d->parts, false, target_->Length());
  }
  // The record that ends at the cursor, found from its trailer, with the pieces it removed.
  const uint8_t* at;
  const uint8_t* begin = log_->ChunkBegin(cursor_, &at);
  const uint8_t* trailer;
  const uint64_t body = ReadReversedVarint(at, begin, &trailer);
  if (body > uint64_t(trailer - begin)) return false;
  const uint8_t* record = trailer - body;
  if (!DecodeRecord(record, at, true, false, true, d) || !PartsFit(d->parts, true, target_->Length()))
    return false;
  d->bytes = size_t(at - record);
  // A step of several parts is read whole: should a part fail, those undone are made again.
  return !d->multiPart || DecodeRecord(record, at, true, true, false, d);
}

bool PieceHistory::Step(bool undo, ChangedRange* changed) {
  try {
    CloseTyping();
    ForgetCell();
    if (undo ? !CanUndo() : !CanRedo()) return false;
    Decoded& d = *scratch_;
    if (!ReadStep(undo, &d)) {
      Clear(false);
      return false;
    }
    size_t done = 0;
    if (!ApplyParts(d, undo, &done)) {
      if (done > 0) {  // the parts made so far are taken back, so the step stays whole
        Decoded back = d;
        const auto first = undo ? d.parts.end() - ptrdiff_t(done) : d.parts.begin();
        back.parts.assign(first, first + ptrdiff_t(done));
        size_t n = 0;
        if (!ApplyParts(back, !undo, &n)) Clear(false);
      }
      d.Trim();
      return false;
    }
    const size_t cost = d.bytes + d.removedAddBytes;
    size_t& from = undo ? usedDone_ : usedRedo_;
    size_t& to = undo ? usedRedo_ : usedDone_;
    from -= std::min(from, cost);
    to += cost;
    cursor_ = undo ? cursor_ - d.bytes : cursor_ + d.bytes;
    position_ += undo ? -1 : 1;
    if (changed) *changed = RangeOf(d.parts, undo);
    d.Trim();
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// ---- Across a save -----------------------------------------------------------------------

std::vector<SourceSpan> PieceHistory::KeptSourceSpans() const {
  std::vector<SourceSpan> spans;
  const auto note = [&](const Piece& p) {
    if (p.kind() == Piece::kSource) spans.push_back({p.offset(), p.length});
  };
  for (const Piece& p : openRemoved_) note(p);
  if (cellEdited_ >= 0) note(cellBefore_);
  if (log_) {
    Decoded d;
    for (uint64_t pos = log_->Front(); pos < log_->End();) {
      const uint8_t* end;
      const uint8_t* record = log_->At(pos, &end);
      if (!DecodeRecord(record, end, true, true, false, &d)) break;
      for (const Piece& p : d.removed) note(p);
      for (const Piece& p : d.inserted) note(p);
      pos += d.bytes;
    }
  }
  std::sort(spans.begin(), spans.end(),
            [](const SourceSpan& a, const SourceSpan& b) { return a.offset < b.offset; });
  std::vector<SourceSpan> merged;
  for (const SourceSpan& s : spans) {
    if (!merged.empty() && s.offset <= merged.back().offset + merged.back().length) {
      merged.back().length =
          std::max(merged.back().length, s.offset + s.length - merged.back().offset);
    } else {
      merged.push_back(s);
    }
  }
  return merged;
}

bool PieceHistory::MoveSourceToAdd(const std::vector<SourceCopy>& copies) {
  try {
    std::vector<SourceCopy> sorted = copies;
    std::sort(sorted.begin(), sorted.end(), [](const SourceCopy& a, const SourceCopy& b) {
      return a.span.offset < b.span.offset;
    });
    bool ok = true;
    const auto moved = [&](Piece p) {
      if (p.kind() != Piece::kSource) return p;
      auto it = std::upper_bound(sorted.begin(), sorted.end(), p.offset(),
                                 [](int64_t o, const SourceCopy& c) { return o < c.span.offset; });
      if (it == sorted.begin()) {
        ok = false;
        return p;
      }
      const SourceCopy& c = *(it - 1);
      if (p.offset() + p.length > c.span.offset + c.span.length) {
        ok = false;
        return p;
      }
      return Piece::Add(c.addOffset + (p.offset() - c.span.offset), p.length);
    };

    // Every record read, its pieces swapped, and written to a new log; the old one stays
    // until the new one is whole.
    auto log = std::make_unique<Log>();
    size_t usedDone = 0, usedRedo = 0;
    uint64_t cursor = 0;
    const int64_t done = position_ - first_ - (open_ ? 1 : 0);
    Decoded d;
    int64_t k = 0;
    for (uint64_t pos = log_ ? log_->Front() : 0; log_ && pos < log_->End(); ++k) {
      const uint8_t* end;
      const uint8_t* record = log_->At(pos, &end);
      if (!DecodeRecord(record, end, true, true, false, &d)) return false;
      pos += d.bytes;
      for (Piece& p : d.removed) p = moved(p);
      for (Piece& p : d.inserted) p = moved(p);
      if (!ok) return false;
      const auto parts = [&](const auto& emit) {
        for (const Part& part : d.parts) {
          const RecordPart v{part.offset, d.removed.data() + part.removedBegin,
                             part.removedEnd - part.removedBegin,
                             d.inserted.data() + part.insertedBegin,
                             part.insertedEnd - part.insertedBegin};
          emit(v);
        }
      };
      const size_t bound = EncodeRecord(nullptr, d.parts.size(), parts).bytes;
      if (!log->Reserve(log->End(), bound)) return false;
      uint8_t* room = log->Append(log->End(), bound);
      if (!room) return false;
      const Encoded e = EncodeRecord(room, d.parts.size(), parts);
      log->Commit(e.bytes);
      (k < done ? usedDone : usedRedo) += e.bytes + e.removedAddBytes;
      if (k < done) cursor += e.bytes;
    }
    PieceList openRemoved = openRemoved_;
    for (Piece& p : openRemoved) p = moved(p);
    const Piece cellBefore = cellEdited_ >= 0 ? moved(cellBefore_) : cellBefore_;
    if (!ok) return false;

    log_ = std::move(log);
    cursor_ = cursor;
    usedDone_ = usedDone;
    usedRedo_ = usedRedo;
    openRemoved_.swap(openRemoved);
    cellBefore_ = cellBefore;
    DropWhileOver(1);  // the copies count now
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool PieceHistory::CopyKeptSourceOut(const SourceReader& read) {
  try {
    constexpr size_t kBlock = size_t{1} << 20;
    std::vector<uint8_t> block;
    std::vector<SourceCopy> copies;
    for (const SourceSpan& span : KeptSourceSpans()) {
      // Appended block by block, the copy runs on in the add store from its first piece.
      SourceCopy copy{span, -1};
      for (int64_t done = 0; done < span.length;) {
        const size_t n = size_t(std::min<int64_t>(span.length - done, int64_t(kBlock)));
        block.resize(n);
        Piece p{};
        if (!read(span.offset + done, block.data(), n) || !target_->AddToStore(block.data(), n, &p))
          return false;
        if (copy.addOffset < 0) copy.addOffset = p.offset();
        if (p.offset() != copy.addOffset + done) return false;
        done += int64_t(n);
      }
      copies.push_back(copy);
    }
    return MoveSourceToAdd(copies);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace orvel
