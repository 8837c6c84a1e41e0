// The undo history: steps, the scrap of kept bytes, the save point and the memory cap.
#include "core/history.h"

#include <algorithm>
#include <cstring>
#include <new>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ORVEL_STREAMING_STORES 1
#endif

#include "core/byte_ops.h"
#include "core/grid_state.h"

namespace orvel {

namespace {

// Large ranges are copied and changed in blocks that stay in the cache between the two.
constexpr size_t kBlock = size_t{256} << 10;
// Kept bytes of ranges from kAlignFrom bytes on share their buffer range's address modulo
// kAlign: copies between mutually misaligned addresses run at a third of the speed.
constexpr size_t kAlign = 64;
constexpr size_t kAlignFrom = 4096;
constexpr size_t kMaxSpareChunks = 2;

// The room n kept bytes may take with their alignment padding.
size_t Need(size_t n) { return n >= kAlignFrom ? n + kAlign - 1 : n; }
// Padding before n bytes placed at p so that they share the alignment align.
size_t Pad(const uint8_t* p, size_t align, size_t n) {
  if (n < kAlignFrom) return 0;
  return (align + kAlign - reinterpret_cast<uintptr_t>(p) % kAlign) % kAlign;
}

uint8_t* AllocateScrap(size_t length) { return new (std::nothrow) uint8_t[length]; }
History::Allocator allocateScrap = &AllocateScrap;

// The byte operation a step replays; for the steps that keep their bytes, a code that is no
// operation, with which ApplyByteOp changes nothing.
BufferOp OpCode(StepKind kind) {
  switch (kind) {
    case StepKind::kXor: return kXor;
    case StepKind::kSwapBytes: return kSwapBytes;
    case StepKind::kSwapNibbles: return kSwapNibbles;
    case StepKind::kFill: return kFill;
    case StepKind::kOr: return kOr;
    case StepKind::kAnd: return kAnd;
    case StepKind::kWrite:
    case StepKind::kScatter: break;
  }
  return static_cast<BufferOp>(-1);
}

// Exchanges the n bytes at a and b.
void SwapBytes(uint8_t* a, uint8_t* b, size_t n) {
  uint8_t temp[4096];
  for (size_t i = 0; i < n; i += sizeof temp) {
    const size_t k = std::min(sizeof temp, n - i);
    std::memcpy(temp, a + i, k);
    std::memcpy(a + i, b + i, k);
    std::memcpy(b + i, temp, k);
  }
}

// A kScatter step's bytes in the scrap: count and write length, the offsets, the old bytes.
constexpr size_t kScatterHeader = 2 * sizeof(uint64_t);

void WriteOne(uint8_t* p, const ScatteredWrite& w) {
  if (!w.mask) {
    std::memcpy(p, w.bytes, w.length);
    return;
  }
  for (size_t k = 0; k < w.length; ++k)
    p[k] = static_cast<uint8_t>((p[k] & ~w.mask[k]) | (w.bytes[k] & w.mask[k]));
}

void SwapFew(uint8_t* a, uint8_t* b, size_t n) {
  if (n > 64) return SwapBytes(a, b, n);
  for (size_t k = 0; k < n; ++k) std::swap(a[k], b[k]);
}

int64_t OffsetAt(const uint8_t* offsets, size_t i) {
  int64_t o;
  std::memcpy(&o, offsets + i * sizeof o, sizeof o);
  return o;
}

// Exchanges a kScatter step's kept bytes with the buffer of length bytes: backward (undo) from
// the last write to the first, forward (redo) from the first, so that writes that overlap come
// back in the order they were made. False, with nothing changed, when the step's bytes do not
// describe writes inside the buffer; otherwise the range from the lowest offset to the end of
// the highest write.
bool ExchangeScatter(uint8_t* data, int64_t length, uint8_t* kept, int64_t keptLength,
                     bool backward, ByteRange* changed) {
  if (keptLength < int64_t(kScatterHeader)) return false;
  uint64_t header[2];
  std::memcpy(header, kept, sizeof header);
  const uint64_t count = header[0], m = header[1];
  const uint64_t room = uint64_t(keptLength) - kScatterHeader;
  if (count == 0 || m == 0 || count > room / (sizeof(int64_t) + m) ||
      count * (sizeof(int64_t) + m) != room || m > uint64_t(length))
    return false;
  const uint8_t* offsets = kept + kScatterHeader;
  uint8_t* old = kept + kScatterHeader + count * sizeof(int64_t);
  int64_t lo = INT64_MAX, hi = INT64_MIN;
  for (size_t i = 0; i < count; ++i) {
    const int64_t o = OffsetAt(offsets, i);
    if (o < 0 || o > length - int64_t(m)) return false;
    lo = std::min(lo, o);
    hi = std::max(hi, o);
  }
  if (backward) {
    for (size_t i = count; i-- > 0;) SwapFew(data + OffsetAt(offsets, i), old + i * m, m);
  } else {
    for (size_t i = 0; i < count; ++i) SwapFew(data + OffsetAt(offsets, i), old + i * m, m);
  }
  *changed = {lo, hi - lo + int64_t(m)};
  return true;
}

// Ranges from this size on are far larger than the caches: their kept and new bytes are
// written with streaming stores, which do not read the lines they overwrite first.
constexpr size_t kStreamFrom = size_t{4} << 20;

// Copies the n bytes at p to kept, then gives them their new values: the operation with
// value, or the bytes of a write.
void KeepAndChange(uint8_t* kept, uint8_t* p, size_t n, StepKind kind, uint8_t value,
                   const uint8_t* bytes) {
  size_t i = 0;
#ifdef ORVEL_STREAMING_STORES
  // kept shares p's alignment (see kAlign), so both are 16-byte aligned after the same head.
  const bool stream = n >= kStreamFrom && (kind == StepKind::kFill || kind == StepKind::kOr ||
                                           kind == StepKind::kAnd || kind == StepKind::kWrite) &&
                      reinterpret_cast<uintptr_t>(kept) % 16 == reinterpret_cast<uintptr_t>(p) % 16;
  if (stream) {
    const size_t head = (16 - reinterpret_cast<uintptr_t>(p) % 16) % 16;
    KeepAndChange(kept, p, head, kind, value, bytes);
    const __m128i v = _mm_set1_epi8(static_cast<char>(value));
    for (i = head; i + 16 <= n; i += 16) {
      const __m128i old = _mm_load_si128(reinterpret_cast<const __m128i*>(p + i));
      __m128i now;
      switch (kind) {
        case StepKind::kFill: now = v; break;
        case StepKind::kOr: now = _mm_or_si128(old, v); break;
        case StepKind::kAnd: now = _mm_and_si128(old, v); break;
        default: now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i)); break;
      }
      _mm_stream_si128(reinterpret_cast<__m128i*>(kept + i), old);
      _mm_stream_si128(reinterpret_cast<__m128i*>(p + i), now);
    }
    _mm_sfence();
  }
#endif
  // Otherwise block by block, each block kept and changed while it is still in the cache.
  for (; i < n; i += kBlock) {
    const size_t k = std::min(kBlock, n - i);
    std::memcpy(kept + i, p + i, k);
    if (kind == StepKind::kWrite) std::memcpy(p + i, bytes + i, k);
    else ApplyByteOp(p + i, k, value, OpCode(kind));
  }
}

}  // namespace

