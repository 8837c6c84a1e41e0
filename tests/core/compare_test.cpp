// The difference walk against cmp -l on pairs of files: differences at word, chunk, span and
// block edges, runs across a block edge, unequal lengths, a start offset into the other file,
// and edits of the document while the count runs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "core/analysis/compare.h"
#include "core/fake_host.h"
#include "core/fake_sources.h"
#include "core/store_bytes.h"

namespace orvel::test {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr int64_t kBlock = int64_t(kCompareBlockBytes);

// The other side read lazily, as a file is.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(Bytes bytes) : bytes_(std::move(bytes)) {}
  int64_t Length() const override { return int64_t(bytes_.size()); }
  bool ReadAt(int64_t offset, uint8_t* out, size_t n) override {
    if (offset < 0 || uint64_t(offset) + n > bytes_.size()) return false;
    std::copy_n(bytes_.begin() + offset, n, out);
    return true;
  }

 private:
  Bytes bytes_;
};

std::unique_ptr<ByteStore> SourceStoreOf(const Bytes& bytes) {
  auto store = std::make_unique<ByteStore>();
  EXPECT_TRUE(store->ResetToSource(std::make_unique<MemorySource>(bytes)));
  return store;
}

// The runs cmp -l finds between ours and theirs from offset on, with the bytes past the
// shorter side added as differing.
class CmpJudge {
 public:
  CmpJudge() {
    char dir[] = "/tmp/orvel-compare-XXXXXX";
    if (mkdtemp(dir)) dir_ = dir;
  }
  ~CmpJudge() {
    if (!dir_.empty()) std::system(("rm -rf " + dir_).c_str());
  }

  std::vector<DiffRun> Runs(const Bytes& ours, const Bytes& theirs, int64_t offset) {
    Write(dir_ + "/ours", ours);
    Write(dir_ + "/theirs", theirs);
    const std::string command = "cmp -l -i 0:" + std::to_string(offset) + " " + dir_ +
                                "/ours " + dir_ + "/theirs 2>/dev/null";
    std::vector<int64_t> at;
    if (FILE* p = popen(command.c_str(), "r")) {
      long long position;
      unsigned a, b;
      while (std::fscanf(p, "%lld %o %o", &position, &a, &b) == 3) at.push_back(position - 1);
      pclose(p);
    }
    const int64_t theirsLength = std::max<int64_t>(int64_t(theirs.size()) - offset, 0);
    const int64_t common = std::min<int64_t>(int64_t(ours.size()), theirsLength);
    const int64_t extent = std::max<int64_t>(int64_t(ours.size()), theirsLength);
    for (int64_t p = common; p < extent; ++p) at.push_back(p);
    std::vector<DiffRun> runs;
    for (int64_t p : at) {
      if (!runs.empty() && runs.back().end() == p) {
        ++runs.back().length;
      } else {
        runs.push_back({p, 1});
      }
    }
    return runs;
  }

 private:
  static void Write(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  std::string dir_;
};

Bytes RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& x : b) x = uint8_t(rng());
  return b;
}

std::vector<DiffRun> WalkForward(const DiffSides& sides) {
  std::vector<DiffRun> runs;
  for (DiffFind f = sides.NextRun(0); f.status == DiffStatus::kFound; f = sides.NextRun(f.run.end()))
    runs.push_back(f.run);
  return runs;
}

std::vector<DiffRun> WalkBackward(const DiffSides& sides) {
  std::vector<DiffRun> runs;
  for (DiffFind f = sides.PreviousRun(sides.Extent()); f.status == DiffStatus::kFound;
       f = sides.PreviousRun(f.run.start))
    runs.insert(runs.begin(), f.run);
  return runs;
}

uint64_t CountAll(DiffCounter& counter, int64_t budget) {
  int steps = 0;
  while (!counter.Step(budget)) ++steps;
  EXPECT_FALSE(counter.Failed());
  return counter.Runs();
}

