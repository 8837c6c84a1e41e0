// The undo history's steps: changes kept as records (piece_history_record.h) in the log
// (piece_history_log.h), typing, undo and redo, and the kept pieces of the file across a save.
#include "core/store/piece_history.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/store/piece_history_log.h"
#include "core/store/piece_history_record.h"

namespace orvel {

using detail::DecodedPart;
using detail::DecodedRecord;
using detail::DecodeRecord;
using detail::Encoded;
using detail::EncodeRecord;
using detail::HistoryLog;
using detail::kMaxPieceBytes;
using detail::kMaxRecordFrame;
using detail::OnePart;
using detail::ReadReversedVarint;
using detail::RecordPart;
using detail::ScatterReplacements;

namespace {

// What one more splice costs against a record's bytes when choosing the shape of a scattered
// replacement: splices per match undo far more slowly than one splice over the span.
constexpr size_t kSpliceWeight = 64;

// Appends p to list, merged into the last piece when it continues that one.
void AppendMerged(PieceList* list, const Piece& p) {
  // Empty pieces are dropped here, so lists built through this function hold none. Merging keeps
  // them short: Source(10, 5) followed by Source(15, 3) becomes Source(10, 8).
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
  // Takes pieces, cutting the first and last where needed. With pieces of 4 and 6 bytes, Take(5)
  // yields lengths 4 and 1 and leaves the cursor one byte into the second piece. When the pieces
  // run out it stops early without reporting it.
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
  // Held by reference, so the list must outlive the cursor and stay unchanged while it is walked.
  const PieceList& pieces_;
  size_t i_ = 0;
  int64_t used_ = 0;
};

// The test offset <= size comes before the subtraction, so size - offset cannot go negative, and
// offset + length, which could overflow, is not computed. An empty range at the very end counts as
// inside, which lets an insert append.
bool Inside(int64_t offset, int64_t length, int64_t size) {
  return offset >= 0 && length >= 0 && offset <= size && length <= size - offset;
}

}  // namespace

void PieceHistory::SetAllocatorForTesting(Allocator allocate) { detail::SetLogAllocator(allocate); }

// ---- The history -------------------------------------------------------------------------

PieceHistory::~PieceHistory() = default;

PieceHistory::PieceHistory(std::unique_ptr<PieceTarget> target)
    : target_(std::move(target)),
      log_(std::make_unique<HistoryLog>()),
      scratch_(std::make_unique<DecodedRecord>()) {}

// The limit follows the document's present length, so it moves as edits lengthen or shorten the
// document. A negative length would turn into a huge size_t, hence the clamp to 0 before the cast.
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
             scratch_->parts.capacity() * sizeof(DecodedPart);
  }
  return total;
}

// Forgets the steps without touching the document. Numbering restarts at 0, so the present state
// is the save point only if the caller says so; otherwise no position counts as saved until
// SetSavePoint.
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

// The typing step is closed first so that the next typed cell opens a new step. If it extended the
// old one, the saved state would lie in the middle of a step, where undo cannot stop. position_ is
// read last because CloseTyping may clear the history.
void PieceHistory::SetSavePoint() {
  CloseTyping();
  ForgetCell();
  savePoint_ = position_;
}

// Called before the document is changed: the record's room is reserved at the cursor while
// refusing is still possible. The cost is compared with the whole cap, since older steps can be
// dropped to make way but a single step cannot be split.
bool PieceHistory::CanKeep(size_t bound, size_t cost) {
  return cost <= Cap() && log_->Reserve(cursor_, bound);
}

// Records in the log run from first_ on, and those past position_ are the undone ones. With first_
// 2, position_ 5 and stored_ 6, three steps are done and the three after the cursor are cut.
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
  // The subtraction is held at zero, since an unsigned total that wrapped would look like a huge
  // use of memory and drive out the remaining steps.
  usedDone_ -= std::min(usedDone_, scratch_->bytes + scratch_->removedAddBytes);
  log_->DropBefore(log_->Front() + scratch_->bytes);
  ++first_;
  --stored_;
  if (savePoint_ < first_) savePoint_ = kUnreachable;  // the state before it is gone
}

