// The undo history on pieces: a randomized comparison with a plain model under every kind of
// change, typing, undo, redo, saves and small caps; changes of gigabytes kept in a few bytes;
// typing that joins one step; the save point; the cap and its refusal; the shape of a
// scattered replacement; and the file's pieces moved out for a save.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "core/fake_sources.h"
#include "core/store/piece_history.h"
#include "core/piece_history_model.h"
#include "core/store/piece_store.h"

namespace orvel::test {
namespace {

using Bytes = std::vector<uint8_t>;
using Outcome = PieceHistory::Outcome;
using Cover = PieceHistory::Cover;
constexpr int64_t kGiB = int64_t{1} << 30;

Bytes RandomBytes(std::mt19937_64& rng, size_t n) {
  Bytes bytes(n);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
  return bytes;
}

// Matches for a scattered replacement: ascending, each at least m past the one before.
std::vector<int64_t> RandomMatches(std::mt19937_64& rng, int64_t length, int64_t m, size_t most) {
  std::vector<int64_t> offsets;
  const int64_t gap = 1 + int64_t(rng() % 9);
  for (int64_t o = int64_t(rng() % 6); o + m <= length && offsets.size() < most;
       o += std::max<int64_t>(m, 1) + int64_t(rng() % uint64_t(gap)))
    offsets.push_back(o);
  return offsets;
}

void RunRandom(uint64_t seed, size_t minCap) {
  std::mt19937_64 rng(seed);
  const auto pick = [&](int64_t n) { return n > 0 ? int64_t(rng() % uint64_t(n)) : 0; };
  HistoryModel h(RandomBytes(rng, size_t(1 + pick(pick(4) == 0 ? 3000 : 300))), minCap);
  // Scattered replacements in both shapes (in small documents the span is nearly always
  // cheaper).
  static const PieceHistory::ScatterShape kShapes[] = {PieceHistory::ScatterShape::kCheaper,
                                                       PieceHistory::ScatterShape::kPerMatch};
  h.history.SetScatterShapeForTesting(kShapes[seed % 2]);
  ASSERT_EQ(h.Check("at the start"), "");
  for (int i = 0; i < 300; ++i) {
    const int64_t len = h.Length();
    const int64_t at = pick(len + 1);
    const int64_t room = len - at;
    const int64_t shortLength = std::min(room, pick(4) == 0 ? pick(room + 1) : pick(9));
    std::string error;
    switch (pick(16)) {
      case 0:  // the same length: a paste, Replace, the inspector
        error = h.Replace(at, shortLength, RandomBytes(rng, size_t(shortLength)));
        break;
      case 1:  // another length
        error = h.Replace(at, shortLength, RandomBytes(rng, size_t(pick(20))));
        break;
      case 2:
        error = h.Replace(at, 0, RandomBytes(rng, size_t(1 + pick(12))));
        break;
      case 3:
        error = h.Replace(at, shortLength, {});
        break;
      case 4:
        error = h.Fill(at, shortLength, uint8_t(rng()));
        break;
      case 5:
        error = h.InsertRun(at, pick(40), uint8_t(rng()));
        break;
      case 6: {
        static const BufferOp kOps[] = {kXor, kOr, kAnd, kSwapBytes, kSwapNibbles};
        error = h.Transform(at, shortLength, kOps[pick(5)], uint8_t(rng()));
        break;
      }
      case 7: {  // Replace all, of the same or another length, some masked
        const int64_t m = 1 + pick(5);
        const std::vector<int64_t> offsets = RandomMatches(rng, len, m, size_t(1 + pick(40)));
        if (offsets.empty()) break;
        const Bytes bytes = RandomBytes(rng, size_t(pick(3) == 0 ? m : pick(8)));
        const Bytes mask = RandomBytes(rng, bytes.size());
        error = h.ReplaceAll(offsets, m, bytes, pick(3) == 0 ? &mask : nullptr);
        break;
      }
      case 8:
      case 9:
        if (len > 0)
          error = h.Type(pick(len), 1 + pick(6), RandomBytes(rng, 4), pick(3) == 0, pick(4) == 0);
        break;
      case 10:
      case 11:
        error = h.Undo();
        break;
      case 12:
        error = h.Redo();
        break;
      case 13:
        error = h.Save();
        break;
      case 14:
        if (pick(3) == 0) error = h.CopyFileOut();
        break;
      default:
        error = h.Check("between changes");
        break;
    }
    ASSERT_EQ(error, "") << "seed " << seed << " step " << i;
  }
  ASSERT_EQ(h.UndoAllRedoAll(), "") << "seed " << seed;
  if (!h.cleared && h.history.Oldest() == 0) {
    while (h.history.Undo(nullptr)) {}
    ASSERT_EQ(h.Data(), h.file) << "seed " << seed << ": undo of everything";
  }
}

}  // namespace

TEST(PieceHistory, AgreesWithAPlainModel) {
  for (uint64_t seed = 1; seed <= 60; ++seed) RunRandom(seed, 0);
  // Small caps: the oldest steps go, and changes too large are made without undo.
  for (uint64_t seed = 100; seed <= 130; ++seed) RunRandom(seed, size_t(40 + seed % 7 * 150));
}

// Changes of gigabytes are a few pieces: a few bytes of record each, undone and made again in
// place, past 4 GiB.
TEST(PieceHistory, HugeChangesCostAFewBytes) {
  const uint8_t bytes[] = {0xB0, 0xB1, 0xB2};
  struct Case {
    const char* name;
    std::function<Outcome(PieceHistory&)> change;
    ChangedRange made;
  } cases[] = {
      {"fill 10 GiB", [](PieceHistory& h) { return h.Fill(3, 10 * kGiB, 0xEE); }, {3, 10 * kGiB}},
      {"insert a run of 10 GiB",
       [](PieceHistory& h) { return h.InsertRun(5 * kGiB + 1, 10 * kGiB, 0x11); },
       {5 * kGiB + 1, 10 * kGiB}},
      {"erase 10 GiB", [](PieceHistory& h) { return h.Replace(7, 10 * kGiB, nullptr, 0); }, {7, 0}},
      {"replace 10 GiB by 3 bytes",
       [&](PieceHistory& h) { return h.Replace(4 * kGiB - 1, 10 * kGiB, bytes, 3); },
       {4 * kGiB - 1, 3}},
      {"replace all, matches 5 GiB apart",
       [&](PieceHistory& h) {
         const int64_t offsets[] = {1, 5 * kGiB, 10 * kGiB};
         return h.ReplaceAll({offsets, 3, 2, bytes, 3});
       },
       {1, 10 * kGiB + 2 + 3 - 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SourceLog log;
    ByteStore store;
    store.ResetToSource(std::make_unique<ComputedSource>(16 * kGiB, &log));
    PieceHistory history(store);
    history.Clear(true);
    const auto sample = [&] {
      Bytes out;
      for (int64_t o : {int64_t{0}, int64_t{3}, 4 * kGiB - 1, 4 * kGiB, 10 * kGiB + 2, store.Length() - 1}) {
        if (o < store.Length()) out.push_back(store.ByteAt(o));
      }
      out.push_back(uint8_t(store.Length() >> 30));
      return out;
    };
    const Bytes before = sample();
    ASSERT_EQ(c.change(history), Outcome::kDone);
    const Bytes after = sample();
    EXPECT_NE(after, before);
    EXPECT_LT(history.MemoryUsed(), 100u);
    EXPECT_LE(history.AllocatedBytes(), size_t{256} << 10);
    ChangedRange range;
    ASSERT_TRUE(history.Undo(&range));
    EXPECT_EQ(sample(), before);
    ASSERT_TRUE(history.Redo(&range));
    EXPECT_EQ(range, c.made);
    EXPECT_EQ(sample(), after);
    EXPECT_TRUE(store.Consistent());
  }
}

// Consecutive cells join one typing step; another cell, an end of typing or another change
// ends it. A cancel puts the cell's piece back and takes it out of the step.
TEST(PieceHistory, TypingJoinsOneStepUntilItCloses) {
  struct Case {
    const char* name;
    std::function<void(PieceHistory&)> between;  // between cells 0-1 and the next two cells
    int64_t next;                                // where the next two cells are typed
    size_t steps;
  } cases[] = {
      {"nothing", [](PieceHistory&) {}, 2, 1},
      {"an end of typing (Enter, a caret move)", [](PieceHistory& h) { h.EndTyping(); }, 2, 2},
      {"a cell elsewhere", [](PieceHistory&) {}, 9, 2},
      {"a fill", [](PieceHistory& h) { h.Fill(30, 2, 0); }, 2, 3},
      {"a save", [](PieceHistory& h) { h.SetSavePoint(); }, 2, 2},
      {"a cancelled cell after the step", [](PieceHistory& h) {
         h.BeginTypedCell(2);
         h.WriteTypedCell(2, 0x40, false);
         h.CancelTypedCell(2, 2);
       }, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes start(40);
    for (size_t i = 0; i < start.size(); ++i) start[i] = uint8_t(i);
    HistoryModel m(start, 0);
    PieceHistory& h = m.history;
    const auto type = [&](int64_t cell, uint8_t v) {
      const Cover cover = h.BeginTypedCell(cell);
      ASSERT_NE(cover, Cover::kFailed);
      ASSERT_TRUE(h.WriteTypedCell(cell, uint8_t(v & 0xF0), false));
      ASSERT_TRUE(h.WriteTypedCell(cell, v, true));
    };
    type(0, 0x41);
    type(1, 0x42);
    EXPECT_EQ(h.BeginTypedCell(1), Cover::kHeld);  // typed again: no new cell
    c.between(h);
    type(c.next, 0x43);
    type(c.next + 1, 0x44);
    h.EndTyping();
    EXPECT_EQ(h.StepCount(), c.steps);
    // Typing that joins extends one piece: a typed run adds at most its two edges.
    if (c.steps == 1) {
      EXPECT_LE(m.store.PieceCount(), 3u);
    }
    while (h.Undo(nullptr)) {}
    EXPECT_EQ(m.Data(), start);
    EXPECT_TRUE(h.AtSavePoint() || c.name == std::string("a save"));
  }

  // A cancelled cell that began a step leaves no step and the store's pieces as they were.
  HistoryModel m(Bytes(40, 7), 0);
  PieceHistory& h = m.history;
  ASSERT_EQ(h.BeginTypedCell(5), Cover::kAdded);
  h.WriteTypedCell(5, 0x70, false);
  h.CancelTypedCell(5, 7);
  EXPECT_FALSE(h.CanUndo());
  EXPECT_EQ(h.StepCount(), 0u);
  EXPECT_EQ(m.store.PieceCount(), 1u);
  EXPECT_EQ(m.Data(), Bytes(40, 7));
  // A cancel of a held cell gives back the byte typed before this edit; the step stays.
  for (int64_t cell : {5, 6}) {
    h.BeginTypedCell(cell);
    h.WriteTypedCell(cell, uint8_t(0x50 + cell), true);
  }
  EXPECT_EQ(h.BeginTypedCell(6), Cover::kHeld);
  h.WriteTypedCell(6, 0x99, false);
  h.CancelTypedCell(6, 0x56);
  EXPECT_EQ(m.store.ByteAt(6), 0x56);
  ChangedRange range;
  ASSERT_TRUE(h.Undo(&range));
  EXPECT_EQ(range, (ChangedRange{5, 2}));
  EXPECT_EQ(m.Data(), Bytes(40, 7));
}

// The save point: modified exactly off it; one on a discarded branch or among dropped steps
// is never reached again; a Clear keeps it only when asked.
TEST(PieceHistory, SavePointRules) {
  struct Case {
    const char* name;
    std::function<void(PieceHistory&)> steps;
    bool atSavePoint;
  } cases[] = {
      {"saved, undone, redone", [](PieceHistory& h) { h.Undo(nullptr); h.Redo(nullptr); }, true},
      {"saved, undone", [](PieceHistory& h) { h.Undo(nullptr); }, false},
      {"saved, undone, a new branch, undone",
       [](PieceHistory& h) { h.Undo(nullptr); h.Fill(0, 4, 2); h.Undo(nullptr); }, false},
      {"the same bytes as saved, on a new branch",
       [](PieceHistory& h) { h.Undo(nullptr); h.Fill(0, 4, 2); }, false},
      {"saved, then typed into",
       [](PieceHistory& h) { h.BeginTypedCell(9); h.WriteTypedCell(9, 1, false); }, false},
      {"saved, typed, cancelled",
       [](PieceHistory& h) { h.BeginTypedCell(9); h.WriteTypedCell(9, 1, false); h.CancelTypedCell(9, 0); },
       true},
      {"cleared, keeping the save point", [](PieceHistory& h) { h.Clear(true); }, true},
      {"cleared, not keeping it", [](PieceHistory& h) { h.Clear(false); h.Fill(0, 1, 1); h.Undo(nullptr); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HistoryModel m(Bytes(20, 0), 0);
    PieceHistory& h = m.history;
    h.Fill(0, 4, 1);
    h.Fill(0, 4, 2);
    h.SetSavePoint();
    EXPECT_TRUE(h.AtSavePoint());
    c.steps(h);
    EXPECT_EQ(h.AtSavePoint(), c.atSavePoint);
  }

  // Saved among steps the cap drops: never reached again.
  HistoryModel m(Bytes(200, 0), 60);
  PieceHistory& h = m.history;
  h.SetSavePoint();
  for (int i = 0; i < 20; ++i) h.Fill(i * 5, 4, uint8_t(i + 1));
  EXPECT_GT(h.Oldest(), 0);
  while (h.Undo(nullptr)) {}
  EXPECT_FALSE(h.AtSavePoint());
}

// The cap counts the records and the add-store bytes of removed pieces: removing bytes of the
// file costs a record, removing typed or pasted bytes costs their length too. A change that
// cannot be kept is refused with everything in place, and made without undo on request.
TEST(PieceHistory, CapAndRefusal) {
  const Bytes pasted(1000, 0xAB);
  for (bool fromAddStore : {false, true}) {
    SCOPED_TRACE(fromAddStore ? "over pasted bytes" : "over the file");
    HistoryModel m(Bytes(2000, 1), 0);
    PieceHistory& h = m.history;
    h.Replace(0, 1000, pasted.data(), pasted.size(), PieceHistory::Keep::kWithoutUndo);
    h.SetCapForTesting(300);
    ASSERT_EQ(h.Fill(5, 1, 0), Outcome::kDone);
    ASSERT_TRUE(h.Undo(nullptr));  // one step to redo, which a refusal keeps
    const Bytes before = m.Data();
    const Outcome fill = h.Fill(fromAddStore ? 0 : 1000, 1000, 0x22);
    if (!fromAddStore) {
      EXPECT_EQ(fill, Outcome::kDone);
      EXPECT_LT(h.MemoryUsed(), 40u);
      continue;
    }
    EXPECT_EQ(fill, Outcome::kTooLarge);
    EXPECT_EQ(m.Data(), before);
    EXPECT_TRUE(h.CanRedo());
    ASSERT_EQ(h.Fill(0, 1000, 0x22, PieceHistory::Keep::kWithoutUndo), Outcome::kDone);
    EXPECT_EQ(m.store.ByteAt(999), 0x22);
    EXPECT_FALSE(h.CanUndo());
    EXPECT_FALSE(h.CanRedo());
    EXPECT_FALSE(h.AtSavePoint());
  }

  // The oldest steps go first; the newest always stays.
  HistoryModel m(Bytes(4000, 1), 0);
  PieceHistory& h = m.history;
  h.Replace(0, 4000, Bytes(4000, 3).data(), 4000, PieceHistory::Keep::kWithoutUndo);
  h.SetCapForTesting(500);
  for (int i = 0; i < 8; ++i) {
    ASSERT_EQ(h.Fill(i * 100, 100, uint8_t(i)), Outcome::kDone);  // 100 pasted bytes each
    EXPECT_LE(h.MemoryUsed(), h.Cap());
  }
  EXPECT_EQ(h.StepCount(), 4u);
  EXPECT_EQ(h.Oldest(), 4);

  // Memory for a record that cannot be had: refused, and typing too.
  HistoryModel f(Bytes(100, 1), 0);
  PieceHistory::SetAllocatorForTesting([](size_t) -> uint8_t* { return nullptr; });
  EXPECT_EQ(f.history.Fill(0, 10, 9), Outcome::kTooLarge);
  EXPECT_EQ(f.history.BeginTypedCell(3), Cover::kFailed);
  PieceHistory::SetAllocatorForTesting(nullptr);
  EXPECT_EQ(f.Data(), Bytes(100, 1));
  EXPECT_EQ(f.history.Fill(0, 10, 9), Outcome::kDone);
}

// A scattered replacement is one step: over a fresh file one part over its span; where the
// document between the matches is in many pieces, one part per match. Either way, a
// replacement of another length shifts the later matches, and undo and redo give the whole
// range.
TEST(PieceHistory, ScatteredReplaceTakesTheCheaperShape) {
  const Bytes five = {1, 2, 3, 4, 5};
  for (bool fragmented : {false, true}) {
    SCOPED_TRACE(fragmented ? "fragmented" : "fresh");
    Bytes start(50000);
    for (size_t i = 0; i < start.size(); ++i) start[i] = uint8_t(i * 7);
    HistoryModel m(start, 0);
    if (fragmented) {  // every other byte of the first half written before the history began
      for (int64_t o = 0; o < 25000; o += 2) {
        const uint8_t b = uint8_t(o);
        ASSERT_TRUE(m.store.Replace(o, 1, &b, 1));
      }
      m.states[0] = m.Data();
    }
    std::vector<int64_t> offsets;
    for (int64_t o = 10; o + 4 <= 25000; o += 500) offsets.push_back(o);
    ASSERT_EQ(m.ReplaceAll(offsets, 4, five, nullptr), "");
    EXPECT_EQ(m.history.LastReplaceAllParts(), fragmented ? offsets.size() : 1u);
    ASSERT_EQ(m.Undo(), "");
    ASSERT_EQ(m.Redo(), "");
    ASSERT_EQ(m.Undo(), "");
  }
}

// What a save needs: the stretches of the file the steps keep, copied into the add store and
// swapped in, after which undo and redo no longer read the file at all.
TEST(PieceHistory, FilePiecesMoveOutForASave) {
  Bytes start(5000);
  for (size_t i = 0; i < start.size(); ++i) start[i] = uint8_t(i ^ (i >> 8));
  HistoryModel m(start, 0);
  ASSERT_EQ(m.Fill(0, 5000, 0), "");  // the document is a run now; the file only in the step
  ASSERT_EQ(m.Replace(10, 3, {9, 9}), "");
  ASSERT_EQ(m.Undo(), "");
  EXPECT_EQ(m.history.KeptSourceSpans(), (std::vector<SourceSpan>{{0, 5000}}));
  ASSERT_EQ(m.CopyFileOut(), "");
  m.source.failAfter = m.source.reads;  // the file is rewritten: no read of it may come
  ASSERT_EQ(m.Redo(), "");
  ASSERT_EQ(m.Undo(), "");
  ASSERT_EQ(m.Undo(), "");
  EXPECT_EQ(m.Data(), start);
  EXPECT_FALSE(m.store.SourceFailed());

  // A copy that misses a kept piece is refused and changes nothing.
  HistoryModel g(start, 0);
  ASSERT_EQ(g.Fill(100, 50, 0), "");
  EXPECT_FALSE(g.history.MoveSourceToAdd({}));
  EXPECT_EQ(g.history.KeptSourceSpans(), (std::vector<SourceSpan>{{100, 50}}));
  ASSERT_EQ(g.Undo(), "");
}

}  // namespace orvel::test