void History::SetAllocatorForTesting(Allocator allocate) {
  allocateScrap = allocate ? allocate : &AllocateScrap;
}

void History::Clear(int64_t bufferLength, bool atSavePoint) {
  std::deque<Step>().swap(steps_);
  std::deque<Chunk>().swap(chunks_);
  std::deque<Chunk>().swap(spare_);
  first_ = position_ = 0;
  savePoint_ = atSavePoint ? 0 : kUnreachable;
  used_ = 0;
  bufferLength_ = std::max<int64_t>(bufferLength, 0);
  scrapEnd_ = 0;
  typingOpen_ = false;
}

void History::SetSavePoint() {
  savePoint_ = position_;
  typingOpen_ = false;
}

// A change of the whole buffer can always be kept: the cap leaves room for its record too.
size_t History::Cap() const {
  return std::max(minCap_, static_cast<size_t>(bufferLength_) + sizeof(Step));
}

size_t History::StepCost(StepKind kind, int64_t length) {
  return sizeof(Step) + (KeepsBytes(kind) ? static_cast<size_t>(std::max<int64_t>(length, 0)) : 0);
}

bool History::Fits(StepKind kind, int64_t length) const {
  return length >= 0 && StepCost(kind, length) <= Cap();
}

uint8_t* History::ScrapAt(uint64_t at) {
  // The last chunk that starts at or before the position holds it.
  auto it = std::upper_bound(chunks_.begin(), chunks_.end(), at,
                             [](uint64_t a, const Chunk& c) { return a < c.start; });
  return (it - 1)->bytes.get() + (at - (it - 1)->start);
}