// Drops steps from the old end until the history fits. Callers pass 1 after writing a record, so
// the newest stays even if it alone is over, and 0 when a typing step opens, as that step is not
// in the log yet. With no done step left the front record would be a redo step, so the loop stops
// there.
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

// Writes at the cursor, so redo records must be gone already. The bound must cover the encoded
// size; only the bytes really used are committed. position_ is left to the callers, because a
// typing step was counted when it opened, long before its record is written.
template <typename Parts>
bool PieceHistory::WriteRecord(size_t bound, size_t partCount, const Parts& parts) {
  uint8_t* room = log_->Append(cursor_, bound);
  if (!room) return false;
  const Encoded e = EncodeRecord(room, partCount, parts);
  log_->Commit(e.bytes);
  cursor_ += e.bytes;
  ++stored_;
  usedDone_ += e.bytes + e.removedAddBytes;
  return true;
}

// The common path of Replace, Fill, InsertRun and Transform. They pass the pieces they expect, for
// sizing, and make, which produces the real ones. make runs only after the range and the cost have
// been accepted, so a refused change puts nothing into the add store.
PieceHistory::Outcome PieceHistory::Change(int64_t offset, int64_t eraseLength,
                                           const PieceList& predicted, Keep keep,
                                           const std::function<bool(PieceList*)>& make) {
  try {
    CloseTyping();
    ForgetCell();
    if (!Inside(offset, eraseLength, target_->Length())) return Outcome::kFailed;
    if (keep == Keep::kWithoutUndo) return MakeWithoutUndo(offset, eraseLength, make);
    // The old content is kept as pieces, not copied: its bytes stay in the file or the add store,
    // so what a step costs depends on how many pieces it covers and not just on its length.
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
    // The redo steps go only once the document has really changed. Discarded earlier, they would
    // be lost to a change that then failed.
    DiscardRedo();
    if (!WriteRecord(bound, 1, OnePart{offset, removed_, inserted_})) {
      // Not reached after CanKeep; should it be, the change stays without undo.
      Clear(false);
      return Outcome::kDone;
    }
    ++position_;
    DropWhileOver(1);
    return Outcome::kDone;
  } catch (const std::bad_alloc&) {
    return Outcome::kTooLarge;
  }
}

PieceHistory::Outcome PieceHistory::Replace(int64_t offset, int64_t length, const uint8_t* bytes,
                                            size_t n, Keep keep) {
  // An empty edit makes no step, and returning here also leaves an open typing step open. The
  // offset is still checked, so an empty edit outside the document fails.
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

// The new content is a single run piece whatever the length, so filling a large range adds no
// bytes to the add store.
PieceHistory::Outcome PieceHistory::Fill(int64_t offset, int64_t length, uint8_t value, Keep keep) {
  if (length == 0) return Inside(offset, 0, target_->Length()) ? Outcome::kDone : Outcome::kFailed;
  return Change(offset, length, {Piece::Run(value, length)}, keep, [&](PieceList* ins) {
    ins->push_back(Piece::Run(value, length));
    return true;
  });
}

PieceHistory::Outcome PieceHistory::InsertRun(int64_t offset, int64_t count, uint8_t value,
                                              Keep keep) {
  // Change sees an erase length of 0 here and would not notice a negative count, so it is refused
  // before a run is built from it.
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
    // The new bytes are computed while the document still holds the old ones; Change splices them
    // in afterwards.
    if (!target_->TransformToStore(offset, length, op, &p)) return false;
    if (p.length > 0) ins->push_back(p);
    return true;
  });
}

// The pieces a scattered replacement puts in: one piece shared by every match, or, with a
// mask, one piece per match cut from one copy of all of them.
struct detail::ScatterReplacements {
  Piece piece{};
  bool masked = false;
  int64_t n = 0;
  Piece For(size_t i) const {
    // Masked replacements lie one after another in the shared copy: with n = 3, match 2 starts 6
    // bytes in. Without a mask each match refers to the same bytes, so a thousand matches need
    // them stored once.
    Piece p = masked ? piece.Skip(int64_t(i) * n) : piece;
    p.length = n;
    return p;
  }
};

