// PieceHistory: the undo and redo steps of every change to a document held as pieces.
//
// Every change, of whatever kind, is kept in one shape: at an offset, the pieces it removed
// and the pieces it put in, never their bytes. Undo splices the removed pieces back, redo the
// inserted ones. A write (paste, Replace, the inspector) puts in one piece of new bytes in the
// store's add store; a Fill or an inserted run puts in one run piece; Xor, Or, And and the
// swaps put in the transformed copy of their range; an insert removes nothing and an erase
// puts in nothing. So a Fill over 10 GiB is a few pieces and undoes at once.
//
// A scattered replacement (Replace all) is one step made of parts, one splice per match, or a
// single part over the span from the first match to the end of the last, whichever costs
// less; it is made as one splice in either case. The replacement may differ in length from
// the match, so later matches shift: each part's offset is where it lies once the parts
// before it are made.
//
// Steps are kept in a log of compact records: a piece costs a header byte and, for pieces of
// the file or the add store, its distance from the previous piece of its kind, so a typed
// byte at a random place in a large file costs about a dozen bytes. Records can be read from
// either end, so undo and redo cost O(pieces of the step), and the oldest go first when the
// cap is passed.
//
// Memory: the cap (256 MiB, or the document's length if that is larger, plus room for
// records) applies to the records and to the add-store bytes of the pieces the steps removed,
// which only the history keeps alive. A change that would not fit even in an empty history,
// or whose record cannot be allocated, is refused (kTooLarge) with nothing changed; the
// caller then asks whether to make it without undo (Keep::kWithoutUndo clears the history).
//
// Typing: one step per run of typing. BeginTypedCell brings a cell into the open step (a cell
// just after it joins it; a cell it holds needs nothing; another cell starts a new step), and
// WriteTypedCell writes the cell's byte through the store: a digit that leaves the cell
// unfinished as a one-byte run, the byte that finishes it in the add store, where the next
// cell's byte continues it, so a run of typing stays one piece. The open step's new pieces
// are read from the store when it closes. A cancel puts the cell's piece back; a cell that
// came in with the cancelled edit leaves the step again, and a step left empty goes.
//
// The save point is a step position: the document is modified exactly when the position
// differs from it. A save point that was dropped, or that lies on a discarded redo branch,
// is never reached again.
//
// Across a save: KeptSourceSpans says which stretches of the file the kept pieces refer to;
// the save copies those bytes into the add store before the file is rewritten and hands the
// copies to MoveSourceToAdd, which swaps every such piece for its copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "core/store/piece_store.h"

namespace orvel {

namespace detail {
class HistoryLog;
struct DecodedRecord;
struct ScatterReplacements;
}  // namespace detail

// The piece-level calls the history makes on a store (see ByteStore for their meaning).
class PieceTarget {
 public:
  using TransformOp = std::function<void(uint8_t* bytes, size_t n, int64_t at)>;
  virtual ~PieceTarget() = default;
  virtual int64_t Length() const = 0;
  virtual bool Read(int64_t offset, uint8_t* out, size_t n) const = 0;
  virtual bool Pieces(int64_t offset, int64_t length, PieceList* out) const = 0;
  virtual bool AddToStore(const uint8_t* bytes, size_t n, Piece* out) = 0;
  virtual bool TransformToStore(int64_t offset, int64_t length, const TransformOp& op,
                                Piece* out) = 0;
  virtual bool Splice(int64_t offset, int64_t eraseLength, const PieceList& insert,
                      PieceList* removed) = 0;
};

// The calls forwarded to any store that has them under these names.
template <typename Store>
class PieceTargetOf final : public PieceTarget {
 public:
  explicit PieceTargetOf(Store& store) : store_(store) {}
  int64_t Length() const override { return store_.Length(); }
  bool Read(int64_t offset, uint8_t* out, size_t n) const override {
    return store_.Read(offset, out, n);
  }
  bool Pieces(int64_t offset, int64_t length, PieceList* out) const override {
    return store_.Pieces(offset, length, out);
  }
  bool AddToStore(const uint8_t* bytes, size_t n, Piece* out) override {
    return store_.AddToStore(bytes, n, out);
  }
  bool TransformToStore(int64_t offset, int64_t length, const TransformOp& op,
                        Piece* out) override {
    return store_.TransformToStore(offset, length, op, out);
  }
  bool Splice(int64_t offset, int64_t eraseLength, const PieceList& insert,
              PieceList* removed) override {
    return store_.Splice(offset, eraseLength, insert, removed);
  }

