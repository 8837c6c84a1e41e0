// The overview's blocks: each kind from its bytes, the strip filled in steps, and after an edit
// only the blocks it touched computed again.
#include "core/overview/overview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/fake_host.h"
#include "core/store/change_log.h"
#include "core/store_bytes.h"

namespace orvel::test {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Random(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& v : b) v = uint8_t(rng());
  return b;
}

Bytes Text(size_t n) {
  const std::string words = "The quick brown fox jumps over the lazy dog.\r\n\t";
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(words[i % words.size()]);
  return b;
}

BlockKind KindOf(const Bytes& bytes) {
  const auto store = StoreOf(bytes);
  OverviewBlock block;
  EXPECT_TRUE(SummariseBlock(*store, 0, int64_t(bytes.size()), &block));
  return block.kind;
}

TEST(Overview, BlockKindsFromTheirBytes) {
  // A large block is sampled for its histogram, but zeros and 0xFF look at every byte: one
  // byte anywhere makes it another kind.
  Bytes zerosButOne(size_t{3} << 20, 0x00);
  zerosButOne[1234567] = 0x01;
  Bytes onesButOne(size_t{3} << 20, 0xFF);
  onesButOne.back() = 0xFE;
  Bytes mostlyText = Text(10000);
  for (size_t i = 0; i < mostlyText.size(); i += 25) mostlyText[i] = 0x00;  // 4 % binary
  Bytes halfText = Text(10000);
  for (size_t i = 0; i < halfText.size(); i += 2) halfText[i] = 0x01;
  Bytes lowEntropy(10000);
  for (size_t i = 0; i < lowEntropy.size(); ++i) lowEntropy[i] = uint8_t(0x80 + i % 4);
  // Random halves of a large block: the sample reaches both ends.
  Bytes zerosThenRandom(size_t{4} << 20, 0x00);
  const Bytes noise = Random(size_t{2} << 20, 3);
  std::copy(noise.begin(), noise.end(), zerosThenRandom.begin() + (size_t{2} << 20));
  const struct {
    const char* name;
    Bytes bytes;
    BlockKind kind;
  } cases[] = {
      {"zeros", Bytes(4096, 0), BlockKind::kZeros},
      {"one zero", {0x00}, BlockKind::kZeros},
      {"0xFF", Bytes(100000, 0xFF), BlockKind::kOnes},
      {"large zeros but one byte", zerosButOne, BlockKind::kOther},
      {"large 0xFF but the last byte", onesButOne, BlockKind::kOther},
      {"text", Text(5000), BlockKind::kText},
      {"one letter", {'A'}, BlockKind::kText},
      {"text with a few binary bytes", mostlyText, BlockKind::kText},
      {"half text", halfText, BlockKind::kOther},
      {"random", Random(8192, 1), BlockKind::kHighEntropy},
      {"large random", Random(size_t{5} << 20, 2), BlockKind::kHighEntropy},
      {"short random", Random(64, 4), BlockKind::kHighEntropy},
      {"too short to judge", {0x80, 0x91, 0xA2}, BlockKind::kOther},
      {"four values", lowEntropy, BlockKind::kOther},
      {"zeros then random", zerosThenRandom, BlockKind::kOther},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KindOf(c.bytes), c.kind);
  }
}

// The walk over every byte stops once the block is known to be neither zeros nor 0xFF; the
// sample's later pieces are still read: here seven of its eight pieces lie past that point.
TEST(Overview, SampleReachesPastWhereTheWalkStopped) {
  Bytes bytes(size_t{4} << 20, 'B');
  std::fill_n(bytes.begin(), 65536, uint8_t('A'));
  const auto store = StoreOf(bytes);
  OverviewBlock block;
  ASSERT_TRUE(SummariseBlock(*store, 0, int64_t(bytes.size()), &block));
  EXPECT_EQ(block.kind, BlockKind::kText);
  const double h = -(1 / 8.0) * std::log2(1 / 8.0) - (7 / 8.0) * std::log2(7 / 8.0);
  EXPECT_EQ(block.entropy, uint8_t(std::round(h * 32)));
}

TEST(Overview, ColoursOfTheKinds) {
  EXPECT_EQ(OverviewColour({BlockKind::kZeros, 0}), 0x000000u);
  EXPECT_EQ(OverviewColour({BlockKind::kOnes, 0}), 0xFFFFFFu);
  EXPECT_EQ(OverviewColour({BlockKind::kPending, 0}), kOverviewPendingColour);
  // Other bytes grow brighter with their entropy.
  const Colour dull = OverviewColour({BlockKind::kOther, 10});
  const Colour lively = OverviewColour({BlockKind::kOther, 200});
  EXPECT_LT((dull >> 8) & 0xFF, (lively >> 8) & 0xFF);
}

