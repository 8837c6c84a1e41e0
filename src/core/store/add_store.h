// AddStore: the bytes that edits wrote, append-only. Its offsets run without gaps from 0 to
// Length(); the bytes live in chunks that never move, so a pointer into a chunk stays valid
// until the chunk is spilled. Chunks start small (typing needs little) and grow; a large
// append takes chunks of its own size, up to kMaxChunk.
//
// When the chunks in memory pass the bound, the oldest full ones are written to a spill file
// (made by the factory the first time) and their memory is freed; their bytes are then read
// back through the store's page cache. Without a factory, or when a write to the file fails,
// the chunks simply stay in memory.
//
// Full-size chunks that an add store lets go (it is replaced by a new content, or a failed
// change is taken back) wait in a ChunkPool, up to its bound, for the next large append: its
// pages are already in memory, so writing a large transform into it does not first take a
// page fault per 4 KiB page, which costs several times the copy itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/store/piece.h"
#include "core/store/spill_file.h"

namespace orvel::detail {

class ChunkPool {
 public:
  explicit ChunkPool(int64_t bound) : bound_(bound) {}
  // A chunk of AddStore::kMaxChunk bytes, or null when none waits.
  std::unique_ptr<uint8_t[]> Take();
  // Keeps a chunk of AddStore::kMaxChunk bytes while the pool is within its bound; frees it
  // otherwise.
  void Give(std::unique_ptr<uint8_t[]> chunk);
  size_t Bytes() const;

 private:
  int64_t bound_;
  std::vector<std::unique_ptr<uint8_t[]>> chunks_;
};

class AddStore {
 public:
  static constexpr size_t kFirstChunk = size_t{4} << 10;
  static constexpr size_t kGrownChunk = size_t{1} << 20;  // small chunks grow up to this
  static constexpr size_t kMaxChunk = size_t{64} << 20;

  AddStore(int64_t memoryBound, SpillFileFactory* factory, AllocBudget* budget,
           ChunkPool* pool = nullptr);
  ~AddStore();

  int64_t Length() const { return length_; }
  // Resident chunk memory, and bytes moved to the spill file.
  size_t MemoryBytes() const { return memory_; }
  int64_t SpilledBytes() const { return spilled_; }

  // Appends n bytes (which may lie in a chunk of this store) and returns their offset. May
  // throw std::bad_alloc; nothing is appended then.
  int64_t Append(const uint8_t* bytes, size_t n);
  // Writable room at the end for up to `wanted` bytes: at least 2 (or wanted, if smaller)
  // contiguous bytes; *got receives how many. Commit makes the first n of them part of the
  // store. May throw std::bad_alloc.
  uint8_t* Room(size_t wanted, size_t* got);
  // Takes over a block of n bytes as a chunk of its own and returns its offset. May throw
  // std::bad_alloc; the block is freed then.
  int64_t Adopt(std::unique_ptr<uint8_t[]> block, size_t n);
  void Commit(size_t n) {
    chunks_.back().used += n;
    length_ += static_cast<int64_t>(n);
  }
  // Forgets the bytes past length (a change that failed half way). Returns true when
  // spilled bytes were dropped, so the cache must forget spill pages.
  bool TruncateTo(int64_t length);

  // Where the byte at offset lives: in memory (data points at it) or, for a spilled chunk,
  // data is null and chunk/inChunk say where. available: bytes to the chunk's end.
  struct Where {
    const uint8_t* data;
    size_t chunk;
    int64_t inChunk;
    int64_t available;
  };
  Where Locate(int64_t offset) const;
  // Reads n bytes of spilled chunk `chunk` at inChunk from the spill file.
  bool ReadSpilled(size_t chunk, int64_t inChunk, uint8_t* out, size_t n) const;

  // Moves the oldest full chunks to the spill file while memory passes the bound.
  void SpillIfOver();

 private:
  struct Chunk {
    int64_t start;   // add offset of the first byte
    size_t used;
    size_t capacity;
    std::unique_ptr<uint8_t[]> data;  // null once spilled
    int64_t spillAt;                  // where it lies in the spill file
  };
  void NewChunk(size_t wanted);
  size_t ChunkOf(int64_t offset) const;
  // A chunk let go: full-size ones in memory go to the pool.
  void LetGo(Chunk& c);

  int64_t bound_;
  SpillFileFactory* factory_;
  AllocBudget* budget_;
  ChunkPool* pool_;
  std::unique_ptr<SpillFile> spill_;
  bool spillBroken_ = false;
  std::vector<Chunk> chunks_;
  size_t nextToSpill_ = 0;  // chunks before it are spilled
  size_t nextSmall_ = kFirstChunk;
  int64_t length_ = 0;
  size_t memory_ = 0;
  int64_t spilled_ = 0;
  int64_t spillEnd_ = 0;
};

}  // namespace orvel::detail
