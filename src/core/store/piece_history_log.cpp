// The undo history's log of records, in chunks that never move.
#include "core/store/piece_history_log.h"

#include <algorithm>
#include <new>

namespace orvel::detail {

namespace {
// The nothrow form gives null on failure, which Reserve and TakeSpare report as false or null
// results instead of an exception.
uint8_t* AllocateLog(size_t length) { return new (std::nothrow) uint8_t[length]; }
LogAllocator allocateLog = &AllocateLog;
}  // namespace

void SetLogAllocator(LogAllocator allocate) { allocateLog = allocate ? allocate : &AllocateLog; }

void HistoryLog::Clear() {
  while (!chunks_.empty()) {
    Spare(std::move(chunks_.back()));
    chunks_.pop_back();
  }
  front_ = end_ = 0;
}

// Gets the memory for a later Append(at, n) without touching a record, so a failure here leaves
// the log as it was. Room counts as it will be once Append has cut the log at that position.
bool HistoryLog::Reserve(uint64_t at, size_t n) {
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

// Everything from at on is discarded first. A record is never split: when the last chunk's tail is
// too short, the tail stays unused and a new chunk continues the numbering at end_.
uint8_t* HistoryLog::Append(uint64_t at, size_t n) {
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

// Append only hands out room; the bytes join the log here, and n may be less than was asked for.
void HistoryLog::Commit(size_t n) {
  chunks_.back().used += n;
  end_ += n;
  TrimSpare();
}

void HistoryLog::CutAt(uint64_t at) {
  while (!chunks_.empty() && chunks_.back().start >= at) {
    Spare(std::move(chunks_.back()));
    chunks_.pop_back();
  }
  // With start 100, used 50 and at 120, used becomes 20.
  if (!chunks_.empty() && chunks_.back().start + chunks_.back().used > at)
    chunks_.back().used = size_t(at - chunks_.back().start);
  end_ = std::max(at, front_);
}

void HistoryLog::DropBefore(uint64_t at) {
  front_ = at;
  // The last chunk stays when the log becomes empty, so its remaining room can still be appended
  // to.
  while (!chunks_.empty() && chunks_.front().start + chunks_.front().used <= at &&
         !(chunks_.size() == 1 && at == end_)) {
    Spare(std::move(chunks_.front()));
    chunks_.pop_front();
  }
  TrimSpare();
}

size_t HistoryLog::Allocated() const {
  size_t total = 0;
  for (const Chunk& c : chunks_) total += c.capacity;
  for (const Chunk& c : spare_) total += c.capacity;
  return total;
}

// Needs pos at or after the first chunk's start; otherwise there is no chunk before the bound.
const HistoryLog::Chunk& HistoryLog::ChunkHolding(uint64_t pos) const {
  auto it = std::upper_bound(chunks_.begin(), chunks_.end(), pos,
                             [](uint64_t p, const Chunk& c) { return p < c.start; });
  return *(it - 1);
}

size_t HistoryLog::RoomAt(uint64_t at) const {
  if (chunks_.empty() || at <= chunks_.front().start) return 0;
  // A chunk starting exactly at the cut goes away in CutAt, so the one holding the byte before it
  // counts.
  const Chunk& c = ChunkHolding(at - 1);
  const uint64_t limit = c.start + c.capacity;
  return at <= limit ? size_t(limit - at) : 0;
}

void HistoryLog::Spare(Chunk&& c) {
  c.start = 0;
  c.used = 0;
  spare_.push_back(std::move(c));
}

bool HistoryLog::TakeSpare(size_t n, Chunk* out) {
  auto best = spare_.end();
  // The smallest chunk that fits is taken, leaving larger ones for larger records.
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

void HistoryLog::TrimSpare() {
  bool kept = false;
  for (auto it = spare_.begin(); it != spare_.end();) {
    // One spare of the standard size survives; oversized ones are freed.
    if (!kept && it->capacity == kChunk) {
      kept = true;
      ++it;
    } else {
      it = spare_.erase(it);
    }
  }
}

}  // namespace orvel::detail
