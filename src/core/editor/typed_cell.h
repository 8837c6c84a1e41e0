// TypedCell: the cell being typed, and the rules that tie typing to the caret, to insert mode
// and to the undo history. The Grid owns one and asks it; it holds no bytes.
//
// The pending digit. A character typed into the caret's cell makes an edit pending (the
// record's editPending): the cell's next character replaces the next digit of the same edit.
// The edit stops being pending when the cell is finished (its last digit, Enter), cancelled,
// ended (a command that acts on the bytes), or when the caret leaves the cell or the content
// is replaced; the next character then begins a new edit. A cancel puts back the byte the
// cell held when its edit began (the record's savedByte, sign-extended), but only into the
// cell the edit began on, whatever moved the caret without ending the edit.
//
// Membership of the undo step. The history joins the cells typed one after another into one
// step; each edit that begins tells the history its cell (PieceHistory::BeginTypedCell). The
// cell stays known (Cell()) while nothing else changes the bytes: any other change, an undo or
// redo, a save or a new content forgets it, so that the next digit is kept by the history
// anew. The caret move that finishing a cell makes (Advance) continues the typing step; every
// other caret move ends it. The cell follows inserts and deletes elsewhere, and is forgotten
// when its byte is removed.
//
// The insert at the end. In insert mode a cell's first character puts a new cell in before
// the caret's. One typed (or pasted) at the end of the buffer leaves the caret on it, so the
// next cell goes in after it instead (AppendsAfterCaret). Any other caret move or change
// clears that. A cell that insert mode put in goes out of the buffer again on a cancel, and
// the caret goes back where it was: onto the cell before it when it was put in at the end.
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/editor/position_shift.h"

namespace orvel {

class TypedCell {
 public:
  // pending and savedByte are the record's fields (its stored image keeps them).
  TypedCell(int32_t& pending, int32_t& savedByte) : pending_(pending), savedByte_(savedByte) {}
  TypedCell(const TypedCell&) = delete;
  TypedCell& operator=(const TypedCell&) = delete;

  // ---- The pending digit -----------------------------------------------------------------
  bool Pending() const { return pending_ != 0; }
  // Whether the next character continues the edit of cell rather than beginning one.
  bool PendingOn(int64_t cell) const { return pending_ != 0 && cell_ == cell; }
  // An edit of cell begins over its old byte (once the history took the cell in).
  void Begin(int64_t cell, uint8_t oldByte) {
    savedByte_ = static_cast<int8_t>(oldByte);
    cell_ = cell;
    inserted_ = false;
  }
  // A character went into the cell.
  void Written() { pending_ = 1; }
  // The byte a cancel puts back.
  uint8_t SavedByte() const { return static_cast<uint8_t>(savedByte_); }
  // The edit is no longer pending: the caret left the cell, or the content changed under it.
  void Stop() { pending_ = 0; }
  // The cell is finished (its last digit, Enter): the next character begins a new edit, which
  // no cancel of this one can undo.
  void Finish() {
    pending_ = 0;
    inserted_ = false;
  }
  // The edit ends where it stands, and its cell is forgotten.
  void End() {
    pending_ = 0;
    Forget();
  }

  // ---- Membership of the undo step -------------------------------------------------------
  // The cell of the edit under way, or -1 when there is none the history knows of.
  int64_t Cell() const { return cell_; }
  // Another change to the bytes: the next digit is kept by the history anew.
  void Forget() {
    cell_ = -1;
    inserted_ = false;
  }
  // The cell after one change of the length elsewhere (last: the last cell, or 0); forgotten
  // when its byte was removed.
  void FollowSplice(const Splice& change, int64_t last) {
    if (cell_ < 0) return;
    if (change.Drops(cell_)) {
      Forget();
    } else {
      cell_ = std::clamp<int64_t>(ShiftPosition(cell_, change), 0, last);
    }
  }
  // The caret move that finishing a cell makes, which keeps the typing step open.
  template <typename Move>
  void Advance(Move&& move) {
    advancing_ = true;
    move();
    advancing_ = false;
  }
  bool Advancing() const { return advancing_; }

  // ---- The insert at the end -------------------------------------------------------------
  // Insert mode put cell in for this edit (outsideHistory: the history could not keep it, so
  // the buffer holds it without a step; atEnd: at the end of the buffer).
  void BeginInserted(int64_t cell, bool outsideHistory, bool atEnd) {
    savedByte_ = 0;
    cell_ = cell;
    inserted_ = true;
    insertedOutsideHistory_ = outsideHistory;
    insertedAtEnd_ = atEnd;
  }
  // Whether the edit under way on cell put that cell in.
  bool InsertedOn(int64_t cell) const { return inserted_ && cell_ == cell; }
  bool InsertedOutsideHistory() const { return insertedOutsideHistory_; }
  bool InsertedAtEnd() const { return insertedAtEnd_; }
  bool AppendsAfterCaret() const { return appendAfterCaret_; }
  void AppendAfterCaret() { appendAfterCaret_ = true; }
  void StopAppending() { appendAfterCaret_ = false; }

 private:
  int32_t& pending_;
  int32_t& savedByte_;
  int64_t cell_ = -1;
  bool inserted_ = false;
  bool insertedOutsideHistory_ = false;
  bool insertedAtEnd_ = false;
  bool appendAfterCaret_ = false;
  bool advancing_ = false;
};

}  // namespace orvel