namespace {

// Whether a scattered replacement can be made in a document of length bytes: its matches
// inside it, ascending, none overlapping the one before, and the document not growing past
// the longest a piece can be.
bool ScatterFits(const ScatteredReplace& r, int64_t length) {
  const int64_t m = r.eraseLength;
  if (!r.offsets || m < 0 || (r.n > 0 && !r.bytes) || r.n > size_t(Piece::kOffsetMask))
    return false;
  for (size_t i = 0; i < r.count; ++i) {
    const int64_t o = r.offsets[i];
    if (!Inside(o, m, length)) return false;
    // With m = 4, offsets 10 and 14 are accepted, 10 and 13 overlap. The first test is needed for
    // m = 0, where the distance alone would let two insertions share an offset.
    if (i > 0 && (o <= r.offsets[i - 1] || o - r.offsets[i - 1] < m)) return false;
  }
  const int64_t n = int64_t(r.n);
  // Compares by division, because count times growth could overflow. Replacements no longer than
  // their matches cannot make the document grow, and testing n > m first also keeps the divisor
  // above zero.
  return !(n > m && int64_t(r.count) > (int64_t(Piece::kOffsetMask) - length) / (n - m));
}

// Writes the replacements into the add store; false when they cannot be had.
bool AddReplacements(PieceTarget& target, const ScatteredReplace& r, ScatterReplacements* out) {
  out->n = int64_t(r.n);
  out->masked = r.mask != nullptr && r.n > 0;
  if (out->masked) {
    if (r.count > size_t(Piece::kOffsetMask) / r.n) return false;
    std::vector<uint8_t> all(r.count * r.n);
    // Only the part that match and replacement have in common has old bits to keep; replacement
    // bytes beyond the match are taken whole, whatever the mask says.
    const size_t old = size_t(std::min(r.eraseLength, out->n));
    for (size_t i = 0; i < r.count; ++i) {
      uint8_t* bytes = all.data() + i * r.n;
      if (old > 0 && !target.Read(r.offsets[i], bytes, old)) return false;
      // A set mask bit takes the new bit, a clear one keeps the old. Old byte 0xA5 with mask 0x0F
      // and new byte 0x3C gives 0xA0 | 0x0C = 0xAC.
      for (size_t k = 0; k < r.n; ++k)
        bytes[k] =
            k < old ? uint8_t((bytes[k] & ~r.mask[k]) | (r.bytes[k] & r.mask[k])) : r.bytes[k];
    }
    return target.AddToStore(all.data(), all.size(), &out->piece);
  }
  return r.n == 0 || target.AddToStore(r.bytes, r.n, &out->piece);
}

// The new pieces of the span from lo to the end of the last match, which held removed: what
// lies between the matches, and the replacements.
void ScatteredSpan(const ScatteredReplace& r, int64_t lo, const PieceList& removed,
                   const ScatterReplacements& replacements, PieceList* out) {
  out->clear();
  PieceCursor cursor(removed);
  int64_t at = lo;
  for (size_t i = 0; i < r.count; ++i) {
    // For matches of 2 bytes at 10 and 15, the walk takes 0 bytes, puts in a replacement, skips 2,
    // takes the 3 bytes from 12 to 15, puts in the next and skips 2. That uses up the 7 removed
    // bytes exactly.
    cursor.Take(r.offsets[i] - at, out);
    if (replacements.n > 0) AppendMerged(out, replacements.For(i));
    cursor.Skip(r.eraseLength);
    at = r.offsets[i] + r.eraseLength;
  }
}

// The step as one part per match: each where it lies once the matches before it are
// replaced, with the pieces the match held (cut from removed, the span's pieces).
struct MatchParts {
  // This is run once to measure the record and again to write it, so each run starts a new cursor
  // and must emit the same parts. A part points into matchRemoved and a local piece, both reused
  // for the next match, so it is good only during the emit call.
  const ScatteredReplace& r;
  int64_t lo;
  const PieceList& removed;
  const ScatterReplacements& replacements;
  PieceList& matchRemoved;  // scratch
  template <typename F>
  void operator()(F&& emit) const {
    const int64_t m = r.eraseLength, n = replacements.n;
    PieceCursor cursor(removed);
    int64_t at = lo;
    Piece one{};
    for (size_t i = 0; i < r.count; ++i) {
      cursor.Skip(r.offsets[i] - at);
      matchRemoved.clear();
      cursor.Take(m, &matchRemoved);
      at = r.offsets[i] + m;
      if (n > 0) one = replacements.For(i);
      // Each earlier match has already moved this one by n - m. Replacing 2 bytes by 5, match 3
      // lies 9 bytes further on than its offset in the old document; with shorter replacements the
      // shift is negative.
      const RecordPart v{r.offsets[i] + int64_t(i) * (n - m), matchRemoved.data(),
                         matchRemoved.size(), &one, size_t(n > 0 ? 1 : 0)};
      emit(v);
    }
  }
};

}  // namespace

