// Typed editing: each character that reaches the grid replaces one digit of the caret cell
// in the numeric pane (in the current view mode), or the whole byte in the ASCII pane. A cell
// is finished by its last digit or by Enter, which advance the caret through a Right key;
// character 27 cancels a cell under edit and puts its old byte back.
#include <cstdint>

#include "core/editor/cell_text.h"
#include "core/editor/grid.h"
#include "core/hex_digits.h"

namespace orvel {

namespace {

constexpr int8_t kEnter = 13;
constexpr int8_t kCancel = 27;
constexpr int8_t kBackspace = 8;

// The byte that typing c over digit d of byte b gives in the numeric pane of mode, or -1
// when the character is not taken there. Characters are compared as signed 8-bit values, so
// codes 128..255 count as control characters.
int NumericDigit(uint8_t mode, int8_t c, int32_t d, uint8_t b) {
  switch (mode) {
    case kHex: {
      const int v = StrictHexDigit(static_cast<char>(c));
      if (v < 0) return -1;
      return d == 0 ? (v << 4) | (b & 0x0F) : (b & 0xF0) | v;
    }
    case kDec: {
      if (c < '0' || c > '9' || d < 0 || d > 2) return -1;
      int digits[3] = {b / 100, b / 10 % 10, b % 10};
      digits[d] = c - '0';
      const int n = digits[0] * 100 + digits[1] * 10 + digits[2];
      return n > 255 ? -1 : n;  // a digit that would overflow the byte is dropped
    }
    case kBin: {
      if ((c != '0' && c != '1') || d < 0 || d > 7) return -1;
      const int bit = 1 << (7 - d);
      return c == '1' ? (b | bit) : (b & ~bit);
    }
    case kChar:
      return IsPrintable(static_cast<uint8_t>(c)) ? c : -1;
    default:
      return -1;
  }
}

}  // namespace

void Grid::OnChar(uint8_t ch) {
  if (readOnly_) return;
  const int64_t cell = s_.caret;
  // No cell (an empty buffer): nothing to type into, and Enter does not advance either. In
  // insert mode an empty buffer takes a first cell at 0.
  const bool insertIntoEmpty = insertMode_ && Length() == 0 && cell == 0;
  if (!insertIntoEmpty && (cell < 0 || cell >= Length())) return;
  const int8_t c = static_cast<int8_t>(ch);
  // In insert mode Backspace deletes (at its key-down) and types nothing.
  if (insertMode_ && c == kBackspace) return;
  if (insertIntoEmpty && c == kEnter) return;
  const Rect strip = CaretRowStrip();
  const bool inAscii = s_.CaretInAsciiPane();
  // A character typed while the caret's row is out of view is dropped.
  const bool applied = host_.IsRectVisible(NumericCellRect(cell)) && ApplyTypedChar(cell, ch);

  // Enter finishes the cell whether or not anything was typed; so do the last digit and, in
  // the ASCII pane, every applied character.
  if (c == kEnter || s_.digitIndex >= s_.Digits() || (inAscii && applied)) {
    FinishTypedCell(strip, c == kEnter);
    return;
  }
  if (c == kCancel && typed_.Pending()) CancelTypedCell(strip);
}

bool Grid::TypeTextBytes(const uint8_t* bytes, size_t n) {
  if (readOnly_ || n == 0 || !bytes) return false;
  const int64_t cell = s_.caret;
  const int64_t length = Length();
  if (insertMode_ ? (cell < 0 || cell > length) : (cell < 0 || int64_t(n) > length - cell))
    return false;
  EndTypedEdit();
  if (!(insertMode_ ? SpliceBytes(cell, 0, bytes, n) : ReplaceBytes(cell, bytes, n))) return false;
  MoveCaret(cell + int64_t(n));  // clamped to the last cell
  return true;
}

// The caret cell's row across the whole client area: what a typed character repaints.
Rect Grid::CaretRowStrip() {
  const Rect r = NumericCellRect(s_.caret);
  const Rect client = host_.ClientRect();
  return {client.left, r.top, client.right, r.bottom};
}

// Stores the byte that ch gives for the caret cell; false when ch is not taken there. In
// insert mode the first character of a cell puts a new cell in before the caret's (after it
// once typing reached the end), valued as that character typed into a 0 byte.
bool Grid::ApplyTypedChar(int64_t cell, uint8_t ch) {
  if (insertMode_ && !typed_.PendingOn(cell)) {
    const int value = s_.CaretInAsciiPane() ? ch : NumericDigit(s_.viewMode, static_cast<int8_t>(ch), 0, 0);
    if (value < 0) return false;
    const bool append = typed_.AppendsAfterCaret();
    const bool atEnd = Length() == 0 || append;
    const int64_t at = Length() == 0 ? 0 : cell + (append ? 1 : 0);
    typed_.StopAppending();
    s_.digitIndex = 0;
    if (!InsertTypedCell(at, static_cast<uint8_t>(value), atEnd)) return false;
    if (s_.CaretInAsciiPane() || s_.Digits() == 1) history_.WriteTypedCell(at, static_cast<uint8_t>(value), true);
    TypedCharacterWritten();
    return true;
  }
  const uint8_t byte = bytes_.ByteAt(cell);
  const int value = s_.CaretInAsciiPane()
                        ? ch
                        : NumericDigit(s_.viewMode, static_cast<int8_t>(ch), s_.digitIndex, byte);
  if (value < 0) return false;
  const ChangeScope note(*this, cell, cell + 1);
  // The first character of an edit, at whatever digit it starts.
  if (!typed_.PendingOn(cell) && !BeginCellEdit(cell)) return false;
  // Written through the history's typing step: a digit that leaves the cell unfinished as a
  // run of one byte, the cell's last digit (or an ASCII character) in the add store.
  const bool complete = s_.CaretInAsciiPane() || s_.digitIndex + 1 >= s_.Digits();
  if (!history_.WriteTypedCell(cell, static_cast<uint8_t>(value), complete)) return false;
  TypedCharacterWritten();
  return true;
}

void Grid::TypedCharacterWritten() {
  typed_.Written();
  s_.modified = 1;
  ++s_.digitIndex;
  const Rect strip = CaretRowStrip();
  host_.Invalidate(&strip, false);
  PlaceCaret();
}

// Keeps the old byte of a cell whose edit begins: for a cancel, and in the history, where it
// joins the typing step. False when the user declined a change the history cannot keep.
bool Grid::BeginCellEdit(int64_t cell) {
  if (history_.BeginTypedCell(cell) == PieceHistory::Cover::kFailed) {
    if (!host_.ConfirmChangeWithoutUndo()) return false;
    history_.Clear(false);
  }
  typed_.Begin(cell, bytes_.ByteAt(cell));
  return true;
}

// The cell is done: the caret advances as a Right key would move it (reading the real Shift
// and Ctrl). Enter also ends the typing step.
void Grid::FinishTypedCell(const Rect& strip, bool enter) {
  s_.digitIndex = 0;
  typed_.Finish();
  host_.Invalidate(&strip, false);
  // In insert mode a cell finished at the end has no cell after it: the caret stays, and the
  // next cell typed goes in after it.
  const bool atEnd = insertMode_ && s_.caret == LastCell();
  typed_.Advance([this] { OnKeyDown(kKeyRight); });
  if (atEnd) typed_.AppendAfterCaret();
  s_.modified = 1;
  if (enter) history_.EndTyping();
}

// Character 27 during an edit: the cell gets its old byte back and the caret stays. The
// typing step ends; the cell leaves it again when this edit brought it in. A cell that insert
// mode put in goes out of the buffer again instead.
void Grid::CancelTypedCell(const Rect& strip) {
  if (typed_.InsertedOn(s_.caret)) {
    // A cell insert mode put in goes out again; the caret goes back where it was.
    const int64_t cell = s_.caret;
    const bool atEnd = typed_.InsertedAtEnd();
    const ChangeScope note(*this, cell);
    if (typed_.InsertedOutsideHistory()) {
      bytes_.Erase(cell, 1);
      history_.EndTyping();
    } else {
      history_.CancelTypedCell(cell, 0);
    }
    typed_.Forget();
    FollowSavePoint();
    FollowSplice(Splice::Erase(cell, 1));
    PlaceCaretAfterChange(atEnd ? cell - 1 : cell);
    if (atEnd && Length() > 0) typed_.AppendAfterCaret();
    return;
  }
  // The cell's piece from before the edit goes back; a cell the edit brought into the typing
  // step leaves it again.
  if (typed_.Cell() == s_.caret) {
    const ChangeScope note(*this, s_.caret, s_.caret + 1);
    history_.CancelTypedCell(s_.caret, typed_.SavedByte());
  }
  history_.EndTyping();
  s_.digitIndex = 0;
  typed_.Stop();
  host_.Invalidate(&strip, false);
  PlaceCaret();
}

void Grid::EndTypedEdit() {
  if (!typed_.Pending()) return;
  typed_.End();
  s_.digitIndex = 0;
  PlaceCaret();
}

}  // namespace orvel
