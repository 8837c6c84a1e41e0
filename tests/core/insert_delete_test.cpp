// Insert mode, inserts and deletes on the grid: typing in insert mode, Delete and Backspace,
// Insert bytes, inserting pastes, and the positions that follow, with their undo and redo.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/fake_host.h"
#include "core/store_bytes.h"

namespace orvel::test {
namespace {

using Bytes = std::vector<uint8_t>;

struct Edit : GridFixture {
  explicit Edit(const Bytes& bytes) : GridFixture(0) {
    grid.BytesForTesting().ResetToBytes(bytes.data(), bytes.size());
    grid.UpdateScrollRange();
    grid.ResetAfterLoad();
  }
  void Type(const std::string& chars) {
    for (char c : chars) grid.OnChar(static_cast<uint8_t>(c));
  }
  Bytes Data() const { return ContentOf(grid); }
  // Undo takes every change back to the start, and redo makes them all again.
  void ExpectUndoRedo(const Bytes& original, const Bytes& edited, int steps = 1) {
    for (int i = 0; i < steps; ++i) EXPECT_TRUE(grid.Undo()) << i;
    EXPECT_FALSE(grid.Undo());
    EXPECT_EQ(Data(), original);
    EXPECT_EQ(s().modified, 0);
    for (int i = 0; i < steps; ++i) EXPECT_TRUE(grid.Redo()) << i;
    EXPECT_EQ(Data(), edited);
  }
};

const Bytes kAB{0xAA, 0xBB};

}  // namespace

// Typing in insert mode: the first digit puts a new cell in before the caret's, valued as
// that digit typed into 0; the others complete it; a finished cell moves the caret on to the
// byte that was under it. A run of typing is one undo step.
TEST(InsertMode, Typing) {
  struct Case {
    const char* what;
    int mode;
    bool ascii;
    Bytes start;
    int64_t caret;
    std::string chars;
    Bytes after;
    int64_t caretAfter;
    int digitAfter;
    int steps = 1;
  } cases[] = {
      {"Hex 4 gives 40, pending", kHex, false, kAB, 0, "4", {0x40, 0xAA, 0xBB}, 0, 1},
      {"Hex 41 then on to AA", kHex, false, kAB, 0, "41", {0x41, 0xAA, 0xBB}, 1, 0},
      {"Hex 41 5 inserts again before AA", kHex, false, kAB, 0, "415", {0x41, 0x50, 0xAA, 0xBB}, 1, 1},
      {"Dec 1 gives 100", kDec, false, kAB, 1, "1", {0xAA, 100, 0xBB}, 1, 1},
      {"Dec 3 is dropped", kDec, false, kAB, 1, "3", kAB, 1, 0},
      {"Dec 123", kDec, false, kAB, 1, "123", {0xAA, 123, 0xBB}, 2, 0},
      {"Bin 1 gives 80", kBin, false, kAB, 0, "1", {0x80, 0xAA, 0xBB}, 0, 1},
      {"Hex g is dropped", kHex, false, kAB, 0, "g", kAB, 0, 0},
      {"Enter finishes the cell", kHex, false, kAB, 0, "4\r", {0x40, 0xAA, 0xBB}, 1, 0},
      {"Esc takes the cell out", kHex, false, kAB, 1, "4\x1B", kAB, 1, 0},
      {"Char mode inserts at once", kChar, false, kAB, 0, "xy", {'x', 'y', 0xAA, 0xBB}, 2, 0},
      {"ASCII pane inserts at once", kHex, true, kAB, 1, "Hi", {0xAA, 'H', 'i', 0xBB}, 3, 0},
      {"ASCII pane Backspace types nothing", kHex, true, kAB, 1, "\b", kAB, 1, 0},
      {"empty buffer: typed in order", kHex, false, {}, 0, "123456", {0x12, 0x34, 0x56}, 2, 0},
      {"empty buffer in ASCII", kHex, true, {}, 0, "abc", {'a', 'b', 'c'}, 2, 0},
      {"empty buffer: Esc leaves it empty", kHex, false, {}, 0, "7\x1B", {}, 0, 0},
      {"the last cell: before it", kHex, false, kAB, 1, "12", {0xAA, 0x12, 0xBB}, 2, 0},
      {"Enter on the last cell: after it", kHex, false, kAB, 1, "\r1234", {0xAA, 0xBB, 0x12, 0x34}, 3, 0},
      {"after it, Esc keeps the end", kHex, false, kAB, 1, "\r12" "3\x1B" "45", {0xAA, 0xBB, 0x12, 0x45}, 3, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Edit f(c.start);
    f.grid.SetViewMode(c.mode);
    f.s().caretInAscii = c.ascii ? 1 : 0;
    if (!c.start.empty()) f.grid.GoToCell(c.caret);
    f.grid.SetInsertMode(true);
    EXPECT_EQ(f.host.editMode, "INS");
    f.Type(c.chars);
    EXPECT_EQ(f.Data(), c.after);
    EXPECT_EQ(f.s().caret, c.caretAfter);
    EXPECT_EQ(f.s().digitIndex, c.digitAfter);
    EXPECT_EQ(f.s().selStart, f.s().caret);
    EXPECT_EQ(f.s().selEnd, f.s().caret);
    if (c.after != c.start) {
      EXPECT_EQ(f.s().modified, 1);
      f.ExpectUndoRedo(c.start, c.after, c.steps);
    } else {
      EXPECT_FALSE(f.grid.CanUndo());
    }
  }
}

// Overwrite mode stays as it was: a digit rewrites the caret's cell, Backspace does nothing,
// and an empty buffer takes no typing. Insert toggles, and a switch ends a cell edit.
TEST(InsertMode, OverwriteStaysAndTheKeySwitches) {
  Edit f(kAB);
  EXPECT_FALSE(f.grid.InsertMode());
  f.Type("4");
  EXPECT_EQ(f.Data(), (Bytes{0x4A, 0xBB}));
  f.grid.OnKeyDown(kKeyInsert);
  EXPECT_TRUE(f.grid.InsertMode());
  EXPECT_EQ(f.host.editMode, "INS");
  EXPECT_EQ(f.s().editPending, 0);  // the 4 stays, the edit is over
  f.grid.OnKeyDown(kKeyInsert);
  EXPECT_FALSE(f.grid.InsertMode());
  EXPECT_EQ(f.host.editMode, "OVR");
  f.grid.GoToCell(1);
  f.grid.OnKeyDown(kKeyBack);
  EXPECT_EQ(f.Data(), (Bytes{0x4A, 0xBB}));
  f.host.shift = true;
  f.grid.OnKeyDown(kKeyInsert);  // Shift+Insert is no switch
  EXPECT_FALSE(f.grid.InsertMode());

  Edit empty({});
  empty.Type("12");
  EXPECT_EQ(empty.grid.Length(), 0);
  EXPECT_FALSE(empty.grid.DeleteSelection());  // nothing to delete
}

// Delete in either mode and Backspace in insert mode: what goes, and where the caret lands.
TEST(InsertMode, DeleteAndBackspace) {
  const Bytes eight{0, 1, 2, 3, 4, 5, 6, 7};
  struct Case {
    const char* what;
    int key;
    bool insert;
    int64_t first, last;  // the selection, the caret on first
    Bytes after;
    int64_t caret;
  } cases[] = {
      {"Delete the caret's cell", kKeyDelete, false, 3, 3, {0, 1, 2, 4, 5, 6, 7}, 3},
      {"Delete a selection", kKeyDelete, true, 2, 4, {0, 1, 5, 6, 7}, 2},
      {"Delete the last cell", kKeyDelete, false, 7, 7, {0, 1, 2, 3, 4, 5, 6}, 6},
      {"Delete up to the end", kKeyDelete, true, 5, 7, {0, 1, 2, 3, 4}, 4},
      {"Delete everything", kKeyDelete, false, 0, 7, {}, 0},
      {"Backspace", kKeyBack, true, 3, 3, {0, 1, 3, 4, 5, 6, 7}, 2},
      {"Backspace on the first cell", kKeyBack, true, 0, 0, eight, 0},
      {"Backspace on a selection", kKeyBack, true, 2, 4, {0, 1, 5, 6, 7}, 2},
      {"Backspace on the last cell", kKeyBack, true, 7, 7, {0, 1, 2, 3, 4, 5, 7}, 6},
      {"Backspace in overwrite mode", kKeyBack, false, 3, 3, eight, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Edit f(eight);
    f.grid.SetInsertMode(c.insert);
    f.grid.SelectRange(c.first, c.last);
    f.grid.OnKeyDown(c.key);
    EXPECT_EQ(f.Data(), c.after);
    EXPECT_EQ(f.s().caret, c.caret);
    EXPECT_EQ(f.s().selStart, c.caret);
    EXPECT_EQ(f.s().selEnd, c.caret);
    if (c.after != eight) f.ExpectUndoRedo(eight, c.after, 1);
  }
  // Delete everything, then type: overwrite mode has no cell to type into, insert mode
  // starts the buffer again.
  Edit f(eight);
  f.grid.SelectAll();
  f.grid.OnKeyDown(kKeyDelete);
  f.Type("5");
  EXPECT_EQ(f.grid.Length(), 0);
  f.grid.OnKeyDown(kKeyInsert);
  f.Type("5A");
  EXPECT_EQ(f.Data(), (Bytes{0x5A}));
  f.ExpectUndoRedo(eight, {0x5A}, 2);
}

// Everything that holds a position follows the bytes: caret, selection, anchor, previous
// caret and bookmarks (one inside an erased range goes), and the length observer hears of it.
TEST(InsertMode, PositionsFollowAndUndoBringsThemBack) {
  Edit f(Bytes(64, 0x11));
  std::vector<Splice> heard;
  f.grid.SetLengthObserver([&](const Splice& c) { heard.push_back(c); });
  for (int64_t b : {2, 10, 20, 40}) f.grid.ToggleBookmark(b);
  f.grid.GoToCell(30);
  f.grid.GoToCell(12);  // previous caret 30
  ASSERT_TRUE(f.grid.InsertRunAtCaret(5, 0x00));
  EXPECT_EQ(f.Data().size(), 69u);
  EXPECT_EQ(ContentOf(f.grid, 12, 5), Bytes(5, 0x00));
  EXPECT_EQ(f.s().selStart, 12);  // the inserted bytes are selected
  EXPECT_EQ(f.s().selEnd, 16);
  EXPECT_EQ(f.s().prevCaret, 17);  // the byte the caret was on
  EXPECT_EQ(f.grid.NextBookmark(10), 25);
  EXPECT_EQ(f.grid.NextBookmark(25), 45);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].inserted, 5);

  f.grid.SelectRange(20, 30);  // bookmark 25 lies inside
  ASSERT_TRUE(f.grid.DeleteSelection());
  EXPECT_EQ(f.grid.Length(), 58);
  EXPECT_FALSE(f.grid.IsBookmarked(25));
  EXPECT_EQ(f.grid.NextBookmark(10), 34);
  EXPECT_EQ(f.grid.BookmarkCount(), 3);
  EXPECT_EQ(heard.back().removed, 11);

  EXPECT_TRUE(f.grid.Undo());  // the delete undone: the bytes come back and shift the rest
  EXPECT_EQ(f.grid.Length(), 69);
  EXPECT_EQ(f.grid.NextBookmark(10), 45);
  EXPECT_EQ(f.s().selStart, 20);
  EXPECT_EQ(f.s().selEnd, 30);
  EXPECT_TRUE(f.grid.Undo());  // the insert undone
  EXPECT_EQ(f.Data(), Bytes(64, 0x11));
  EXPECT_EQ(f.grid.NextBookmark(10), 40);
  EXPECT_EQ(f.s().caret, 12);
  EXPECT_EQ(heard.size(), 4u);
}

// An inserting paste and a paste over a selection of more than one cell: the caret stands on
// the first cell after the bytes, and bytes that went in at the end leave it on the last of
// them with the next paste going in after it.
TEST(InsertMode, InsertingPaste) {
  Edit f({1, 2, 3, 4});
  f.grid.SetInsertMode(true);
  f.grid.GoToCell(1);
  const Bytes clip{9, 8};
  EXPECT_EQ(f.grid.PasteRoom(), size_t(INT64_MAX - 4));
  EXPECT_EQ(f.grid.WriteAtSelection(clip.data(), clip.size()), 2u);
  EXPECT_EQ(f.Data(), (Bytes{1, 9, 8, 2, 3, 4}));
  EXPECT_EQ(f.s().caret, 3);
  f.grid.SelectRange(4, 5);
  EXPECT_EQ(f.grid.WriteAtSelection(clip.data(), clip.size()), 2u);
  EXPECT_EQ(f.Data(), (Bytes{1, 9, 8, 2, 9, 8}));
  EXPECT_EQ(f.s().caret, 5);  // at the end: the last of them
  EXPECT_EQ(f.grid.WriteAtSelection(clip.data(), 1), 1u);
  EXPECT_EQ(f.Data(), (Bytes{1, 9, 8, 2, 9, 8, 9}));
  f.ExpectUndoRedo({1, 2, 3, 4}, {1, 9, 8, 2, 9, 8, 9}, 3);

  Edit empty({});
  empty.grid.SetInsertMode(true);
  EXPECT_EQ(empty.grid.WriteAtSelection(clip.data(), clip.size()), 2u);
  EXPECT_EQ(empty.Data(), clip);
}

// Random inserts, deletes, typing and pastes in both modes, with undo and redo, against a
// plain vector; every state a step leaves is seen again when undo or redo comes back to it.
TEST(InsertMode, AgreesWithAPlainModel) {
  std::mt19937 rng(1801);
  for (int round = 0; round < 40; ++round) {
    Edit f(Bytes(rng() % 40, 0x5A));
    Bytes model = f.Data();
    std::map<int64_t, Bytes> seen{{0, model}};
    for (int op = 0; op < 150; ++op) {
      const int64_t length = f.grid.Length();
      const auto some = [&](int64_t n) { return n > 0 ? int64_t(rng() % uint64_t(n)) : 0; };
      switch (rng() % 9) {
        case 0:
          if (length > 0) {
            const int64_t a = some(length), b = std::min(length - 1, a + some(4));
            f.grid.SelectRange(a, b);
            if (f.grid.DeleteSelection()) model.erase(model.begin() + a, model.begin() + b + 1);
          }
          break;
        case 1:
          if (length > 0) {
            f.grid.GoToCell(some(length));
            const int64_t c = f.s().caret;
            f.grid.SetInsertMode(true);
            if (f.grid.DeleteBackward()) model.erase(model.begin() + c - 1);
          }
          break;
        case 2: {
          const int64_t count = 1 + some(6);
          const uint8_t v = uint8_t(rng());
          if (length > 0) f.grid.GoToCell(some(length));
          const int64_t at = length > 0 ? f.s().caret : 0;
          if (f.grid.InsertRunAtCaret(count, v)) model.insert(model.begin() + at, size_t(count), v);
          break;
        }
        case 3: {
          f.grid.SetInsertMode(true);
          if (length > 0) f.grid.GoToCell(some(length));
          const int64_t at = length > 0 ? f.s().caret : 0;
          const Bytes clip{uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
          if (f.grid.WriteAtSelection(clip.data(), clip.size()) == 3)
            model.insert(model.begin() + at, clip.begin(), clip.end());
          break;
        }
        case 4: {  // a run of typed hex bytes in insert mode, before the caret's cell
          f.grid.SetInsertMode(true);
          f.s().caretInAscii = 0;
          if (length > 0) f.grid.GoToCell(some(length));
          int64_t at = length > 0 ? f.s().caret : 0;
          for (int k = 1 + some(3); k > 0; --k) {
            const uint8_t v = uint8_t(rng());
            const char digits[3] = {"0123456789ABCDEF"[v >> 4], "0123456789ABCDEF"[v & 15], 0};
            f.Type(digits);
            model.insert(model.begin() + at, v);
            ++at;
          }
          break;
        }
        case 5:
          if (f.grid.Undo()) model = seen.at(f.grid.history().Position());
          break;
        case 6:
          if (f.grid.Redo()) model = seen.at(f.grid.history().Position());
          break;
        case 7: {  // overwrite typing stays a rewrite of the caret's cell
          f.grid.SetInsertMode(false);
          if (length > 0) {
            f.grid.GoToCell(some(length));
            const int64_t c = f.s().caret;
            f.s().caretInAscii = 1;
            f.Type("q");
            f.s().caretInAscii = 0;
            model[size_t(c)] = 'q';
          }
          break;
        }
        default:
          f.grid.SetInsertMode(!f.grid.InsertMode());
          break;
      }
      ASSERT_EQ(f.Data(), model) << "round " << round << " op " << op;
      const int64_t pos = f.grid.history().Position();
      for (auto it = seen.upper_bound(pos); it != seen.end();) {
        if (f.grid.CanRedo()) break;  // the redo branch is still there
        it = seen.erase(it);
      }
      seen[pos] = model;
      ASSERT_LE(f.s().caret, std::max<int64_t>(f.grid.Length() - 1, 0));
      ASSERT_LE(f.s().selEnd, std::max<int64_t>(f.grid.Length() - 1, 0));
      ASSERT_TRUE(f.grid.bytes().Consistent());
    }
  }
}

// Many separate inserts of typed bytes: the typed bytes continue each other in the add store,
// so the pieces stay few and the history small, one step per run of typing.
TEST(InsertMode, ManyTypedInsertsStayCompact) {
  Edit f(Bytes(1000, 0x00));
  f.grid.SetInsertMode(true);
  f.grid.GoToCell(500);
  f.s().caretInAscii = 1;
  const int kTyped = 20000;
  for (int i = 0; i < kTyped; ++i) f.grid.OnChar(static_cast<uint8_t>('a' + i % 26));
  EXPECT_EQ(f.grid.Length(), 1000 + kTyped);
  EXPECT_EQ(f.s().caret, 500 + kTyped);
  EXPECT_LE(f.grid.bytes().PieceCount(), 4u);
  EXPECT_LE(f.grid.history().AllocatedBytes(), size_t{80} << 10);  // its first log chunk: no growth per byte
  EXPECT_TRUE(f.grid.Undo());
  EXPECT_EQ(f.Data(), Bytes(1000, 0x00));
  EXPECT_FALSE(f.grid.Undo());
}

}  // namespace orvel::test