struct PairCase {
  const char* name;
  int64_t oursLength;
  int64_t theirsLength;  // the other file's whole length, header included
  int64_t offset;        // where the other file's compared bytes begin
  std::vector<int64_t> flips;  // positions (ours) whose partner byte is changed
  int randomFlips;
};

const int64_t kEdges[] = {0, 7, 8, 1023, 1024, 65535, 65536, kBlock - 1, kBlock, 2 * kBlock - 1};

std::vector<PairCase> Cases() {
  std::vector<int64_t> edges(std::begin(kEdges), std::end(kEdges));
  std::vector<int64_t> acrossBlock;  // one run over the block edge, one ending at it
  for (int64_t p = kBlock - 3; p < kBlock + 3; ++p) acrossBlock.push_back(p);
  for (int64_t p = 2 * kBlock - 5; p < 2 * kBlock; ++p) acrossBlock.push_back(p);
  std::vector<int64_t> dense;  // every other byte, then a long run, inside one chunk and past it
  for (int64_t p = 5000; p < 8000; p += 2) dense.push_back(p);
  for (int64_t p = 9000; p < 14000; ++p) dense.push_back(p);
  const int64_t n = 2 * kBlock + 4321;
  return {
      {"equal", n, n, 0, {}, 0},
      {"edges", n, n, 0, edges, 0},
      {"across the block edge", n, n, 0, acrossBlock, 0},
      {"random", n, n, 0, {}, 300},
      {"dense", 20000, 20000, 0, dense, 0},
      {"ours longer, last common byte differs", n, 2 * kBlock + 17, 0, {2 * kBlock + 16, 100}, 20},
      {"theirs longer", kBlock + 5, n, 0, {kBlock + 4, kBlock}, 20},
      {"offset, theirs longer", n - 900, n, 37, edges, 50},
      {"offset, ours longer", n, n - 100, 4096, {0, kBlock - 1}, 20},
      {"offset past the other end", 5000, 100, 300, {}, 0},
      {"empty document", 0, 3000, 0, {}, 0},
      {"both empty", 0, 0, 0, {}, 0},
  };
}