 private:
  Store& store_;
};

// The range a change, an undo or a redo leaves changed: its offset and its length after.
struct ChangedRange {
  int64_t offset = 0;
  int64_t length = 0;
  bool operator==(const ChangedRange&) const = default;
};

// A replacement at many places: the eraseLength bytes at each offset (ascending, none
// overlapping the one before, all in the document as it is before the change) become the n
// bytes at bytes. Where mask is given, only the bits set in mask[k] take bytes[k]; the others
// keep the old byte at k (past the end of the match, where there is no old byte, bytes[k] is
// taken whole).
struct ScatteredReplace {
  const int64_t* offsets = nullptr;
  size_t count = 0;
  int64_t eraseLength = 0;
  const uint8_t* bytes = nullptr;
  size_t n = 0;
  const uint8_t* mask = nullptr;
};

// A stretch of the file that kept pieces refer to, and the add-store offset of its copy.
struct SourceSpan {
  int64_t offset = 0;  // in the file
  int64_t length = 0;
  bool operator==(const SourceSpan&) const = default;
};
struct SourceCopy {
  SourceSpan span;
  int64_t addOffset = 0;  // where the copy of the span's bytes begins in the add store
};

class PieceHistory {
 public:
  static constexpr size_t kMinCap = size_t{256} << 20;
  // Room for records on top of the add-store bytes a change of the whole document keeps.
  static constexpr size_t kRecordRoom = size_t{64} << 10;

  enum class Keep { kUndoable, kWithoutUndo };
  enum class Outcome {
    kDone,      // made (and kept, unless without undo)
    kTooLarge,  // not made: the history cannot keep it; ask, then make it kWithoutUndo
    kFailed,    // not made: outside the document, or the store could not make it
  };

  template <typename Store>
  explicit PieceHistory(Store& store)
      : PieceHistory(std::unique_ptr<PieceTarget>(new PieceTargetOf<Store>(store))) {}
  explicit PieceHistory(std::unique_ptr<PieceTarget> target);
  ~PieceHistory();
  PieceHistory(const PieceHistory&) = delete;
  PieceHistory& operator=(const PieceHistory&) = delete;

  // ---- State -----------------------------------------------------------------------------
  // Forgets every step (a new document). The state left is the save point when atSavePoint,
  // otherwise a state no save point matches.
  void Clear(bool atSavePoint);
  void SetSavePoint();  // the current state is the saved one; closes an open typing step
  bool AtSavePoint() const { return savePoint_ == position_; }
  bool CanUndo() const { return position_ > first_; }
  bool CanRedo() const { return position_ < first_ + stored_; }
  // The current position and the position before the oldest step kept, counted from the
  // last Clear; the state at Oldest() is as far back as undo goes.
  int64_t Position() const { return position_; }
  int64_t Oldest() const { return first_; }
  size_t StepCount() const { return size_t(stored_) + (open_ ? 1 : 0); }

  // ---- Memory ----------------------------------------------------------------------------
  // The larger of 256 MiB and the document's length, plus kRecordRoom; or the cap a test set
  // (0: none).
  size_t Cap() const;
  void SetCapForTesting(size_t cap) { testCap_ = cap; }
  // What the cap counts: the records' bytes and the add-store bytes of the removed pieces
  // (the open typing step by a bound on what it will take).
  size_t MemoryUsed() const { return usedDone_ + usedRedo_ + openCost_; }
  // Memory the history holds: its log chunks, the open step's list and its scratch lists.
  size_t AllocatedBytes() const;