PieceHistory::Outcome PieceHistory::ReplaceAll(const ScatteredReplace& r, Keep keep) {
  try {
    CloseTyping();
    ForgetCell();
    lastScatterParts_ = 0;
    if (r.count == 0) return Outcome::kDone;
    if (!ScatterFits(r, target_->Length())) return Outcome::kFailed;
    if (r.eraseLength == 0 && r.n == 0) return Outcome::kDone;
    // The document is changed by one splice from the first match to the end of the last, whichever
    // shape the record takes. The span is empty only for a lone insertion, which has no old pieces
    // to fetch.
    const int64_t lo = r.offsets[0], hi = r.offsets[r.count - 1] + r.eraseLength;
    removed_.clear();
    if (hi > lo && !target_->Pieces(lo, hi - lo, &removed_)) return Outcome::kFailed;
    ScatterReplacements replacements;
    if (!AddReplacements(*target_, r, &replacements)) return Outcome::kFailed;
    ScatteredSpan(r, lo, removed_, replacements, &inserted_);
    if (keep == Keep::kWithoutUndo) {
      if (!target_->Splice(lo, hi - lo, inserted_, nullptr)) return Outcome::kFailed;
      Clear(false);
      return Outcome::kDone;
    }
    return KeepScatteredStep(r, lo, hi, replacements);
  } catch (const std::bad_alloc&) {
    return Outcome::kTooLarge;
  }
}

PieceHistory::Outcome PieceHistory::KeepScatteredStep(const ScatteredReplace& r, int64_t lo,
                                                      int64_t hi,
                                                      const ScatterReplacements& replacements) {
  PieceList matchRemoved;
  const MatchParts perMatch{r, lo, removed_, replacements, matchRemoved};
  const OnePart span{lo, removed_, inserted_};
  const Encoded spanSize = EncodeRecord(nullptr, 1, span);
  // A single match is the same thing as the span, so it gets a size too large to be chosen.
  // SIZE_MAX / 4 leaves room for the additions below; SIZE_MAX itself would wrap to a small
  // number.
  const Encoded matchSize =
      r.count > 1 ? EncodeRecord(nullptr, r.count, perMatch) : Encoded{SIZE_MAX / 4, 0};
  // With 10 matches the weights are 640 against 64, so the per-match record is chosen only if it
  // costs over 576 bytes less than the span's.
  bool byMatch = matchSize.bytes + matchSize.removedAddBytes + r.count * kSpliceWeight <
                 spanSize.bytes + spanSize.removedAddBytes + kSpliceWeight;
  if (scatterShape_ != ScatterShape::kCheaper && r.count > 1)
    byMatch = scatterShape_ == ScatterShape::kPerMatch;
  const Encoded& chosen = byMatch ? matchSize : spanSize;
  if (!CanKeep(chosen.bytes, chosen.bytes + chosen.removedAddBytes)) return Outcome::kTooLarge;
  if (!target_->Splice(lo, hi - lo, inserted_, nullptr)) return Outcome::kFailed;
  DiscardRedo();
  const bool written = byMatch ? WriteRecord(chosen.bytes, r.count, perMatch)
                               : WriteRecord(chosen.bytes, 1, span);
  if (!written) {
    Clear(false);
    return Outcome::kDone;
  }
  ++position_;
  lastScatterParts_ = byMatch ? r.count : 1;
  // These lists serve as scratch between calls and would hold on to their largest size; beyond
  // 4096 pieces, 64 KiB, the memory is given back. The record refers to both lists, so this has to
  // wait until it is written.
  if (inserted_.capacity() > 4096) PieceList().swap(inserted_);
  if (removed_.capacity() > 4096) PieceList().swap(removed_);
  DropWhileOver(1);
  return Outcome::kDone;
}