TEST(Compare, WalksCountsAndListsTheRunsCmpFinds) {
  CmpJudge judge;
  uint32_t seed = 1;
  for (const PairCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const Bytes ours = RandomBytes(size_t(c.oursLength), seed++);
    Bytes theirs = RandomBytes(size_t(c.theirsLength), seed++);  // the header, then a copy
    for (int64_t p = c.offset; p < c.theirsLength && p - c.offset < c.oursLength; ++p)
      theirs[size_t(p)] = ours[size_t(p - c.offset)];
    std::mt19937 rng(seed++);
    std::vector<int64_t> flips = c.flips;
    const int64_t common = std::min(c.oursLength, c.theirsLength - c.offset);
    for (int i = 0; i < c.randomFlips; ++i) flips.push_back(int64_t(rng() % uint64_t(common)));
    for (int64_t p : flips)
      if (p < common) theirs[size_t(p + c.offset)] ^= uint8_t(1 + rng() % 255);

    const std::vector<DiffRun> expected = judge.Runs(ours, theirs, c.offset);
    if (!flips.empty()) {
      ASSERT_FALSE(expected.empty()) << "cmp found nothing";
    }
    const auto oursStore = StoreOf(ours);
    const auto theirsStore = SourceStoreOf(theirs);
    const DiffSides sides(*oursStore, *theirsStore, c.offset);

    EXPECT_EQ(WalkForward(sides), expected);
    EXPECT_EQ(WalkBackward(sides), expected);
    // Both sides mapped files: compared where the bytes lie, with nothing read.
    SourceLog mappedLog;
    ByteStore mappedOurs, mappedTheirs;
    ASSERT_TRUE(mappedOurs.ResetToSource(std::make_unique<MappedSource>(ours, &mappedLog)));
    ASSERT_TRUE(mappedTheirs.ResetToSource(std::make_unique<MappedSource>(theirs, &mappedLog)));
    const DiffSides mapped(mappedOurs, mappedTheirs, c.offset);
    EXPECT_EQ(WalkForward(mapped), expected);
    EXPECT_EQ(WalkBackward(mapped), expected);
    EXPECT_EQ(mappedLog.reads, 0);
    // The other file as its grid shows it: the offset skipped in the source.
    ByteStore skipped;
    ASSERT_TRUE(skipped.ResetToSource(SkipSourceBytes(std::make_unique<MemorySource>(theirs), c.offset)));
    EXPECT_EQ(WalkForward(DiffSides(*oursStore, skipped)), expected);
    for (size_t i = 0; i < expected.size(); i += 1 + expected.size() / 16) {
      const DiffRun& r = expected[i];
      const DiffRun next = i + 1 < expected.size() ? expected[i + 1] : DiffRun{};
      EXPECT_EQ(sides.NextRun(r.start + 1).run, next) << "from inside run " << i;
      EXPECT_EQ(sides.PreviousRun(r.end()).run, r) << "from the end of run " << i;
    }

    DiffCounter counter(sides);
    uint64_t before = 0;
    if (sides.Extent() > 0) {
      EXPECT_FALSE(counter.RunsBefore(1, &before));  // not counted yet
    }
    EXPECT_EQ(CountAll(counter, 1), expected.size());  // one block per step
    for (size_t i = 0; i < expected.size(); i += 1 + expected.size() / 16) {
      ASSERT_TRUE(counter.RunsBefore(expected[i].start, &before));
      EXPECT_EQ(before, i) << "number of run " << i;
      ASSERT_TRUE(counter.RunsBefore(expected[i].end(), &before));
      EXPECT_EQ(before, i + 1);
    }
    DiffCounter whole(sides);
    EXPECT_EQ(CountAll(whole, INT64_MAX), expected.size());

    const DiffList list = FormatDiffList(sides, 5);
    EXPECT_EQ(list.lines, std::min<uint64_t>(5, expected.size()));
    EXPECT_EQ(list.more, expected.size() > 5);
  }
}

// A block that is not one stretch of the mapped file (a typed byte in it) is read; the blocks
// around it are still viewed, and the differences come out the same.
TEST(Compare, MappedSidesFallBackToReadsWhereABlockIsNotOneStretch) {
  const Bytes ours = RandomBytes(size_t(3 * kBlock), 7);
  SourceLog log;
  ByteStore a, b;
  ASSERT_TRUE(a.ResetToSource(std::make_unique<MappedSource>(ours, &log)));
  ASSERT_TRUE(b.ResetToSource(std::make_unique<MappedSource>(ours, &log)));
  const uint8_t typed = uint8_t(ours[size_t(kBlock + 5)] ^ 0x5A);
  ASSERT_TRUE(b.Replace(kBlock + 5, 1, &typed, 1));
  const DiffSides sides(a, b);
  EXPECT_EQ(WalkForward(sides), (std::vector<DiffRun>{{kBlock + 5, 1}}));
  EXPECT_EQ(WalkBackward(sides), (std::vector<DiffRun>{{kBlock + 5, 1}}));
  EXPECT_GT(log.views, 0);
  EXPECT_GT(log.reads, 0);  // the edited block's file bytes
}

// The other file changed under the comparison: its reads fail from some offset on. The walks
// and the count say so instead of reporting the bytes there as equal or different.
TEST(Compare, AFailedReadEndsTheWalkAsAFailure) {
  class FailingSource : public MemorySource {
   public:
    FailingSource(Bytes bytes, int64_t failAt) : MemorySource(std::move(bytes)), failAt_(failAt) {}
    bool ReadAt(int64_t offset, uint8_t* out, size_t n) override {
      return offset + int64_t(n) <= failAt_ && MemorySource::ReadAt(offset, out, n);
    }

   private:
    int64_t failAt_;
  };
  const Bytes bytes = RandomBytes(size_t(3 * kBlock), 5);
  const auto ours = StoreOf(bytes);
  ByteStore theirs;
  ASSERT_TRUE(theirs.ResetToSource(std::make_unique<FailingSource>(bytes, 2 * kBlock)));
  const DiffSides sides(*ours, theirs);
  EXPECT_EQ(sides.NextRun(0).status, DiffStatus::kReadFailed);
  EXPECT_EQ(sides.PreviousRun(sides.Extent()).status, DiffStatus::kReadFailed);
  DiffCounter counter(sides);
  while (!counter.Step(kBlock)) {
  }
  EXPECT_TRUE(counter.Failed());
  EXPECT_LE(counter.Position(), 2 * kBlock);
  EXPECT_TRUE(FormatDiffList(sides, 10).failed);
}