// A document of regions, each of its own kind, over a strip of 40 rows.
struct RegionsFixture {
  static constexpr int32_t kRows = 40;
  static constexpr int64_t kRegion = 100000;
  RegionsFixture() : f(int32_t(4 * kRegion)) {
    Poke(f.grid, 0, Bytes(kRegion, 0x00));
    Poke(f.grid, kRegion, Random(kRegion, 9));
    Poke(f.grid, 2 * kRegion, Text(kRegion));  // the last region stays 0xFF
    overview.Reset(f.grid.Length(), kRows);
    seen = f.grid.bytes().Generation();
  }
  // The change since the last call handed to the overview, as the strip does.
  void FollowEdits() {
    const ChangeLog::Range r = f.grid.ChangedRangeSince(seen);
    seen = f.grid.bytes().Generation();
    if (r.from != INT64_MAX) overview.Changed(r.from, r.to, f.grid.Length());
  }
  BlockKind KindAtRow(int32_t y) const {
    return overview.Block(size_t(overview.BlockOfRow(y, kRows))).kind;
  }
  GridFixture f;
  Overview overview;
  uint64_t seen = 0;
};

TEST(Overview, FillsInStepsTopToBottom) {
  RegionsFixture r;
  Overview& o = r.overview;
  EXPECT_EQ(o.BlockBytes(), 10000);
  ASSERT_EQ(o.BlockCount(), 40u);
  EXPECT_EQ(o.PendingCount(), 40u);
  // A step reads about its budget, from the top.
  EXPECT_TRUE(o.Step(r.f.grid.bytes(), 25000));
  EXPECT_EQ(o.PendingCount(), 37u);
  EXPECT_EQ(o.Block(2).kind, BlockKind::kZeros);
  EXPECT_EQ(o.Block(3).kind, BlockKind::kPending);
  while (o.Step(r.f.grid.bytes(), 25000)) {
  }
  EXPECT_TRUE(o.Done());
  const BlockKind kinds[] = {BlockKind::kZeros, BlockKind::kHighEntropy, BlockKind::kText,
                             BlockKind::kOnes};
  for (int32_t y = 0; y < RegionsFixture::kRows; ++y) {
    SCOPED_TRACE(y);
    EXPECT_EQ(r.KindAtRow(y), kinds[y / 10]);
  }
  // A click's row and the visible part's rows map onto the same offsets.
  EXPECT_EQ(o.OffsetOfRow(10, 40), 100000);
  EXPECT_EQ(o.RowOfOffset(100000, 40), 10);
  EXPECT_EQ(o.RowOfOffset(o.length(), 40), 40);
  // A taller strip than the document has blocks for: the rows below the blocks show nothing.
  Overview small;
  small.Reset(5, 40);
  EXPECT_EQ(small.BlockCount(), 5u);
  EXPECT_EQ(small.BlockOfRow(4, 40), 4);
  EXPECT_EQ(small.BlockOfRow(5, 40), -1);
}

