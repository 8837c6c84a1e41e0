// Undo and redo on the grid: every kind of change, typing that joins one step, the save point,
// the memory cap and its question, ReplaceBytes, scattered writes, and a randomized comparison
// with a plain model that keeps whole snapshots. (The history itself, on pieces, is tested in
// piece_history_test.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/fake_host.h"
#include "core/fake_sources.h"

namespace orvel::test {
namespace {

using Bytes = std::vector<uint8_t>;

struct UndoFixture : CountingGridFixture {
  explicit UndoFixture(int32_t length = 40) : CountingGridFixture(length) {}
  void Type(const std::string& chars) {
    for (char c : chars) grid.OnChar(static_cast<uint8_t>(c));
  }
  // Selection and caret as one value, for compact checks.
  std::vector<int64_t> Sel() { return {s().selStart, s().selEnd, s().caret}; }
};

}  // namespace

// Each kind of change is one step: undo gives the old bytes back, redo the new ones, and both
// select the changed range with the caret on its first cell.
TEST(Undo, EveryKindOfChangeUndoesAndRedoes) {
  const uint8_t pasted[] = {0xA1, 0xA2, 0xA3};
  struct Case {
    const char* name;
    std::function<void(Grid&)> change;
    int32_t first, last;  // the changed range
  } cases[] = {
      {"fill", [](Grid& g) { g.ApplyToSelection(0xEE, kFill); }, 3, 8},
      {"xor", [](Grid& g) { g.ApplyToSelection(0x5A, kXor); }, 3, 8},
      {"or", [](Grid& g) { g.ApplyToSelection(0x80, kOr); }, 3, 8},
      {"and", [](Grid& g) { g.ApplyToSelection(0x0E, kAnd); }, 3, 8},
      {"swap bytes, odd range", [](Grid& g) { g.ApplyToSelection(0, kSwapBytes); }, 3, 8},
      {"swap nibbles", [](Grid& g) { g.ApplyToSelection(0, kSwapNibbles); }, 3, 8},
      {"whole-buffer swap", [](Grid& g) { g.ApplyToBuffer(0, kSwapBytes); }, 0, 39},
      {"paste", [&](Grid& g) { g.WriteAtSelection(pasted, 3); }, 3, 5},
      {"paste cut at the end", [&](Grid& g) { g.SelectRange(38, 39); g.WriteAtSelection(pasted, 3); },
       38, 39},
      {"replace", [&](Grid& g) { g.ReplaceBytes(20, pasted, 3); }, 20, 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UndoFixture f;
    f.grid.SelectRange(3, 8);
    const Bytes before = f.Data();
    c.change(f.grid);
    const Bytes after = f.Data();
    f.grid.GoToCell(30);  // the caret elsewhere than where undo puts it
    ASSERT_NE(after, before);
    EXPECT_EQ(f.s().modified, 1);
    EXPECT_EQ(f.grid.history().StepCount(), 1u);
    // The step keeps a record of a few bytes and the pieces it removed, which hold the
    // fixture's bytes in the add store.
    EXPECT_LE(f.grid.history().MemoryUsed(), size_t(c.last - c.first + 1) + 16);

    f.host.status.clear();
    ASSERT_TRUE(f.grid.Undo());
    EXPECT_EQ(f.Data(), before);
    EXPECT_EQ(f.Sel(), (std::vector<int64_t>{c.first, c.last, c.first}));
    EXPECT_EQ(f.s().modified, 0);
    EXPECT_FALSE(f.grid.CanUndo());
    EXPECT_FALSE(f.host.status.empty());

    f.grid.GoToCell(30);
    ASSERT_TRUE(f.grid.Redo());
    EXPECT_EQ(f.Data(), after);
    EXPECT_EQ(f.Sel(), (std::vector<int64_t>{c.first, c.last, c.first}));
    EXPECT_EQ(f.s().modified, 1);
    EXPECT_FALSE(f.grid.Redo());
    ASSERT_TRUE(f.grid.Undo());  // and once more: the pieces survived the round
    EXPECT_EQ(f.Data(), before);
  }
}

TEST(Undo, ChangesThatChangeNothingMakeNoStep) {
  UndoFixture f;
  f.grid.ApplyToSelection(0xEE, static_cast<BufferOp>(6));  // unknown op code
  f.grid.ApplyToBuffer(0xEE, static_cast<BufferOp>(-1));
  EXPECT_EQ(f.grid.WriteAtSelection(nullptr, 0), 0u);
  EXPECT_TRUE(f.grid.ReplaceBytes(40, nullptr, 0));
  EXPECT_FALSE(f.grid.CanUndo());
  EXPECT_EQ(f.s().modified, 0);
  EXPECT_FALSE(f.grid.Undo());
  EXPECT_FALSE(f.grid.Redo());

  UndoFixture empty(0);
  empty.grid.ApplyToBuffer(0, kSwapNibbles);
  empty.grid.ApplyToSelection(0xEE, kFill);
  EXPECT_FALSE(empty.grid.CanUndo());
  EXPECT_FALSE(empty.grid.Undo());
}

TEST(Undo, ReplaceBytesChecksItsRangeAndRepaintsIt) {
  UndoFixture f;
  const uint8_t bytes[] = {0xB0, 0xB1};
  for (int64_t offset : {int64_t{-1}, int64_t{39}, int64_t{41}, int64_t{1} << 40}) {
    EXPECT_FALSE(f.grid.ReplaceBytes(offset, bytes, 2)) << offset;
  }
  EXPECT_FALSE(f.grid.ReplaceBytes(0, nullptr, 2));
  EXPECT_FALSE(f.grid.CanUndo());

  f.host.invalidated.clear();
  ASSERT_TRUE(f.grid.ReplaceBytes(38, bytes, 2));
  EXPECT_EQ(f.Data()[38], 0xB0);
  EXPECT_EQ(f.Data()[39], 0xB1);
  ASSERT_EQ(f.host.invalidated.size(), 1u);
  EXPECT_EQ(f.host.invalidated[0].top, 34);  // row 2 only
  EXPECT_EQ(f.Sel(), (std::vector<int64_t>{0, 0, 0}));  // caret and selection stay

  // Bytes taken from a span of the store itself, overlapping the range they replace.
  bool replaced = false;
  f.grid.bytes().ForEachSpan(0, 4, [&](const uint8_t* p, size_t) {
    replaced = f.grid.ReplaceBytes(1, p, 4);
    return true;
  });
  ASSERT_TRUE(replaced);
  const Bytes data = f.Data();
  EXPECT_EQ(Bytes(data.begin(), data.begin() + 6), (Bytes{0, 0, 1, 2, 3, 5}));
  f.grid.Undo();
  f.grid.Undo();
  EXPECT_EQ(f.Data(), CountingBytes(40));
}

// A scattered write (Replace all) is one step. Writes apart from each other are kept as
// pieces (per match or over their span); writes that overlap or come out of order as their span
// written once. Either way undo and redo select the whole range.
TEST(Undo, ScatteredWritesAreOneStep) {
  using Offsets = std::vector<int64_t>;
  const uint8_t bytes[] = {0xF1, 0xF2, 0xF3};
  const uint8_t keepMiddle[] = {0xFF, 0x00, 0x0F};  // the middle byte kept, the last one's high nibble
  struct Case {
    const char* name;
    Offsets offsets;
    size_t length;
    const uint8_t* mask;
  } cases[] = {
      {"far apart", {2, 100, 190}, 3, nullptr},
      {"close together", {4, 8, 12}, 3, nullptr},
      {"masked", {0, 150}, 3, keepMiddle},
      {"overlapping, out of order", {121, 1, 120, 122}, 3, nullptr},
      {"overlapping, out of order, close", {21, 20, 22}, 3, nullptr},
      {"one byte each, at both ends", {199, 0}, 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UndoFixture f(200);
    const Bytes before = f.Data();
    Bytes after = before;
    for (int64_t o : c.offsets)
      for (size_t k = 0; k < c.length; ++k) {
        const uint8_t mask = c.mask ? c.mask[k] : 0xFF;
        after[o + k] = uint8_t((after[o + k] & ~mask) | (bytes[k] & mask));
      }
    const auto [lo, hi] = std::minmax_element(c.offsets.begin(), c.offsets.end());
    const std::vector<int64_t> shown{int32_t(*lo), int32_t(*hi + c.length - 1), int32_t(*lo)};
    f.grid.GoToCell(25);
    f.host.invalidated.clear();
    ASSERT_TRUE(f.grid.ReplaceAt(c.offsets, bytes, c.mask, c.length));
    EXPECT_EQ(f.Data(), after);
    EXPECT_EQ(f.s().modified, 1);
    EXPECT_FALSE(f.host.invalidated.empty());
    EXPECT_EQ(f.Sel(), (std::vector<int64_t>{25, 25, 25}));  // the write moves nothing
    EXPECT_EQ(f.grid.history().StepCount(), 1u);
    for (int round = 0; round < 2; ++round) {
      ASSERT_TRUE(f.grid.Undo());
      EXPECT_EQ(f.Data(), before);
      EXPECT_EQ(f.Sel(), shown);
      EXPECT_EQ(f.s().modified, 0);
      f.grid.GoToCell(25);
      ASSERT_TRUE(f.grid.Redo());
      EXPECT_EQ(f.Data(), after);
      EXPECT_EQ(f.Sel(), shown);
      EXPECT_EQ(f.s().modified, 1);
    }
  }
}

TEST(Undo, ScatteredWriteChecksItsOffsetsAndAsksWhenTooLarge) {
  UndoFixture f;
  const uint8_t bytes[] = {0xB0, 0xB1};
  for (const std::vector<int64_t>& offsets :
       {std::vector<int64_t>{0, 39}, {-1}, {41}, {int64_t{1} << 40}, {INT64_MIN}}) {
    EXPECT_FALSE(f.grid.ReplaceAt(offsets, bytes, nullptr, 2)) << offsets.back();
  }
  EXPECT_FALSE(f.grid.ReplaceAt({0}, bytes, nullptr, 41));
  EXPECT_FALSE(f.grid.ReplaceAt({0}, nullptr, nullptr, 2));
  EXPECT_TRUE(f.grid.ReplaceAt({}, bytes, nullptr, 2));  // nothing to write
  EXPECT_TRUE(f.grid.ReplaceAt({3}, bytes, nullptr, 0));
  EXPECT_FALSE(f.grid.CanUndo());
  EXPECT_EQ(f.s().modified, 0);
  EXPECT_EQ(f.Data(), CountingBytes(40));

  // Bytes taken from a span of the store itself are the ones there before the first write.
  bool replaced = false;
  f.grid.bytes().ForEachSpan(2, 2, [&](const uint8_t* p, size_t) {
    replaced = f.grid.ReplaceAt({1, 3}, p, nullptr, 2);
    return true;
  });
  ASSERT_TRUE(replaced);
  const Bytes data = f.Data();
  EXPECT_EQ(Bytes(data.begin(), data.begin() + 6), (Bytes{0, 2, 3, 2, 3, 5}));
  ASSERT_TRUE(f.grid.Undo());
  EXPECT_EQ(f.Data(), CountingBytes(40));

  // Under a cap that holds the step in neither shape, the user is asked first.
  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    UndoFixture g;
    g.grid.history().SetCapForTesting(16);
    g.grid.SelectRange(0, 3);
    g.grid.ApplyToSelection(0xEE, kFill);
    g.grid.Undo();  // one step to redo, which No must keep
    g.host.answerYes = yes;
    ASSERT_EQ(g.grid.ReplaceAt({0, 10, 20, 30}, bytes, nullptr, 2), yes);
    EXPECT_EQ(g.host.questions, 1);
    EXPECT_EQ(g.Data()[30], yes ? 0xB0 : 30);
    EXPECT_EQ(g.grid.CanRedo(), !yes);
    EXPECT_FALSE(g.grid.CanUndo());
    EXPECT_EQ(g.s().modified, yes ? 1 : 0);
  }
}

// Consecutive typing joins one step; the caret moved by anything else, Enter, a cancel or
// another change ends it.
TEST(Undo, TypingJoinsOneStepUntilTheCaretMoves) {
  struct Case {
    const char* name;
    std::function<void(UndoFixture&)> between;  // done between "4142" and "4344"
    size_t steps;
  } cases[] = {
      {"nothing", [](UndoFixture&) {}, 1},
      {"Enter after a half cell", [](UndoFixture& f) { f.Type("4\r"); }, 2},
      {"Right and Left back", [](UndoFixture& f) { f.grid.OnKeyDown(kKeyRight); f.grid.OnKeyDown(kKeyLeft); }, 2},
      {"Esc to the previous position and back",
       [](UndoFixture& f) { f.grid.GoToPreviousPosition(); f.grid.GoToCell(2); }, 2},
      {"a fill", [](UndoFixture& f) { f.grid.SelectRange(30, 31); f.grid.ApplyToSelection(0, kFill); f.grid.GoToCell(2); }, 3},
      {"a view mode switch", [](UndoFixture& f) { f.grid.SetViewMode(kHex); }, 1},
      {"Ctrl+Right inside the cell", [](UndoFixture& f) {
         f.host.ctrl = true; f.grid.OnKeyDown(kKeyRight); f.grid.OnKeyDown(kKeyLeft); f.host.ctrl = false; }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UndoFixture f;
    const Bytes original = f.Data();
    f.Type("4142");
    c.between(f);
    f.Type("4344");
    EXPECT_EQ(f.grid.history().StepCount(), c.steps);
    while (f.grid.Undo()) {}
    EXPECT_EQ(f.Data(), original);
    EXPECT_EQ(f.s().modified, 0);
  }

  UndoFixture f;
  f.Type("41424");  // two cells and half of the third
  ASSERT_TRUE(f.grid.Undo());
  EXPECT_EQ(f.Sel(), (std::vector<int64_t>{0, 2, 0}));
  EXPECT_EQ(f.s().editPending, 0);
  EXPECT_EQ(f.s().digitIndex, 0);
  ASSERT_TRUE(f.grid.Redo());
  const Bytes data = f.Data();
  EXPECT_EQ(Bytes(data.begin(), data.begin() + 3), (Bytes{0x41, 0x42, 0x42}));
}

TEST(Undo, CancelledCellLeavesTheTypingStep) {
  UndoFixture f;
  f.Type("41");
  f.Type("4\x1B");  // second cell begun and cancelled
  EXPECT_EQ(f.Data()[1], 1);
  EXPECT_EQ(f.grid.history().StepCount(), 1u);
  ASSERT_TRUE(f.grid.Undo());
  EXPECT_EQ(f.Sel(), (std::vector<int64_t>{0, 0, 0}));

  UndoFixture alone;
  alone.Type("4\x1B");
  EXPECT_FALSE(alone.grid.CanUndo());
  EXPECT_EQ(alone.s().modified, 1);  // a cancel leaves the buffer marked, as it always did
  alone.Type("7");  // typing on in the same cell starts a step of its own
  ASSERT_TRUE(alone.grid.Undo());
  EXPECT_EQ(alone.Data()[0], 0);
}

TEST(Undo, TypingOnTheLastCellRewritesItInTheSameStep) {
  UndoFixture f;
  f.grid.GoToCell(38);
  f.Type("AABBCC");  // 38, 39, then 39 again: the caret stays on the last cell
  EXPECT_EQ(f.Data()[39], 0xCC);
  EXPECT_EQ(f.grid.history().StepCount(), 1u);
  ASSERT_TRUE(f.grid.Undo());
  EXPECT_EQ(f.Data()[38], 38);
  EXPECT_EQ(f.Data()[39], 39);
  EXPECT_EQ(f.Sel(), (std::vector<int64_t>{38, 39, 38}));
}

// modified follows the save point; a save point on a discarded branch or among dropped steps
// is never reached again.
TEST(Undo, ModifiedFollowsTheSavePoint) {
  UndoFixture f;
  f.grid.SelectRange(0, 3);
  f.grid.ApplyToSelection(1, kFill);
  f.grid.ApplyToSelection(2, kFill);
  f.grid.MarkSaved();
  EXPECT_EQ(f.s().modified, 0);
  f.grid.Undo();
  EXPECT_EQ(f.s().modified, 1);
  f.grid.Redo();
  EXPECT_EQ(f.s().modified, 0);
  f.grid.Undo();
  f.grid.ApplyToSelection(2, kFill);  // the same bytes as saved, but on a new branch
  EXPECT_EQ(f.s().modified, 1);
  f.grid.Undo();
  EXPECT_EQ(f.s().modified, 1);
  f.grid.Redo();
  EXPECT_EQ(f.s().modified, 1);

  // Saved in the middle of a typed cell: its next digit is a change after the save.
  UndoFixture t;
  t.Type("4");
  t.grid.MarkSaved();
  t.Type("2");
  EXPECT_EQ(t.s().modified, 1);
  t.grid.Undo();
  EXPECT_EQ(t.Data()[0], 0x4F & 0x40);  // 0x40: the first digit over 0x00, as saved
  EXPECT_EQ(t.s().modified, 0);
}

TEST(Undo, LoadsAndNewBuffersClearTheHistory) {
  UndoFixture f;
  f.Type("41");
  ASSERT_TRUE(f.grid.CanUndo());
  ASSERT_TRUE(f.grid.ResizeBuffer(80));  // New: resize, then the fresh bytes
  f.grid.ClearBuffer();
  EXPECT_FALSE(f.grid.CanUndo());
  EXPECT_EQ(f.s().modified, 1);  // New keeps the flag; no undo can clear it
  f.grid.SelectRange(0, 1);
  f.grid.ApplyToSelection(0, kFill);
  f.grid.Undo();
  EXPECT_EQ(f.s().modified, 1);

  std::unique_ptr<uint8_t[]> block(new uint8_t[10]());
  f.grid.ReplaceBuffer(std::move(block), 10);  // a load
  f.grid.ResetAfterLoad();
  EXPECT_FALSE(f.grid.CanUndo());
  EXPECT_FALSE(f.grid.CanRedo());
  f.grid.SelectRange(0, 1);
  f.grid.ApplyToSelection(7, kFill);
  f.grid.Undo();
  EXPECT_EQ(f.s().modified, 0);  // back at the loaded state
}

TEST(Undo, OldestStepsGoFirstUnderTheCap) {
  UndoFixture f;
  PieceHistory& h = f.grid.history();
  f.grid.MarkSaved();
  // Eight of the fixture's bytes each, which only the history keeps once filled over; the cap
  // holds two such steps.
  f.grid.SelectRange(0, 7);
  f.grid.ApplyToSelection(1, kFill);
  h.SetCapForTesting(2 * h.MemoryUsed() + 2);
  for (uint8_t v = 2; v <= 5; ++v) {
    f.grid.SelectRange((v - 1) * 8, (v - 1) * 8 + 7);
    f.grid.ApplyToSelection(v, kFill);
    EXPECT_LE(h.MemoryUsed(), h.Cap());
  }
  EXPECT_EQ(h.StepCount(), 2u);
  const Bytes after = f.Data();
  while (f.grid.Undo()) {}
  EXPECT_EQ(f.s().modified, 1);  // the saved state went with the dropped steps
  while (f.grid.Redo()) {}
  EXPECT_EQ(f.Data(), after);

  // Many steps that keep only their records drop their oldest too.
  for (uint8_t v = 0; v < 10; ++v) {
    f.grid.SelectRange(0, 0);
    f.grid.ApplyToSelection(v, kFill);
  }
  EXPECT_LE(h.MemoryUsed(), h.Cap());
  EXPECT_GT(h.StepCount(), 1u);
  EXPECT_LT(h.StepCount(), 10u);
}

TEST(Undo, ChangeTooLargeToUndoAsksFirst) {
  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    UndoFixture f;
    f.grid.history().SetCapForTesting(16);
    f.grid.SelectRange(0, 3);
    f.grid.ApplyToSelection(0xEE, kFill);
    f.grid.Undo();  // one step to redo, which No must keep
    f.grid.SelectRange(0, 39);
    f.host.answerYes = yes;
    const Bytes before = f.Data();
    f.grid.ApplyToSelection(0x11, kFill);
    EXPECT_EQ(f.host.questions, 1);
    if (yes) {
      EXPECT_EQ(f.Data(), Bytes(40, 0x11));
      EXPECT_FALSE(f.grid.CanUndo());
      EXPECT_FALSE(f.grid.CanRedo());
      EXPECT_EQ(f.s().modified, 1);
    } else {
      EXPECT_EQ(f.Data(), before);
      EXPECT_TRUE(f.grid.CanRedo());
      EXPECT_EQ(f.s().modified, 0);
    }
    // A change over one cell keeps a record and at most one byte: no question.
    f.grid.SelectRange(39, 39);
    f.grid.ApplyToSelection(0x22, kFill);
    EXPECT_EQ(f.host.questions, 1);
    EXPECT_TRUE(f.grid.CanUndo());
  }
}

TEST(Undo, MemoryThatCannotBeHadAsksFirst) {
  UndoFixture f;
  f.host.answerYes = false;
  PieceHistory::SetAllocatorForTesting([](size_t) -> uint8_t* { return nullptr; });
  const uint8_t bytes[] = {1, 2};
  EXPECT_FALSE(f.grid.ReplaceBytes(0, bytes, 2));
  f.Type("4");  // the typed character is dropped
  PieceHistory::SetAllocatorForTesting(nullptr);
  EXPECT_EQ(f.host.questions, 2);
  EXPECT_EQ(f.Data()[0], 0);
  EXPECT_EQ(f.s().modified, 0);
  EXPECT_EQ(f.s().digitIndex, 0);
}

// Ranges of megabytes through the store's transforms and add store; a step after an undo
// discards the steps undone.
TEST(Undo, LargeRangesKeepTheirBytesExactly) {
  constexpr int32_t kLength = (5 << 20) + 7;
  UndoFixture f(kLength);
  std::mt19937 rng(3);
  for (int32_t i = 0; i < kLength; ++i) f.Poke(i, static_cast<uint8_t>(rng()));
  Bytes pasted(kLength - 9);
  for (uint8_t& b : pasted) b = static_cast<uint8_t>(rng());
  std::vector<Bytes> states{f.Data()};
  const std::function<void()> changes[] = {
      [&] { f.grid.SelectRange(3, kLength - 2); f.grid.ApplyToSelection(0xA5, kFill); },
      [&] { f.grid.SelectRange(1, kLength - 1); f.grid.ApplyToSelection(0x81, kOr); },
      [&] { f.grid.ReplaceBytes(5, pasted.data(), pasted.size()); },
      [&] { f.grid.SelectRange(0, kLength - 5); f.grid.ApplyToSelection(0x3C, kAnd); },
      [&] { f.grid.ApplyToBuffer(0, kSwapBytes); },
      [&] { f.grid.SelectRange(2, kLength - 1); f.grid.ApplyToSelection(0x00, kFill); },
  };
  for (const auto& change : changes) {
    change();
    states.push_back(f.Data());
  }
  // Back two steps and a new change: the discarded steps' memory takes its bytes.
  ASSERT_TRUE(f.grid.Undo());
  ASSERT_TRUE(f.grid.Undo());
  ASSERT_EQ(f.Data(), states[4]);
  states.resize(5);
  f.grid.SelectRange(7, kLength - 3);
  f.grid.ApplyToSelection(0x77, kFill);
  states.push_back(f.Data());
  for (size_t i = states.size() - 1; i > 0; --i) {
    ASSERT_TRUE(f.grid.Undo());
    ASSERT_EQ(f.Data(), states[i - 1]) << "undo to state " << i - 1;
  }
  for (size_t i = 1; i < states.size(); ++i) {
    ASSERT_TRUE(f.grid.Redo());
    ASSERT_EQ(f.Data(), states[i]) << "redo to state " << i;
  }
}

// ---- Randomized comparison with a plain model ---------------------------------------------

namespace {

// The model: whole snapshots of the buffer, one per state, and the range each step changed.
struct Model {
  std::vector<Bytes> states;
  std::vector<std::pair<int32_t, int32_t>> ranges;  // ranges[i]: step from states[i] to i + 1
  size_t position = 0;
  long savePoint = 0;  // -1: unreachable
  int modified = 0;

  void Reset(const Bytes& bytes, bool atSavePoint) {
    states = {bytes};
    ranges.clear();
    position = 0;
    savePoint = atSavePoint ? 0 : -1;
  }
  void Push(const Bytes& bytes, int32_t first, int32_t last) {
    states.resize(position + 1);
    ranges.resize(position);
    if (savePoint > long(position)) savePoint = -1;
    states.push_back(bytes);
    ranges.push_back({first, last});
    ++position;
    modified = 1;
  }
  void Follow() { modified = long(position) == savePoint ? 0 : 1; }
};

// The model's own byte operations, written plainly.
void ApplyPlain(Bytes& b, int32_t first, int32_t last, int op, uint8_t v) {
  for (int32_t i = first; i <= last; ++i) {
    switch (op) {
      case kFill: b[i] = v; break;
      case kXor: b[i] ^= v; break;
      case kOr: b[i] |= v; break;
      case kAnd: b[i] &= v; break;
      case kSwapNibbles: b[i] = uint8_t((b[i] >> 4) | (b[i] << 4)); break;
      case kSwapBytes:
        if ((i - first) % 2 == 0 && i + 1 <= last) std::swap(b[i], b[i + 1]);
        break;
    }
  }
}

}  // namespace

TEST(Undo, RandomOperationsMatchAPlainModel) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int32_t length = pick(1, 200);
    UndoFixture f(length);
    Model m;
    m.Reset(f.Data(), true);
    for (int stepNo = 0; stepNo < 300; ++stepNo) {
      SCOPED_TRACE("step " + std::to_string(stepNo));
      const int action = pick(0, 99);
      const int32_t a = pick(0, length - 1), b = pick(0, length - 1);
      const int32_t first = std::min(a, b), last = std::max(a, b);
      bool expectSelection = false;
      std::pair<int32_t, int32_t> shown;
      if (action < 20) {  // a Fill-dialog operation on a selection
        const int op = pick(0, 6);  // 6 changes nothing
        const auto v = static_cast<uint8_t>(pick(0, 255));
        f.grid.SelectRange(first, last);
        f.grid.ApplyToSelection(v, static_cast<BufferOp>(op));
        if (op <= kSwapNibbles) {
          Bytes next = m.states[m.position];
          ApplyPlain(next, first, last, op, v);
          m.Push(next, first, last);
        }
      } else if (action < 25) {  // Tools > Swap
        const int op = pick(0, 1) ? kSwapBytes : kSwapNibbles;
        f.grid.ApplyToBuffer(0, static_cast<BufferOp>(op));
        Bytes next = m.states[m.position];
        ApplyPlain(next, 0, length - 1, op, 0);
        m.Push(next, 0, length - 1);
      } else if (action < 35) {  // a paste, or bytes written by another feature
        Bytes bytes(size_t(pick(1, 20)));
        for (uint8_t& x : bytes) x = static_cast<uint8_t>(pick(0, 255));
        const size_t n = std::min<size_t>(bytes.size(), size_t(length - first));
        const int how = pick(0, 2);
        if (how == 0) {
          f.grid.SelectRange(first, last);
          ASSERT_EQ(f.grid.WriteAtSelection(bytes.data(), bytes.size()), n);
        } else if (how == 1) {
          ASSERT_TRUE(f.grid.ReplaceBytes(first, bytes.data(), n));
        }
        Bytes next = m.states[m.position];
        if (how < 2) {
          std::copy_n(bytes.begin(), n, next.begin() + first);
          m.Push(next, first, first + int32_t(n) - 1);
        } else {  // Replace all: writes at scattered offsets, some masked, in any order
          const size_t w = size_t(pick(1, std::min(8, length)));
          Bytes mask(w);
          for (uint8_t& x : mask) x = static_cast<uint8_t>(pick(0, 3) == 0 ? 0 : pick(0, 3) ? 0xFF : pick(0, 255));
          const bool masked = pick(0, 1);
          std::vector<int64_t> offsets(size_t(pick(1, 12)));
          for (int64_t& o : offsets) o = pick(0, length - int32_t(w));
          if (pick(0, 1)) std::sort(offsets.begin(), offsets.end());
          bytes.resize(std::max(bytes.size(), w));
          ASSERT_TRUE(f.grid.ReplaceAt(offsets, bytes.data(), masked ? mask.data() : nullptr, w));
          for (int64_t o : offsets)
            for (size_t k = 0; k < w; ++k) {
              const uint8_t keep = masked ? uint8_t(~mask[k]) : 0;
              next[o + k] = uint8_t((next[o + k] & keep) | (bytes[k] & ~keep));
            }
          const auto [lo, hi] = std::minmax_element(offsets.begin(), offsets.end());
          m.Push(next, int32_t(*lo), int32_t(*hi + int64_t(w) - 1));
        }
      } else if (action < 50) {  // a run of typing from a cell, in Hex, Char or the ASCII pane
        f.grid.GoToCell(first);
        const int where = pick(0, 2);
        f.grid.SetViewMode(where == 1 ? kChar : kHex);
        f.s().caretInAscii = where == 2;
        static const char kHexDigits[] = "0123456789abcdefABCDEF";
        const int count = pick(1, 9);
        for (int i = 0; i < count; ++i) {
          f.grid.OnChar(static_cast<uint8_t>(where == 0 ? kHexDigits[pick(0, 21)] : pick(32, 126)));
        }
        int cells = where == 0 ? (count + 1) / 2 : count;
        if (pick(0, 2) == 0) {
          f.grid.OnChar('\r');
          if (where == 2) ++cells;  // the ASCII pane stores Enter as a byte
        }
        // Every character was taken: one step over the cells reached (the caret stays on the
        // last cell of the buffer).
        m.Push(f.Data(), first, std::min(first + cells - 1, length - 1));
      } else if (action < 75) {
        const bool done = f.grid.Undo();
        ASSERT_EQ(done, m.position > 0);
        if (done) {
          --m.position;
          m.Follow();
          expectSelection = true;
          shown = m.ranges[m.position];
        }
      } else if (action < 95) {
        const bool done = f.grid.Redo();
        ASSERT_EQ(done, m.position + 1 < m.states.size());
        if (done) {
          shown = m.ranges[m.position];
          ++m.position;
          m.Follow();
          expectSelection = true;
        }
      } else if (action < 98) {  // a successful save
        f.grid.MarkSaved();
        m.savePoint = long(m.position);
        m.modified = 0;
      } else {  // a load of new bytes
        length = pick(1, 200);
        std::unique_ptr<uint8_t[]> block(new uint8_t[size_t(length)]);
        for (int32_t i = 0; i < length; ++i) block[i] = static_cast<uint8_t>(pick(0, 255));
        f.grid.ReplaceBuffer(std::move(block), length);
        f.grid.ResetAfterLoad();
        m.Reset(f.Data(), true);
        m.modified = 0;
      }
      ASSERT_EQ(f.Data(), m.states[m.position]);
      ASSERT_EQ(f.s().modified, m.modified);
      ASSERT_EQ(f.grid.CanUndo(), m.position > 0);
      ASSERT_EQ(f.grid.CanRedo(), m.position + 1 < m.states.size());
      if (expectSelection) {
        ASSERT_EQ(f.Sel(), (std::vector<int64_t>{shown.first, shown.second, shown.first}));
      }
    }
  }
}