  // ---- Changes ---------------------------------------------------------------------------
  // Replaces the length bytes at offset by the n bytes at bytes (n may differ; length 0 is an
  // insert, n 0 an erase). bytes may point into a span the store handed out.
  Outcome Replace(int64_t offset, int64_t length, const uint8_t* bytes, size_t n,
                  Keep keep = Keep::kUndoable);
  Outcome Fill(int64_t offset, int64_t length, uint8_t value, Keep keep = Keep::kUndoable);
  Outcome InsertRun(int64_t offset, int64_t count, uint8_t value, Keep keep = Keep::kUndoable);
  // Rewrites the range through op (as the store's Transform: op sees consecutive parts,
  // every part but the last of even length, with their distance from offset).
  Outcome Transform(int64_t offset, int64_t length, const PieceTarget::TransformOp& op,
                    Keep keep = Keep::kUndoable);
  Outcome ReplaceAll(const ScatteredReplace& r, Keep keep = Keep::kUndoable);
  // Where a scattered replacement's parts stand: one per match, or one over the span (for
  // tests and benchmarks: which the last ReplaceAll kept).
  size_t LastReplaceAllParts() const { return lastScatterParts_; }
  // Tests: the shape every scattered replacement takes, whatever it costs.
  enum class ScatterShape { kCheaper, kPerMatch, kSpan };
  void SetScatterShapeForTesting(ScatterShape shape) { scatterShape_ = shape; }

  // ---- Typing ----------------------------------------------------------------------------
  enum class Cover { kAdded, kHeld, kFailed };
  // Before the first character of a cell's edit: the cell joins the open typing step, is
  // held by it already, or starts a new step. kFailed: the history cannot keep it (nothing
  // changed); after the user agreed, Clear and type on without a step.
  Cover BeginTypedCell(int64_t cell);
  // Insert mode: a new cell holding value goes in at cell (0..length) as a one-byte run. It
  // joins the open typing step when it lies right after the cells the step holds, and
  // otherwise starts a new step; the step then keeps an insert of every cell typed in, as
  // one change. kFailed: the history cannot keep it, and nothing was inserted.
  Cover InsertTypedCell(int64_t cell, uint8_t value);
  // Writes the cell's byte through the store; complete says the edit of the cell is done.
  bool WriteTypedCell(int64_t cell, uint8_t value, bool complete);
  // A cancelled cell edit: the cell gets its piece from before the edit back (or, when the
  // edit began outside the history, oldByte); a cell that came in with this edit leaves the
  // step again, and a cell that InsertTypedCell put in goes out of the document again.
  // Closes the typing step.
  void CancelTypedCell(int64_t cell, uint8_t oldByte);
  void EndTyping() { CloseTyping(); }
  bool TypingOpen() const { return open_; }

  // ---- Undo and redo ---------------------------------------------------------------------
  // One step back or forward, and the range it changed. False when there is none, or when
  // the store could not make it (nothing changed). A step that does not fit the document (it
  // can only come from a document replaced behind the history's back) clears the history.
  bool Undo(ChangedRange* changed) { return Step(true, changed); }
  bool Redo(ChangedRange* changed) { return Step(false, changed); }

  // ---- Across a save ---------------------------------------------------------------------
  // The stretches of the file that kept pieces refer to, in order, merged.
  std::vector<SourceSpan> KeptSourceSpans() const;
  // Swaps every kept piece of the file for its copy in the add store. copies must cover
  // every span KeptSourceSpans gave (each whole, as one copy). False leaves the history as
  // it was (memory exhausted, or a piece of the file without a copy).
  bool MoveSourceToAdd(const std::vector<SourceCopy>& copies);
  // Both in one: every kept stretch of the file read through read (the file as the store
  // took it: read(offset, out, n) fills out with n bytes) into the add store, then swapped in.
  // False leaves the steps as they were (the add store may keep a copy that did not finish).
  using SourceReader = std::function<bool(int64_t offset, uint8_t* out, size_t n)>;
  bool CopyKeptSourceOut(const SourceReader& read);

  // How the log gets its memory: new[] without exceptions by default. Tests replace it to see
  // an allocation fail; nullptr restores the default.
  using Allocator = uint8_t* (*)(size_t length);
  static void SetAllocatorForTesting(Allocator allocate);

