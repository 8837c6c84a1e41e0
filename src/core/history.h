// History: the undo and redo steps of every change to the bytes of the buffer.
//
// A step is a compact record: what was done (its kind and value) to which range (a 64-bit
// offset and length), and, for changes that cannot be worked back from the result, where the
// range's old bytes lie in the scrap, one store shared by all steps:
//   - Xor, SwapBytes and SwapNibbles undo themselves: undo and redo apply them again, and
//     they keep no bytes;
//   - Fill, Or and And keep the old bytes: undo copies them back, redo applies the operation
//     again;
//   - a write (a paste, typing, bytes replaced by other features) keeps the old bytes: undo
//     and redo exchange them with the buffer, so the scrap holds whichever side is not shown;
//   - a scattered write (Replace all: the same number of bytes written at each of many
//     offsets) keeps the offsets and the old bytes at each, and is exchanged with the buffer
//     the same way. When its writes lie so close together that their whole span is smaller,
//     it is kept as a write of that span instead.
//
// Steps run from the oldest to the newest; the current position is the number of steps
// applied. The save point is a position: the buffer is modified exactly when the position
// differs from it. A save point that was dropped (oldest steps go first when memory runs
// short) or that lies on a discarded redo branch can never be reached again.
//
// The history holds at most Cap() bytes of records and old bytes: 256 MiB, or the buffer's
// length if that is larger. A change that could not be kept even in an empty history, or
// whose bytes cannot be allocated, is refused by Reserve; the caller then asks whether to
// make it without undo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

namespace orvel {

enum class StepKind : uint8_t {
  kXor,
  kSwapBytes,
  kSwapNibbles,
  kFill,
  kOr,
  kAnd,
  kWrite,
  kScatter,
};

// Whether steps of this kind keep the old bytes of their range.
constexpr bool KeepsBytes(StepKind kind) {
  return kind != StepKind::kXor && kind != StepKind::kSwapBytes &&
         kind != StepKind::kSwapNibbles;
}

// A scattered write: length bytes written at each of count offsets, in that order. Where mask
// is given, only the bits set in mask[i] take bytes[i]; the others keep what is there (a
// mask of 0 keeps the byte).
struct ScatteredWrite {
  const int64_t* offsets = nullptr;
  size_t count = 0;
  const uint8_t* bytes = nullptr;
  const uint8_t* mask = nullptr;  // nullptr: every byte written
  size_t length = 0;
};

struct ByteRange {
  int64_t offset = 0;
  int64_t length = 0;
  bool operator==(const ByteRange&) const = default;
};

class History {
 public:
  static constexpr size_t kMinCap = size_t{256} << 20;

  // length is the length of the range changed, except for kScatter, whose range is that of its
  // offsets: there it is the number of bytes the step keeps in the scrap (a 16-byte header of
  // count and write length, the 64-bit offsets, then the old bytes at each).
  struct Step {
    int64_t offset;
    int64_t length;
    uint64_t scrap;  // where the step's room in the scrap begins; its kept bytes follow pad
    StepKind kind;
    uint8_t value;  // Fill, Xor, Or, And
    uint8_t pad;    // alignment padding before the kept bytes
  };

  History() = default;
  History(const History&) = delete;
  History& operator=(const History&) = delete;

  // Forgets every step, for a buffer of bufferLength bytes. The state left is the save
  // point when atSavePoint, otherwise a state no save point matches.
  void Clear(int64_t bufferLength, bool atSavePoint);
  void SetSavePoint();  // the current state is the saved one; ends an open typing step
  bool AtSavePoint() const { return savePoint_ == position_; }

  bool CanUndo() const { return position_ > first_; }
  bool CanRedo() const { return position_ < first_ + static_cast<int64_t>(steps_.size()); }

  // 256 MiB (or the smallest cap set for tests), or the buffer's length and one record if
  // larger.
  size_t Cap() const;
  void SetMinCapForTesting(size_t minCap) { minCap_ = minCap; }
  // Bytes the history accounts for: one record per step plus the kept bytes.
  size_t MemoryUsed() const { return used_; }
  size_t StepCount() const { return steps_.size(); }
  // The current position and the position before the oldest step kept, counted from the
  // last Clear; the state at Oldest() is as far back as undo goes.
  int64_t Position() const { return position_; }
  int64_t Oldest() const { return first_; }
  // What one step of this kind over length bytes costs.
  static size_t StepCost(StepKind kind, int64_t length);
  // Whether such a step fits under the cap at all (with every older step dropped).
  bool Fits(StepKind kind, int64_t length) const;