uint64_t History::ScrapEndAtPosition() const {
  if (position_ > first_) {
    const Step& s = steps_[static_cast<size_t>(position_ - first_ - 1)];
    return s.scrap + (KeepsBytes(s.kind) ? s.pad + static_cast<uint64_t>(s.length) : 0);
  }
  return steps_.empty() ? scrapEnd_ : steps_.front().scrap;
}

size_t History::RoomAfterCut(uint64_t end) const {
  if (chunks_.empty()) return 0;
  auto it = std::upper_bound(chunks_.begin(), chunks_.end(), end,
                             [](uint64_t a, const Chunk& c) { return a < c.start; });
  if (it == chunks_.begin()) return 0;
  const Chunk& c = *(it - 1);
  const uint64_t limit = c.start + c.capacity;
  return end <= limit ? static_cast<size_t>(limit - end) : 0;
}

size_t History::LargestChunkFreedBy(size_t cost) const {
  const uint64_t end = ScrapEndAtPosition();
  const size_t kept = static_cast<size_t>(position_ - first_);
  size_t used = used_;
  for (size_t i = kept; i < steps_.size(); ++i) used -= StepCost(steps_[i].kind, steps_[i].length);
  size_t front = 0;
  while (front < kept && used + cost > Cap()) {
    used -= StepCost(steps_[front].kind, steps_[front].length);
    ++front;
  }
  const uint64_t live = front < kept ? steps_[front].scrap : end;
  size_t largest = 0;
  for (const Chunk& c : chunks_)
    if (c.start > end || c.end() <= live) largest = std::max(largest, c.capacity);
  return largest;
}

bool History::Reserve(StepKind kind, int64_t length) {
  if (!Fits(kind, length)) return false;
  if (!KeepsBytes(kind)) return true;
  const size_t need = Need(static_cast<size_t>(length));
  if (RoomAfterCut(ScrapEndAtPosition()) >= need) return true;
  for (const Chunk& c : spare_)
    if (c.capacity >= need) return true;
  if (LargestChunkFreedBy(StepCost(kind, length)) >= need) return true;
  // Allocated before anything is discarded, so that a refusal leaves every step in place.
  Chunk chunk;
  chunk.capacity = std::max(kChunkSize, need);
  chunk.bytes.reset(allocateScrap(chunk.capacity));
  if (!chunk.bytes) return false;
  spare_.push_back(std::move(chunk));
  return true;
}

void History::Spare(Chunk&& chunk) {
  chunk.start = 0;
  chunk.used = 0;
  spare_.push_back(std::move(chunk));
}

bool History::TakeSpare(size_t need, Chunk* chunk) {
  auto best = spare_.end();
  for (auto it = spare_.begin(); it != spare_.end(); ++it)
    if (it->capacity >= need && (best == spare_.end() || it->capacity < best->capacity)) best = it;
  if (best != spare_.end()) {
    *chunk = std::move(*best);
    spare_.erase(best);
    return true;
  }
  chunk->capacity = std::max(kChunkSize, need);
  chunk->bytes.reset(allocateScrap(chunk->capacity));
  return chunk->bytes != nullptr;
}

void History::TrimSpare() {
  std::sort(spare_.begin(), spare_.end(),
            [](const Chunk& a, const Chunk& b) { return a.capacity > b.capacity; });
  size_t held = used_;
  size_t kept = 0;
  for (auto it = spare_.begin(); it != spare_.end();) {
    if (kept < kMaxSpareChunks && held + it->capacity <= Cap()) {
      held += it->capacity;
      ++kept;
      ++it;
    } else {
      it = spare_.erase(it);
    }
  }
}