TEST(Overview, EditsMakeOnlyTheirBlocksPending) {
  RegionsFixture r;
  Overview& o = r.overview;
  Grid& grid = r.f.grid;
  while (o.Step(grid.bytes(), INT64_MAX)) {
  }
  const uint8_t bytes[] = {0x12, 0x34};
  struct Edit {
    const char* name;
    std::function<bool()> make;
    size_t firstPending, lastPending;  // [first, last)
    BlockKind firstKindAfter;
  };
  const Edit edits[] = {
      {"an overwrite inside one block", [&] { return grid.ReplaceBytes(25000, bytes, 2); }, 2, 3,
       BlockKind::kOther},
      {"an overwrite across two blocks", [&] { return grid.ReplaceBytes(59999, bytes, 2); }, 5,
       7, BlockKind::kOther},
      {"undo of it", [&] { return grid.Undo(); }, 5, 7, BlockKind::kZeros},
      {"a fill of 0xFF over a block and a half",
       [&] { grid.SelectRange(300000, 314999); grid.ApplyToSelection(0xFF, kFill); return true; },
       30, 32, BlockKind::kOnes},
      {"typing a digit", [&] { grid.GoToCell(5); grid.OnChar('7'); return true; }, 0, 1,
       BlockKind::kOther},
      // A change of length moves everything after it.
      {"an insert", [&] { grid.SetInsertMode(true); grid.GoToCell(205000);
                          return grid.InsertAtCaret(bytes, 2); }, 20, 41, BlockKind::kText},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.name);
    const size_t count = o.BlockCount();
    ASSERT_TRUE(e.make());
    r.FollowEdits();
    ASSERT_EQ(o.PendingCount(), e.lastPending - e.firstPending);
    for (size_t i = 0; i < count; ++i) {
      // Blocks waiting keep their old look; only a new block at the end has none yet.
      EXPECT_NE(o.Block(i).kind, BlockKind::kPending) << i;
    }
    EXPECT_TRUE(o.Step(grid.bytes(), 1) || e.lastPending - e.firstPending == 1);
    EXPECT_EQ(o.Block(e.firstPending).kind, e.firstKindAfter);
    while (o.Step(grid.bytes(), INT64_MAX)) {
    }
  }
  // Every block as it is computed from today's bytes.
  o.Changed(0, 0, o.length());  // nothing changed: nothing more pending
  EXPECT_TRUE(o.Done());
  ASSERT_EQ(o.BlockCount(), 41u);
  for (size_t i = 0; i < o.BlockCount(); ++i) {
    const int64_t first = int64_t(i) * o.BlockBytes();
    OverviewBlock now;
    ASSERT_TRUE(SummariseBlock(grid.bytes(), first, std::min(o.BlockBytes(), o.length() - first),
                               &now));
    EXPECT_EQ(now.kind, o.Block(i).kind) << i;
    EXPECT_EQ(now.entropy, o.Block(i).entropy) << i;
  }
  // A load breaks the change log's chain: everything is pending.
  const uint64_t before = grid.bytes().Generation();
  Poke(grid, 0, 0x55);
  const ChangeLog::Range all = grid.ChangedRangeSince(before);
  EXPECT_EQ(all.from, 0);
  EXPECT_EQ(all.to, INT64_MAX);
}

TEST(Overview, LengthFarFromTheStripStartsOver) {
  Overview o;
  o.Reset(1000, 10);  // blocks of 100
  o.Changed(0, 1000, 1000);
  while (o.Step(*StoreOf(Bytes(1000, 0)), INT64_MAX)) {
  }
  o.Changed(1000, INT64_MAX, 1500);  // grown by half: the same blocks, five more
  EXPECT_EQ(o.BlockBytes(), 100);
  EXPECT_EQ(o.BlockCount(), 15u);
  EXPECT_EQ(o.PendingCount(), 5u);
  o.Changed(0, INT64_MAX, 3000);  // three times the strip: cut anew
  EXPECT_EQ(o.BlockBytes(), 300);
  EXPECT_EQ(o.BlockCount(), 10u);
  while (o.Step(*StoreOf(Bytes(3000, 0)), INT64_MAX)) {
  }
  o.Changed(700, INT64_MAX, 1800);  // shrunk, still within range: blocks from 700 on again
  EXPECT_EQ(o.BlockCount(), 6u);
  EXPECT_EQ(o.PendingCount(), 4u);
  o.Changed(0, INT64_MAX, 1000);  // below half the strip: cut anew
  EXPECT_EQ(o.BlockBytes(), 100);
  o.Changed(0, INT64_MAX, 0);
  EXPECT_EQ(o.BlockCount(), 0u);
  EXPECT_TRUE(o.Done());
  EXPECT_EQ(o.BlockOfRow(3, 10), -1);
}

TEST(Overview, ChangeLogRangeIsTheUnionOfItsNotes) {
  ChangeLog log;
  log.Note(1, 2, 500, 510);
  log.Note(2, 3, 100, 104);
  log.Note(3, 4, 300);  // a change of length: to the end
  log.Note(4, 5, 50, 60);
  EXPECT_EQ(log.RangeSince(1, 3).from, 100);
  EXPECT_EQ(log.RangeSince(1, 3).to, 510);
  EXPECT_EQ(log.RangeSince(2, 3).to, 104);
  EXPECT_EQ(log.RangeSince(1, 5).from, 50);
  EXPECT_EQ(log.RangeSince(1, 5).to, INT64_MAX);
  EXPECT_EQ(log.RangeSince(4, 5).to, 60);
  EXPECT_EQ(log.RangeSince(5, 5).from, INT64_MAX);
  EXPECT_EQ(log.RangeSince(0, 5).from, 0);  // no note starts there
}

}  // namespace
}  // namespace orvel::test