TEST(Compare, ListLinesShowBothSidesInHex) {
  const Bytes ours = {0x00, 0x41, 0x42, 0x00, 0x00, 0x10};
  const Bytes theirs = {0xEE, 0x00, 0x61, 0x42, 0x00, 0x00, 0x11, 0x12};  // from offset 1
  const auto a = StoreOf(ours);
  const auto b = StoreOf(theirs);
  const DiffList list = FormatDiffList(DiffSides(*a, *b, 1), 10, 0x8000);
  EXPECT_EQ(list.text, "00008001: 41 | 61\r\n00008005: 10 -- | 11 12\r\n");
  EXPECT_FALSE(list.more);

  Bytes longRun(40, 0x00);
  const auto c = StoreOf(longRun);
  const auto d = StoreOf(Bytes(40, 0xAB));
  const DiffList one = FormatDiffList(DiffSides(*c, *d), 10);
  EXPECT_EQ(one.text,
            "00000000: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ... (40 bytes) | "
            "AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB ... (40 bytes)\r\n");
}

// Edits through the grid while the count runs: the counter throws away only what it counted
// from the edit's position on, and ends with what cmp finds between the edited document and
// the other file.
TEST(Compare, EditsDuringTheCountRecountFromTheEditOnward) {
  CmpJudge judge;
  const int64_t n = 3 * kBlock + 999;
  Bytes theirs = RandomBytes(size_t(n), 77);
  GridFixture f{int32_t(n)};
  Poke(f.grid, 0, theirs);
  for (int64_t p : {10, 70000, int(kBlock) + 5}) theirs[size_t(p)] ^= 0x5A;
  const auto theirsStore = SourceStoreOf(theirs);
  const DiffSides sides(f.grid.bytes(), *theirsStore);
  DiffCounter counter(sides);
  counter.Step(2 * kBlock);  // two blocks counted
  ASSERT_EQ(counter.Position(), 2 * kBlock);

  struct Edit {
    const char* name;
    int64_t offset;  // -1: undo the last edit
    Bytes bytes;
  };
  const Edit edits[] = {
      {"after the counted part", 3 * kBlock + 4, {0x01, 0x02}},
      {"inside the counted part", kBlock + 100, {0xAA, 0xBB, 0xCC}},
      {"undo", -1, {}},
      {"the first byte", 0, {0x77}},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.name);
    const uint64_t seen = f.grid.bytes().Generation();
    if (e.offset < 0) {
      ASSERT_TRUE(f.grid.Undo());
    } else {
      ASSERT_TRUE(f.grid.ReplaceBytes(e.offset, e.bytes.data(), e.bytes.size()));
    }
    const int64_t changed = f.grid.LowestChangeSince(seen);
    EXPECT_EQ(changed, e.offset < 0 ? kBlock + 100 : e.offset);
    const int64_t counted = counter.Position();
    counter.RestartFrom(changed);
    // Resumed from the checkpoint before the change, not from the start.
    EXPECT_LE(counter.Position(), std::min(changed, counted));
    EXPECT_GT(counter.Position() + kBlock, std::min(changed, counted));
    counter.Step(kBlock);  // a part of the count, then the next edit
  }
  const Bytes ours = ContentOf(f.grid);
  EXPECT_EQ(CountAll(counter, kBlock), judge.Runs(ours, theirs, 0).size());
  EXPECT_EQ(WalkForward(sides), judge.Runs(ours, theirs, 0));

  // A write the grid did not note (a test's poke) makes the whole count suspect: from 0.
  const uint64_t seen = f.grid.bytes().Generation();
  Poke(f.grid, 2 * kBlock, 0x00);
  EXPECT_EQ(f.grid.LowestChangeSince(seen), 0);
  EXPECT_EQ(f.grid.LowestChangeSince(f.grid.bytes().Generation()), INT64_MAX);
}