void History::DiscardRedo() {
  const uint64_t end = ScrapEndAtPosition();
  const size_t keep = static_cast<size_t>(position_ - first_);
  while (steps_.size() > keep) {
    used_ -= StepCost(steps_.back().kind, steps_.back().length);
    steps_.pop_back();
  }
  if (savePoint_ > position_) savePoint_ = kUnreachable;  // it lay on the discarded branch
  // Cut the scrap at end: the chunk holding it stays (its room grows), later ones go.
  while (!chunks_.empty() && chunks_.back().start > end) {
    Spare(std::move(chunks_.back()));
    chunks_.pop_back();
  }
  if (!chunks_.empty() && chunks_.back().end() > end)
    chunks_.back().used = static_cast<size_t>(end - chunks_.back().start);
  scrapEnd_ = end;
}

bool History::AppendScrap(size_t n, size_t align, uint64_t* at, uint8_t* padding) {
  *at = scrapEnd_;
  if (!chunks_.empty()) {
    Chunk& last = chunks_.back();
    const size_t pad = Pad(last.bytes.get() + last.used, align, n);
    if (last.end() == scrapEnd_ && last.capacity - last.used >= n + pad) {
      *padding = static_cast<uint8_t>(pad);
      last.used += pad + n;
      scrapEnd_ += pad + n;
      return true;
    }
    if (last.used == 0) {  // an emptied chunk too small: replaced, as a new chunk starts here
      Spare(std::move(last));
      chunks_.pop_back();
    }
  }
  Chunk chunk;
  if (!TakeSpare(Need(n), &chunk)) return false;
  const size_t pad = Pad(chunk.bytes.get(), align, n);
  chunk.start = scrapEnd_;
  chunk.used = pad + n;
  *padding = static_cast<uint8_t>(pad);
  scrapEnd_ += pad + n;
  chunks_.push_back(std::move(chunk));
  return true;
}

void History::FreeUnusedFrontChunks() {
  // No step refers to bytes before the oldest step's own.
  const uint64_t live = steps_.empty() ? scrapEnd_ : steps_.front().scrap;
  while (!chunks_.empty() && chunks_.front().end() <= live) {
    Spare(std::move(chunks_.front()));
    chunks_.pop_front();
  }
}

void History::DropOldest() {
  used_ -= StepCost(steps_.front().kind, steps_.front().length);
  steps_.pop_front();
  ++first_;
  if (savePoint_ < first_) savePoint_ = kUnreachable;  // the state before it is gone
  FreeUnusedFrontChunks();
}

void History::PushStep(const Step& step) {
  steps_.push_back(step);
  used_ += StepCost(step.kind, step.length);
  ++position_;
  // The newest step always stays: Reserve made sure it fits alone.
  while (used_ > Cap() && steps_.size() > 1) DropOldest();
}

void History::ApplyChange(uint8_t* data, StepKind kind, int64_t offset, int64_t length,
                          uint8_t value, const uint8_t* bytes) {
  if (length <= 0) return;
  uint8_t* p = data + offset;
  const size_t n = static_cast<size_t>(length);
  if (kind == StepKind::kWrite) std::memmove(p, bytes, n);
  else ApplyByteOp(p, n, value, OpCode(kind));
}

void History::Record(uint8_t* data, StepKind kind, int64_t offset, int64_t length,
                     uint8_t value, const uint8_t* bytes) {
  typingOpen_ = false;
  DiscardRedo();
  // The oldest steps this one pushes over the cap go first, so their memory can take it.
  const size_t cost = StepCost(kind, length);
  while (!steps_.empty() && used_ + cost > Cap()) DropOldest();
  Step step{offset, length, scrapEnd_, kind, value, 0};
  const size_t n = static_cast<size_t>(std::max<int64_t>(length, 0));
  uint8_t* p = data + offset;
  if (!KeepsBytes(kind)) {
    ApplyByteOp(p, n, value, OpCode(kind));
  } else {
    if (!AppendScrap(n, reinterpret_cast<uintptr_t>(p) % kAlign, &step.scrap, &step.pad)) {
      // Reserve had the memory ready, so this is not reached; should it be, the change is
      // made without undo rather than lost.
      Clear(bufferLength_, false);
      ApplyChange(data, kind, offset, length, value, bytes);
      return;
    }
    KeepAndChange(ScrapAt(step.scrap + step.pad), p, n, kind, value, bytes);
  }
  PushStep(step);
  TrimSpare();
}