  // Makes sure a step of this kind over length bytes can be recorded: it fits, and memory
  // for its bytes is at hand. False leaves everything as it was.
  bool Reserve(StepKind kind, int64_t length);
  // Applies a change to data[offset, offset + length) and records it as the newest step,
  // after a successful Reserve of the same kind and length. Discards the redo steps and
  // drops the oldest steps while the cap is exceeded. bytes are the new bytes of a write;
  // value is the operand of Fill, Xor, Or and And.
  void Record(uint8_t* data, StepKind kind, int64_t offset, int64_t length, uint8_t value,
              const uint8_t* bytes);
  // Applies a change without recording it (the user chose to make it without undo).
  static void ApplyChange(uint8_t* data, StepKind kind, int64_t offset, int64_t length,
                          uint8_t value, const uint8_t* bytes);

  // Scattered writes (the offsets must lie inside the buffer). The step that keeps one most
  // cheaply: kScatter with the bytes it keeps, or kWrite over the span from the lowest offset
  // to the end of the highest write. False when the sizes overflow.
  static bool PlanScatter(const ScatteredWrite& w, StepKind* kind, int64_t* offset,
                          int64_t* length);
  // Reserve for the planned step (false leaves everything as it was), then Record it: the
  // writes are made in place and the newest step keeps what they overwrote.
  bool ReserveScatter(const ScatteredWrite& w);
  void RecordScatter(uint8_t* data, const ScatteredWrite& w);
  static void ApplyScatter(uint8_t* data, const ScatteredWrite& w);

  // Typing: keeps the current byte of cell before a typed character changes it. A cell that
  // continues the open typing step (the one just after it) joins it; a cell it already holds
  // needs nothing; any other cell starts a new step.
  enum class Cover { kAdded, kHeld, kFailed };
  Cover CoverTypedCell(const uint8_t* data, int64_t cell);
  // A cancelled cell edit: the cell that the last CoverTypedCell added leaves the step again
  // (and a step left empty goes). Ends the typing step.
  void UncoverTypedCell(int64_t cell);
  void EndTyping() { typingOpen_ = false; }
  bool TypingOpen() const { return typingOpen_; }

  // Undo and redo one step on a buffer of length bytes; the range it changed. False when
  // there is nothing to undo or redo. A step that does not lie within the buffer (it can
  // only come from a buffer replaced behind the history's back) clears the history instead.
  bool Undo(uint8_t* data, int64_t length, ByteRange* changed);
  bool Redo(uint8_t* data, int64_t length, ByteRange* changed);

  // How the scrap gets its memory: new[] without exceptions by default. Tests replace it to
  // see an allocation fail; nullptr restores the default.
  using Allocator = uint8_t* (*)(size_t length);
  static void SetAllocatorForTesting(Allocator allocate);

 private:
  // The scrap: chunks of memory in order; a position in the scrap is a 64-bit count from
  // its beginning, and every step's bytes lie within one chunk.
  struct Chunk {
    std::unique_ptr<uint8_t[]> bytes;
    uint64_t start = 0;
    size_t used = 0;
    size_t capacity = 0;
    uint64_t end() const { return start + used; }
  };
  static constexpr size_t kChunkSize = size_t{64} << 10;

  uint8_t* ScrapAt(uint64_t at);
  // Where the scrap ends once the redo steps are gone: after the last kept bytes of the
  // steps up to the current position.
  uint64_t ScrapEndAtPosition() const;
  // Room for new bytes in the last chunk once the scrap is cut at end.
  size_t RoomAfterCut(uint64_t end) const;
  // The largest chunk that recording a step of this cost frees for reuse: the chunks of the
  // redo steps, and of the oldest steps it drops to stay under the cap.
  size_t LargestChunkFreedBy(size_t cost) const;
  // Memory no step uses any more is kept for the next steps (allocating and first touching
  // new memory costs far more than copying into memory already mapped), as long as it and
  // the steps together stay under the cap.
  void Spare(Chunk&& chunk);
  bool TakeSpare(size_t need, Chunk* chunk);
  void TrimSpare();
  void PushStep(const Step& step);
  void DiscardRedo();
  void DropOldest();
  void FreeUnusedFrontChunks();
  // Appends room for n bytes to the scrap (in the last chunk, else in a spare chunk, else in a
  // new one); where they start, or false when no memory could be had. Large ranges start at
  // the address alignment modulo 64 of the buffer bytes they keep (align), so that the copies
  // between buffer and scrap run on equally aligned addresses.
  bool AppendScrap(size_t n, size_t align, uint64_t* at, uint8_t* pad);

  std::deque<Step> steps_;
  std::deque<Chunk> chunks_;
  std::deque<Chunk> spare_;  // chunks kept for reuse (see Spare)
  int64_t first_ = 0;     // number of the oldest step kept
  int64_t position_ = 0;  // number of steps applied, counted like first_
  static constexpr int64_t kUnreachable = INT64_MIN;
  int64_t savePoint_ = 0;
  size_t used_ = 0;
  size_t minCap_ = kMinCap;
  int64_t bufferLength_ = 0;
  uint64_t scrapEnd_ = 0;  // where the next bytes go in the scrap
  bool typingOpen_ = false;
};

}  // namespace orvel
