// The undo history's log: records one after another at 64-bit positions counted from the
// log's beginning, in chunks that never move; every record lies within one chunk (one larger
// than a chunk gets a chunk of its own size). The log knows bytes, not records: the history
// says where each record begins and ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace orvel::detail {

// How the log gets its memory: new[] without exceptions by default. Tests replace it to see
// an allocation fail; nullptr restores the default.
using LogAllocator = uint8_t* (*)(size_t length);
void SetLogAllocator(LogAllocator allocate);

class HistoryLog {
 public:
  static constexpr size_t kChunk = size_t{64} << 10;

  uint64_t Front() const { return front_; }
  uint64_t End() const { return end_; }

  void Clear();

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
  bool Reserve(uint64_t at, size_t n);
  // Cuts the log at `at` and gives room for n bytes there (after Reserve); Commit then makes
  // the bytes written part of the log.
  uint8_t* Append(uint64_t at, size_t n);
  void Commit(size_t n);
  // Forgets every record from at on.
  void CutAt(uint64_t at);
  // Forgets every record before at.
  void DropBefore(uint64_t at);

  size_t Allocated() const;

 private:
  struct Chunk {
    std::unique_ptr<uint8_t[]> bytes;
    uint64_t start = 0;
    size_t used = 0;
    size_t capacity = 0;
  };

  const Chunk& ChunkHolding(uint64_t pos) const;
  // Room after at in the chunk that holds the byte before it (0 when there is none).
  size_t RoomAt(uint64_t at) const;
  void Spare(Chunk&& c);
  bool TakeSpare(size_t n, Chunk* out);
  // One spare chunk of the usual size is kept for the next records; the rest go.
  void TrimSpare();

  std::deque<Chunk> chunks_;
  std::vector<Chunk> spare_;
  uint64_t front_ = 0;
  uint64_t end_ = 0;
};

}  // namespace orvel::detail