bool History::PlanScatter(const ScatteredWrite& w, StepKind* kind, int64_t* offset,
                          int64_t* length) {
  *kind = StepKind::kWrite;
  *offset = *length = 0;
  if (w.count == 0 || w.length == 0) return true;
  if (w.length > uint64_t(INT64_MAX)) return false;
  int64_t lo = INT64_MAX, hi = INT64_MIN;
  for (size_t i = 0; i < w.count; ++i) {
    lo = std::min(lo, w.offsets[i]);
    hi = std::max(hi, w.offsets[i]);
  }
  if (lo < 0 || uint64_t(hi - lo) > uint64_t(INT64_MAX) - w.length) return false;
  const uint64_t span = uint64_t(hi - lo) + w.length;
  const uint64_t per = sizeof(int64_t) + uint64_t(w.length);
  const bool scatterFits = per > w.length && w.count <= (uint64_t(INT64_MAX) - kScatterHeader) / per;
  const uint64_t scatter = scatterFits ? kScatterHeader + w.count * per : UINT64_MAX;
  *offset = lo;
  if (span <= scatter) {
    *length = int64_t(span);
  } else {
    *kind = StepKind::kScatter;
    *length = int64_t(scatter);
  }
  return true;
}

bool History::ReserveScatter(const ScatteredWrite& w) {
  StepKind kind;
  int64_t offset, length;
  return PlanScatter(w, &kind, &offset, &length) && Reserve(kind, length);
}

void History::ApplyScatter(uint8_t* data, const ScatteredWrite& w) {
  for (size_t i = 0; i < w.count; ++i) WriteOne(data + w.offsets[i], w);
}

void History::RecordScatter(uint8_t* data, const ScatteredWrite& w) {
  StepKind kind;
  int64_t offset, length;
  if (!PlanScatter(w, &kind, &offset, &length) || length == 0) return;
  typingOpen_ = false;
  DiscardRedo();
  const size_t cost = StepCost(kind, length);
  while (!steps_.empty() && used_ + cost > Cap()) DropOldest();
  Step step{offset, length, scrapEnd_, kind, 0, 0};
  const size_t n = static_cast<size_t>(length);
  const size_t align = kind == StepKind::kWrite ? reinterpret_cast<uintptr_t>(data + offset) % kAlign : 0;
  if (!AppendScrap(n, align, &step.scrap, &step.pad)) {
    // As in Record: not reached after a successful Reserve; the change is made without undo.
    Clear(bufferLength_, false);
    ApplyScatter(data, w);
    return;
  }
  uint8_t* kept = ScrapAt(step.scrap + step.pad);
  if (kind == StepKind::kWrite) {  // the old bytes of the whole span, then the writes in place
    std::memcpy(kept, data + offset, n);
    ApplyScatter(data, w);
  } else {
    const uint64_t header[2] = {w.count, w.length};
    std::memcpy(kept, header, sizeof header);
    std::memcpy(kept + kScatterHeader, w.offsets, w.count * sizeof(int64_t));
    uint8_t* old = kept + kScatterHeader + w.count * sizeof(int64_t);
    for (size_t i = 0; i < w.count; ++i, old += w.length) {
      uint8_t* p = data + w.offsets[i];
      std::memcpy(old, p, w.length);
      WriteOne(p, w);
    }
  }
  PushStep(step);
  TrimSpare();
}