// ---- Typing ------------------------------------------------------------------------------

namespace {
// What a one-cell typing record can take at most: its frame and two pieces.
constexpr size_t kTypedCellBound = kMaxRecordFrame + 2 * kMaxPieceBytes;
}  // namespace

// From here until CloseTyping, position_ counts a step that has no record, so stored_ is one
// behind. Redo is discarded at once because the cursor must be the end of the log when that record
// is written.
void PieceHistory::OpenTypingStep(int64_t cell, size_t cost) {
  DiscardRedo();
  open_ = true;
  openStart_ = cell;
  openLength_ = 1;
  openCost_ = cost;
  ++position_;
  DropWhileOver(0);
}

// Called before a cell is overwritten, to note what it held. A cell already in the open step is
// held, as its first content is known; the cell right after the step extends it; another cell
// closes the step and opens a new one. The document itself is not changed here.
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
      // When the longer step would pass the cap, typing is not refused: control falls through,
      // closes this step and opens another at the cell, for which older steps can be dropped.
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
    // Nothing has been written to the cell yet. A leftover value equal to the new start would make
    // CloseTyping record written_, from an earlier edit, as this step's content.
    writtenCell_ = -1;
    OpenTypingStep(cell, kTypedCellBound + addBytes);
    RememberCell(cell, p, true, false);
    return Cover::kAdded;
  } catch (const std::bad_alloc&) {
    return Cover::kFailed;
  }
}

// Unlike BeginTypedCell this changes the document itself. The splice comes before the step is
// extended or opened, so a failed one adds no cell to the history.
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
      // An inserted cell replaced nothing: undoing the step erases it and puts no pieces back.
      openRemoved_.clear();
      OpenTypingStep(cell, kTypedCellBound + 1);
    }
    RememberCell(cell, p, true, true);
    return Cover::kAdded;
  } catch (const std::bad_alloc&) {
    return Cover::kFailed;
  }
}

// An incomplete value goes in as a run of one byte, which takes no add store space, so it can be
// rewritten freely. The complete value goes into the add store, where neighbouring bytes can
// continue one another as one piece; runs of different values cannot.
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
          // The step number goes back as if the step had not been opened, so a document that was
          // at its save point is at it again. Redo steps discarded at the opening do not return.
          --position_;
        }
      }
    } else if (cellEdited_ == cell) {
      inserted_.assign(1, cellBefore_);
      if (target_->Splice(cell, 1, inserted_, nullptr)) {
        writtenCell_ = cell;
        written_ = cellBefore_;
      }
      // Only a cell that this edit brought into the step leaves it. One that the step held before
      // stays, since undo still needs its first content.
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
      // No edit of this cell is remembered, so there is no old piece to put back and the caller's
      // byte is written instead.
      WriteTypedCell(cell, oldByte, false);
    }
  } catch (const std::bad_alloc&) {
  }
  ForgetCell();
  CloseTyping();
}

// Turns the open step into a record. position_ already counts it, so if the record cannot be made
// the whole history is cleared: a counted step without a record would put positions and records
// out of line. The typed bytes stay in the document.
void PieceHistory::CloseTyping() {
  if (!open_) return;
  open_ = false;
  openCost_ = 0;
  try {
    // For a step of one cell the piece last written there is its content, so the document need not
    // be asked. Longer steps fetch the pieces that lie there now.
    if (openLength_ == 1 && writtenCell_ == openStart_) {
      inserted_.assign(1, written_);
    } else if (!target_->Pieces(openStart_, openLength_, &inserted_)) {
      Clear(false);
      return;
    }
    const OnePart part{openStart_, openRemoved_, inserted_};
    const size_t bound = EncodeRecord(nullptr, 1, part).bytes;
    if (!log_->Reserve(cursor_, bound) || !WriteRecord(bound, 1, part)) {
      Clear(false);  // memory ran out: the typing stays, without its step
      return;
    }
    if (openRemoved_.capacity() > 4096) PieceList().swap(openRemoved_);
    openRemoved_.clear();
    DropWhileOver(1);
  } catch (const std::bad_alloc&) {
    Clear(false);
  }
}

// ---- Undo and redo -----------------------------------------------------------------------