TEST(Compare, ChangeLogChainsNotesAndFallsBackToZeroOnAGap) {
  ChangeLog log;
  log.Note(1, 3, 500);
  log.Note(3, 4, 900);   // nested in the next one
  log.Note(3, 6, 700);
  log.Note(6, 7, 800);
  EXPECT_EQ(log.LowestSince(7, 7), INT64_MAX);
  EXPECT_EQ(log.LowestSince(6, 7), 800);
  EXPECT_EQ(log.LowestSince(3, 7), 700);
  EXPECT_EQ(log.LowestSince(1, 7), 500);
  EXPECT_EQ(log.LowestSince(2, 7), 0);   // no note starts there
  EXPECT_EQ(log.LowestSince(1, 9), 0);   // an unnoted write after the last note
}

TEST(Compare, ReadOnlyGridTakesNoEdits) {
  GridFixture f(64);
  f.grid.SetReadOnly(true);
  const Bytes before = ContentOf(f.grid);
  const uint8_t b = 0x12;
  f.grid.OnChar('4');
  EXPECT_FALSE(f.grid.ReplaceBytes(0, &b, 1));
  EXPECT_FALSE(f.grid.ReplaceAt({1, 2}, &b, nullptr, 1));
  f.grid.SelectRange(0, 10);
  f.grid.ApplyToSelection(0, kFill);
  EXPECT_EQ(f.grid.WriteAtSelection(&b, 1), 0u);
  EXPECT_FALSE(f.grid.Undo());
  EXPECT_EQ(ContentOf(f.grid), before);
  EXPECT_EQ(f.s().modified, 0);
}

// The other grid follows the caret and selection of the one the user works in, clamped to
// its own length, and a row that the other has not.
TEST(Compare, ShowSelectionAndScrollToRowClampToTheBuffer) {
  GridFixture f(16 * 100);
  struct Case {
    int64_t selStart, selEnd, caret;
    int32_t wantStart, wantEnd, wantCaret, wantAnchor;
  };
  const Case cases[] = {
      {10, 20, 20, 10, 20, 20, 10},
      {10, 20, 10, 10, 20, 10, 20},
      {5, 5000, 4000, 5, 1599, 1599, 5},     // past the end
      {3000, 4000, 3500, 1599, 1599, 1599, 1599},
  };
  for (const Case& c : cases) {
    f.grid.ShowSelection(c.selStart, c.selEnd, c.caret);
    EXPECT_EQ(f.s().selStart, c.wantStart);
    EXPECT_EQ(f.s().selEnd, c.wantEnd);
    EXPECT_EQ(f.s().caret, c.wantCaret);
    EXPECT_EQ(f.s().selAnchor, c.wantAnchor);
  }
  f.grid.ScrollToRow(40);
  EXPECT_EQ(f.s().firstRow, 40);
  f.grid.ScrollToRow(1000);
  EXPECT_EQ(f.s().firstRow, 99);
  f.grid.ScrollToRow(-5);
  EXPECT_EQ(f.s().firstRow, 0);
}

TEST(Compare, DifferenceBackgroundFollowsTheScheme) {
  EXPECT_EQ(DifferenceBackground(0x00FFFFFF), 0x009999FFu);  // light red on white
  EXPECT_EQ(DifferenceBackground(0x00000000), 0x00000066u);  // dark red on black
}

}  // namespace
}  // namespace orvel::test