History::Cover History::CoverTypedCell(const uint8_t* data, int64_t cell) {
  const bool atEnd = position_ == first_ + static_cast<int64_t>(steps_.size());
  if (typingOpen_ && atEnd && !steps_.empty() && steps_.back().kind == StepKind::kWrite) {
    Step& step = steps_.back();
    if (cell >= step.offset && cell < step.offset + step.length) return Cover::kHeld;
    if (cell == step.offset + step.length && used_ + 1 <= Cap()) {
      Chunk& last = chunks_.back();
      const size_t n = static_cast<size_t>(step.length);
      if (last.end() == step.scrap + n && last.used < last.capacity) {
        last.bytes[last.used++] = data[cell];
      } else {
        // The step outgrew its chunk: it moves to a larger one at the end of the scrap.
        Chunk grown;
        grown.capacity = std::max(kChunkSize, 2 * (n + 1));
        grown.bytes.reset(allocateScrap(grown.capacity));
        if (!grown.bytes) return Cover::kFailed;
        std::memcpy(grown.bytes.get(), ScrapAt(step.scrap), n);
        grown.bytes[n] = data[cell];
        grown.start = scrapEnd_;
        grown.used = n + 1;
        step.scrap = scrapEnd_;
        scrapEnd_ += n;
        chunks_.push_back(std::move(grown));
      }
      ++scrapEnd_;
      ++step.length;
      ++used_;
      return Cover::kAdded;
    }
  }
  if (!Reserve(StepKind::kWrite, 1)) return Cover::kFailed;
  DiscardRedo();
  Step step{cell, 1, 0, StepKind::kWrite, 0, 0};
  if (!AppendScrap(1, 0, &step.scrap, &step.pad)) return Cover::kFailed;
  *ScrapAt(step.scrap) = data[cell];
  PushStep(step);
  TrimSpare();
  typingOpen_ = true;
  return Cover::kAdded;
}

void History::UncoverTypedCell(int64_t cell) {
  typingOpen_ = false;
  const bool atEnd = position_ == first_ + static_cast<int64_t>(steps_.size());
  if (!atEnd || steps_.empty()) return;
  Step& step = steps_.back();
  if (step.kind != StepKind::kWrite || step.length < 1 || step.offset + step.length - 1 != cell)
    return;
  --step.length;
  --used_;
  if (!chunks_.empty() && chunks_.back().end() == scrapEnd_ && chunks_.back().used > 0)
    --chunks_.back().used;
  --scrapEnd_;
  if (step.length == 0) {
    used_ -= sizeof(Step);
    steps_.pop_back();
    --position_;
  }
}

bool History::Undo(uint8_t* data, int64_t length, ByteRange* changed) {
  if (!CanUndo()) return false;
  typingOpen_ = false;
  const Step& step = steps_[static_cast<size_t>(position_ - first_ - 1)];
  if (step.kind == StepKind::kScatter) {
    if (!ExchangeScatter(data, length, ScrapAt(step.scrap + step.pad), step.length, true, changed)) {
      Clear(length, false);
      return false;
    }
    --position_;
    return true;
  }
  if (step.offset < 0 || step.length < 0 || step.offset > length - step.length) {
    Clear(length, false);
    return false;
  }
  uint8_t* p = data + step.offset;
  const size_t n = static_cast<size_t>(step.length);
  switch (step.kind) {
    case StepKind::kXor:
    case StepKind::kSwapBytes:
    case StepKind::kSwapNibbles:
      ApplyByteOp(p, n, step.value, OpCode(step.kind));
      break;
    case StepKind::kFill:
    case StepKind::kOr:
    case StepKind::kAnd:
      std::memcpy(p, ScrapAt(step.scrap + step.pad), n);
      break;
    case StepKind::kWrite:
      SwapBytes(p, ScrapAt(step.scrap + step.pad), n);
      break;
    case StepKind::kScatter:
      break;  // above
  }
  --position_;
  *changed = {step.offset, step.length};
  return true;
}

bool History::Redo(uint8_t* data, int64_t length, ByteRange* changed) {
  if (!CanRedo()) return false;
  typingOpen_ = false;
  const Step& step = steps_[static_cast<size_t>(position_ - first_)];
  if (step.kind == StepKind::kScatter) {
    if (!ExchangeScatter(data, length, ScrapAt(step.scrap + step.pad), step.length, false, changed)) {
      Clear(length, false);
      return false;
    }
    ++position_;
    return true;
  }
  if (step.offset < 0 || step.length < 0 || step.offset > length - step.length) {
    Clear(length, false);
    return false;
  }
  uint8_t* p = data + step.offset;
  const size_t n = static_cast<size_t>(step.length);
  if (step.kind == StepKind::kWrite) SwapBytes(p, ScrapAt(step.scrap + step.pad), n);
  else ApplyByteOp(p, n, step.value, OpCode(step.kind));
  ++position_;
  *changed = {step.offset, step.length};
  return true;
}

}  // namespace orvel
