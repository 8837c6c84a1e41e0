#include "core/store/add_store.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace orvel::detail {

std::unique_ptr<uint8_t[]> ChunkPool::Take() {
  if (chunks_.empty()) return nullptr;
  std::unique_ptr<uint8_t[]> chunk = std::move(chunks_.back());
  chunks_.pop_back();
  return chunk;
}

void ChunkPool::Give(std::unique_ptr<uint8_t[]> chunk) {
  if (int64_t(Bytes() + AddStore::kMaxChunk) > bound_) return;  // freed here
  try {
    chunks_.push_back(std::move(chunk));
  } catch (const std::bad_alloc&) {  // freed instead
  }
}

size_t ChunkPool::Bytes() const { return chunks_.size() * AddStore::kMaxChunk; }

AddStore::AddStore(int64_t memoryBound, SpillFileFactory* factory, AllocBudget* budget,
                   ChunkPool* pool)
    : bound_(memoryBound), factory_(factory), budget_(budget), pool_(pool) {}

AddStore::~AddStore() {
  for (Chunk& c : chunks_) LetGo(c);
}

void AddStore::LetGo(Chunk& c) {
  if (pool_ && c.data && c.capacity == kMaxChunk) pool_->Give(std::move(c.data));
}

// A new chunk for at least `wanted` bytes (small appends share a chunk that grows with use).
// An append of more than half the largest chunk takes a pooled one when there is one.
void AddStore::NewChunk(size_t wanted) {
  size_t capacity = std::max(wanted, nextSmall_);
  capacity = std::min(capacity, kMaxChunk);
  budget_->Take();
  chunks_.reserve(chunks_.size() + 1);
  std::unique_ptr<uint8_t[]> data;
  if (pool_ && wanted > kMaxChunk / 2) data = pool_->Take();
  if (data) {
    capacity = kMaxChunk;
  } else {
    data.reset(new uint8_t[capacity]);
  }
  chunks_.push_back(Chunk{length_, 0, capacity, std::move(data), 0});
  memory_ += capacity;
  if (capacity == nextSmall_) nextSmall_ = std::min(nextSmall_ * 2, kGrownChunk);
}

uint8_t* AddStore::Room(size_t wanted, size_t* got) {
  const size_t least = std::min<size_t>(wanted, 2);
  if (chunks_.empty() || !chunks_.back().data ||
      chunks_.back().capacity - chunks_.back().used < least)
    NewChunk(wanted);
  Chunk& tail = chunks_.back();
  *got = std::min(wanted, tail.capacity - tail.used);
  return tail.data.get() + tail.used;
}

int64_t AddStore::Adopt(std::unique_ptr<uint8_t[]> block, size_t n) {
  const int64_t start = length_;
  if (n == 0) return start;
  budget_->Take();
  chunks_.reserve(chunks_.size() + 1);
  chunks_.push_back(Chunk{start, n, n, std::move(block), 0});
  memory_ += n;
  length_ += static_cast<int64_t>(n);
  return start;
}

int64_t AddStore::Append(const uint8_t* bytes, size_t n) {
  const int64_t start = length_;
  try {
    for (size_t done = 0; done < n;) {
      size_t got = 0;
      uint8_t* room = Room(n - done, &got);
      std::memcpy(room, bytes + done, got);
      Commit(got);
      done += got;
    }
  } catch (...) {
    TruncateTo(start);
    throw;
  }
  return start;
}

bool AddStore::TruncateTo(int64_t length) {
  bool droppedSpilled = false;
  while (!chunks_.empty() && chunks_.back().start >= length && length < length_) {
    Chunk& c = chunks_.back();
    if (c.data) {
      memory_ -= c.capacity;
    } else {
      droppedSpilled = true;
      spilled_ -= static_cast<int64_t>(c.used);
      spillEnd_ = c.spillAt;
      nextToSpill_ = chunks_.size() - 1;
    }
    length_ = c.start;
    LetGo(c);
    chunks_.pop_back();
  }
  if (length < length_) {
    chunks_.back().used -= static_cast<size_t>(length_ - length);
    length_ = length;
  }
  return droppedSpilled;
}

size_t AddStore::ChunkOf(int64_t offset) const {
  const auto it = std::upper_bound(chunks_.begin(), chunks_.end(), offset,
                                   [](int64_t o, const Chunk& c) { return o < c.start; });
  return static_cast<size_t>(it - chunks_.begin()) - 1;
}

AddStore::Where AddStore::Locate(int64_t offset) const {
  const size_t i = ChunkOf(offset);
  const Chunk& c = chunks_[i];
  const int64_t in = offset - c.start;
  return Where{c.data ? c.data.get() + in : nullptr, i, in, static_cast<int64_t>(c.used) - in};
}

bool AddStore::ReadSpilled(size_t chunk, int64_t inChunk, uint8_t* out, size_t n) const {
  return spill_ && spill_->ReadAt(chunks_[chunk].spillAt + inChunk, out, n);
}

void AddStore::SpillIfOver() {
  // Never the last chunk: typing and transforms append to it.
  while (memory_ > static_cast<size_t>(bound_) && !spillBroken_ &&
         nextToSpill_ + 1 < chunks_.size()) {
    if (!spill_) {
      if (factory_ && *factory_) spill_ = (*factory_)();
      if (!spill_) {
        spillBroken_ = true;
        return;
      }
    }
    Chunk& c = chunks_[nextToSpill_];
    if (!spill_->WriteAt(spillEnd_, c.data.get(), c.used)) {
      spillBroken_ = true;  // keep the bytes in memory from here on
      return;
    }
    c.spillAt = spillEnd_;
    spillEnd_ += static_cast<int64_t>(c.used);
    spilled_ += static_cast<int64_t>(c.used);
    memory_ -= c.capacity;
    c.data.reset();
    ++nextToSpill_;
  }
}

}  // namespace orvel::detail