bool PieceHistory::ApplyParts(const DecodedRecord& d, bool undo, size_t* done) {
  PieceList& list = removed_;
  const size_t count = d.parts.size();
  for (*done = 0; *done < count; ++*done) {
    // A part's offset assumes that the parts before it have been made, so redo runs first to last
    // and undo last to first. In the other order earlier changes of length would put the offsets
    // wrong.
    const DecodedPart& part = d.parts[undo ? count - 1 - *done : *done];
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
bool PartsFit(const std::vector<DecodedPart>& parts, bool undo, int64_t length) {
  // A dry run of the lengths: each part is checked against the document as the parts before it in
  // this order would leave it, so a step that does not fit is refused before the first splice.
  const size_t count = parts.size();
  for (size_t k = 0; k < count; ++k) {
    const DecodedPart& p = parts[undo ? count - 1 - k : k];
    const int64_t erase = undo ? p.insertedLength : p.removedLength;
    const int64_t put = undo ? p.removedLength : p.insertedLength;
    if (!Inside(p.offset, erase, length)) return false;
    length += put - erase;
  }
  return true;
}

// The range the parts leave changed, made or taken back.
ChangedRange RangeOf(const std::vector<DecodedPart>& parts, bool undo) {
  const DecodedPart& first = parts.front();
  const DecodedPart& last = parts.back();
  // Undo has to take the growth of the parts out again. Two matches of 2 bytes at 10 and 20
  // replaced by 5 bytes lie at 10 and 23 when made: redo changes 10 to 28, undo 10 to 28 - 6 = 22.
  int64_t end = last.offset + last.insertedLength;  // where the last part ends once all are made
  if (undo) {
    int64_t growth = 0;
    for (const DecodedPart& p : parts) growth += p.insertedLength - p.removedLength;
    end -= growth;
  }
  return {first.offset, end - first.offset};
}
}  // namespace

bool PieceHistory::ReadStep(bool undo, DecodedRecord* d) {
  if (!undo) {  // the record that starts at the cursor, with the pieces it puts in
    const uint8_t* end;
    const uint8_t* record = log_->At(cursor_, &end);
    return DecodeRecord(record, end, false, true, false, d) &&
           PartsFit(d->parts, false, target_->Length());
  }
  // The record that ends at the cursor, found from its trailer, with the pieces it removed.
  const uint8_t* at;
  // Records are read forwards for redo; for undo the trailer, read backwards from the cursor,
  // gives the body's length and so the record's start.
  const uint8_t* begin = log_->ChunkBegin(cursor_, &at);
  const uint8_t* trailer;
  const uint64_t body = ReadReversedVarint(at, begin, &trailer);
  // A length reaching back past the start of the chunk cannot belong to a record, and subtracting
  // it would point outside the chunk.
  if (body > uint64_t(trailer - begin)) return false;
  const uint8_t* record = trailer - body;
  if (!DecodeRecord(record, at, true, false, true, d) || !PartsFit(d->parts, true, target_->Length()))
    return false;
  d->bytes = size_t(at - record);
  // A step of several parts is read whole: should a part fail, those undone are made again.
  return !d->multiPart || DecodeRecord(record, at, true, true, false, d);
}

// An open typing step is closed first so that it can be undone like the others; CanUndo and
// CanRedo are asked after that because closing may clear the history. The cursor, position_ and
// the totals move only once the parts are applied.
bool PieceHistory::Step(bool undo, ChangedRange* changed) {
  try {
    CloseTyping();
    ForgetCell();
    if (undo ? !CanUndo() : !CanRedo()) return false;
    DecodedRecord& d = *scratch_;
    if (!ReadStep(undo, &d)) {
      Clear(false);
      return false;
    }
    size_t done = 0;
    if (!ApplyParts(d, undo, &done)) {
      if (done > 0) {  // the parts made so far are taken back, so the step stays whole
        DecodedRecord back = d;
        // Undo works from the back, so the parts it finished are the last ones: of 5 parts,
        // failing after 2 means parts 3 and 4 are made again. Redo finished the first ones.
        const auto first = undo ? d.parts.end() - ptrdiff_t(done) : d.parts.begin();
        back.parts.assign(first, first + ptrdiff_t(done));
        size_t n = 0;
        // If taking back fails too, the document lies between two steps and no record fits it any
        // longer, so the history goes.
        if (!ApplyParts(back, !undo, &n)) Clear(false);
      }
      d.Trim();
      return false;
    }
    const size_t cost = d.bytes + d.removedAddBytes;
    // A step's cost moves between the two totals and does not vanish: its record stays in the log
    // for the opposite direction.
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
  // Gathers what the history still needs from the file: the pieces of done and undone records, of
  // the open typing step and of the cell being edited.
  std::vector<SourceSpan> spans;
  const auto note = [&](const Piece& p) {
    if (p.kind() == Piece::kSource) spans.push_back({p.offset(), p.length});
  };
  for (const Piece& p : openRemoved_) note(p);
  if (cellEdited_ >= 0) note(cellBefore_);
  if (log_) {
    DecodedRecord d;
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
    // Spans that touch or overlap become one: 0 to 4, 4 to 10 and 8 to 13 give 0 to 13. The max
    // matters for a span inside the one before, which must not shorten it.
    if (!merged.empty() && s.offset <= merged.back().offset + merged.back().length) {
      merged.back().length =
          std::max(merged.back().length, s.offset + s.length - merged.back().offset);
    } else {
      merged.push_back(s);
    }
  }
  return merged;
}

// Makes pieces that refer to the file refer to copies in the add store. The copied spans must not
// overlap, and each such piece must lie whole within one of them, as with the spans from
// KeptSourceSpans.
bool PieceHistory::MoveSourceToAdd(const std::vector<SourceCopy>& copies) {
  try {
    std::vector<SourceCopy> sorted = copies;
    std::sort(sorted.begin(), sorted.end(), [](const SourceCopy& a, const SourceCopy& b) {
      return a.span.offset < b.span.offset;
    });
    bool ok = true;
    const auto moved = [&](Piece p) {
      if (p.kind() != Piece::kSource) return p;
      // Finds the first span that starts after the piece; the one before it is the only span that
      // can hold the piece.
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
      // With the span from 100 copied to 1000 in the add store, a piece at 120 becomes one at 1020
      // of the same length.
      return Piece::Add(c.addOffset + (p.offset() - c.span.offset), p.length);
    };

    // Every record read, its pieces swapped, and written to a new log; the old one stays
    // until the new one is whole.
    auto log = std::make_unique<HistoryLog>();
    size_t usedDone = 0, usedRedo = 0;
    uint64_t cursor = 0;
    // How many records lie before the cursor. The open typing step is counted in position_ but has
    // no record, so it is left out.
    const int64_t done = position_ - first_ - (open_ ? 1 : 0);
    DecodedRecord d;
    int64_t k = 0;
    for (uint64_t pos = log_ ? log_->Front() : 0; log_ && pos < log_->End(); ++k) {
      const uint8_t* end;
      const uint8_t* record = log_->At(pos, &end);
      if (!DecodeRecord(record, end, true, true, false, &d)) return false;
      pos += d.bytes;
      for (Piece& p : d.removed) p = moved(p);
      for (Piece& p : d.inserted) p = moved(p);
      if (!ok) return false;
      // Pieces are swapped one for one and not merged, so the parts' index ranges still hold. The
      // parts are walked twice, once to size the record and once to write it.
      const auto parts = [&](const auto& emit) {
        for (const DecodedPart& part : d.parts) {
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
      // Offsets in the add store can change a record's size, and the new log starts afresh, so the
      // cursor is summed anew from the done records.
      if (k < done) cursor += e.bytes;
    }
    PieceList openRemoved = openRemoved_;
    for (Piece& p : openRemoved) p = moved(p);
    const Piece cellBefore = cellEdited_ >= 0 ? moved(cellBefore_) : cellBefore_;
    if (!ok) return false;

    // The members change only from here on, so the earlier returns leave the history as it was.
    // The steps keep their number and order, so first_, position_ and stored_ still hold.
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

// Copies the spans in blocks of 1 MiB at most, so a long span does not need a buffer of its own
// size, and then has MoveSourceToAdd redirect the pieces.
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
        // One add offset stands for the whole span, so each block must land right behind the last;
        // a gap would make pieces further into the span refer to other bytes.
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