// A save onto the file the store reads: the steps keep copies of the file's bytes they refer to,
// the store then reads the saved file, and undo and redo give the same bytes as before, although
// the old file's bytes are gone. Beyond the bound nothing is copied and the steps stay as they
// were.
TEST(Undo, StepsOutliveTheFileTheyCameFrom) {
  GridFixture f;
  const auto original = [] {
    Bytes bytes(100000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
    return bytes;
  }();
  Bytes file = original;
  SourceLog oldLog;
  ASSERT_TRUE(f.grid.ReplaceWithSource(std::make_unique<MemorySource>(file, &oldLog)));
  const uint8_t typed[] = {1, 2, 3};
  ASSERT_TRUE(f.grid.ReplaceBytes(5000, typed, 3));  // keeps the file's bytes it replaced
  f.grid.SelectRange(60000, 69999);
  f.grid.ApplyToSelection(0x5A, kXor);              // keeps a stretch of the file too
  const Bytes saved = ContentOf(f.grid);

  const auto read = [&](int64_t offset, uint8_t* out, size_t n) {
    std::copy_n(file.begin() + offset, n, out);
    return true;
  };
  EXPECT_FALSE(f.grid.CopyHistoryOffSource(read, 5000));  // more than that is kept
  EXPECT_FALSE(f.grid.history().KeptSourceSpans().empty());
  ASSERT_TRUE(f.grid.CopyHistoryOffSource(read, int64_t{1} << 30));
  EXPECT_TRUE(f.grid.history().KeptSourceSpans().empty());
  SourceLog newLog;
  EXPECT_FALSE(f.grid.RebaseOnSource(std::make_unique<MemorySource>(Bytes(10), &newLog)));
  ASSERT_TRUE(f.grid.RebaseOnSource(std::make_unique<MemorySource>(saved, &newLog)));
  std::fill(file.begin(), file.end(), 0xEE);  // the old file holds something else now

  EXPECT_EQ(ContentOf(f.grid), saved);
  ASSERT_TRUE(f.grid.Undo());
  ASSERT_TRUE(f.grid.Undo());
  EXPECT_TRUE(ContentOf(f.grid) == original);
  ASSERT_TRUE(f.grid.Redo());
  ASSERT_TRUE(f.grid.Redo());
  EXPECT_TRUE(ContentOf(f.grid) == saved);
  EXPECT_FALSE(f.grid.bytes().SourceFailed());
}

}  // namespace orvel::test