 private:
  // One splice at offset: the pieces there now for those make gives (predicted: what they
  // will be, an add-store piece's offset aside), kept as one step.
  Outcome Change(int64_t offset, int64_t eraseLength, const PieceList& predicted, Keep keep,
                 const std::function<bool(PieceList*)>& make);
  Outcome MakeWithoutUndo(int64_t offset, int64_t eraseLength,
                          const std::function<bool(PieceList*)>& make);
  // A scattered replacement's step, once its span's pieces were read (removed_) and its new
  // ones made (inserted_): kept in the cheaper shape, then made.
  Outcome KeepScatteredStep(const ScatteredReplace& r, int64_t lo, int64_t hi,
                            const detail::ScatterReplacements& replacements);
  // Writes the record of the step just made at the cursor (room for bound bytes was had) and
  // counts it; false when the room could not be had. parts as EncodeRecord takes them.
  template <typename Parts>
  bool WriteRecord(size_t bound, size_t partCount, const Parts& parts);
  // Whether a record of at most bound bytes, costing cost against the cap, can be kept: it
  // fits the cap alone, and room for it was had (no step changes). False: it cannot be kept.
  bool CanKeep(size_t bound, size_t cost);
  void DiscardRedo();
  void DropOldest();
  void DropWhileOver(int64_t keepStored);
  void CloseTyping();
  void ForgetCell() { cellEdited_ = -1; }
  // The cell being typed: its piece before the edit, whether the edit brought it into the
  // typing step, and whether the edit inserted it.
  void RememberCell(int64_t cell, const Piece& before, bool added, bool inserted) {
    cellEdited_ = cell;
    cellBefore_ = before;
    cellAdded_ = added;
    cellInserted_ = inserted;
  }
  // A new typing step of one cell at cell, costing cost against the cap.
  void OpenTypingStep(int64_t cell, size_t cost);
  bool Step(bool undo, ChangedRange* changed);
  // Reads the record an undo (the one ending at the cursor) or a redo (the one starting
  // there) applies, with the pieces it needs; false when it does not read back whole or does
  // not fit the document.
  bool ReadStep(bool undo, detail::DecodedRecord* d);
  // Splices the parts of d (backwards for an undo); *done counts those made.
  bool ApplyParts(const detail::DecodedRecord& d, bool undo, size_t* done);

  std::unique_ptr<PieceTarget> target_;
  std::unique_ptr<detail::HistoryLog> log_;
  std::unique_ptr<detail::DecodedRecord> scratch_;
  PieceList removed_, inserted_;  // scratch for changes
  int64_t first_ = 0;     // the position before the oldest record
  int64_t position_ = 0;  // steps applied (the open typing step counts)
  int64_t stored_ = 0;    // records in the log
  uint64_t cursor_ = 0;   // where in the log the record at position_ ends
  static constexpr int64_t kUnreachable = INT64_MIN;
  int64_t savePoint_ = 0;
  size_t usedDone_ = 0, usedRedo_ = 0;  // cap costs of the records up to and after cursor_
  size_t testCap_ = 0;
  size_t lastScatterParts_ = 0;
  ScatterShape scatterShape_ = ScatterShape::kCheaper;

  // The open typing step: cells [openStart_, openStart_ + openLength_), the pieces they held
  // before (fewer bytes than openLength_ when cells were inserted), and a bound on its cost.
  bool open_ = false;
  int64_t openStart_ = 0, openLength_ = 0;
  PieceList openRemoved_;
  size_t openCost_ = 0;
  // The cell whose edit is under way: its piece before the edit, and whether the edit
  // brought it into the step.
  int64_t cellEdited_ = -1;
  Piece cellBefore_{};
  bool cellAdded_ = false;
  bool cellInserted_ = false;  // the edit put the cell in (InsertTypedCell)
  // The piece last written into a cell of the open step: a one-cell step's new piece, known
  // without asking the store.
  int64_t writtenCell_ = -1;
  Piece written_{};
};

}  // namespace orvel
