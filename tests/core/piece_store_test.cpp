// The piece store: a differential run against a plain vector (every change, undo and redo by
// pieces, allocations that fail), positions past 2^32 over a 64 GiB computed file, the page
// cache's bound, a file that stops being readable, spilling of the add store, merging, the
// even parts of Transform, and the reuse of large add chunks.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "core/editor/byte_ops.h"
#include "core/fake_sources.h"
#include "core/store/piece_store.h"
#include "core/piece_store_model.h"

namespace orvel::test {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr int64_t kGiB = int64_t{1} << 30;
constexpr size_t kPage = size_t{64} << 10;

Bytes RandomBytes(std::mt19937_64& rng, size_t n) {
  Bytes bytes(n);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
  return bytes;
}

// Random changes, undos, redos and reads; some with allocations that fail part way.
void RunDifferential(uint64_t seed, bool asSource) {
  std::mt19937_64 rng(seed);
  const auto pick = [&](int64_t n) { return n > 0 ? int64_t(rng() % uint64_t(n)) : 0; };
  // Mostly small documents; some of a few file pages, read through a one-page cache.
  const size_t size = size_t(pick(3) == 0 ? pick(5 * kPage / 2) : pick(8 << 10));
  StoreModel m(RandomBytes(rng, size), asSource, kPage, 24 << 10);
  ASSERT_EQ(m.Compare("at the start"), "");
  for (int i = 0; i < 250; ++i) {
    const int64_t len = int64_t(m.model.size());
    const int64_t failAfter = pick(8) == 0 ? pick(6) : -1;
    std::string error;
    switch (pick(10)) {
      case 0: error = m.Undo(failAfter); break;
      case 1: error = m.Redo(failAfter); break;
      case 2: error = m.CheckRange(pick(len + 1), pick(2 * kPage)); break;
      default: {
        const auto op = static_cast<StoreModel::Op>(pick(StoreModel::kOpCount));
        // Mostly short ranges (typing, small edits), sometimes long ones.
        const int64_t length = pick(4) == 0 ? pick(len + 1) : pick(9);
        const int64_t replaced = pick(3) == 0 ? length : pick(pick(4) == 0 ? 12000 : 9);
        error = m.Change(op, pick(len + 1), length, RandomBytes(rng, size_t(replaced)),
                         uint8_t(rng()), failAfter);
      }
    }
    ASSERT_EQ(error, "") << "seed " << seed << " step " << i;
  }
  ASSERT_EQ(m.UndoAll(), "") << "seed " << seed;
}

TEST(ByteStore, AgreesWithAVectorUnderRandomChangesUndoAndRedo) {
  for (uint64_t seed = 1; seed <= 48; ++seed) {
    RunDifferential(seed, seed % 2 == 0);
    if (HasFatalFailure()) return;
  }
}

// A tree several levels deep (thousands of scattered one-byte writes), then changes over
// long ranges of pieces, pieces copied by the thousand, undo and redo.
TEST(ByteStore, LongRangesOfPiecesInADeepTree) {
  for (uint64_t seed = 1; seed <= 4; ++seed) {
    std::mt19937_64 rng(seed);
    StoreModel m(RandomBytes(rng, 256 << 10), seed % 2 == 0, kPage, int64_t{1} << 30);
    for (int i = 0; i < 6000; ++i) {
      const int64_t at = int64_t(rng() % m.model.size());
      const uint8_t b = uint8_t(rng());
      ASSERT_TRUE(m.store.Replace(at, 1, &b, 1));
      m.model[size_t(at)] = b;
    }
    ASSERT_EQ(m.Compare("after the writes"), "");
    m.startPieces = m.store.PieceCount();
    ASSERT_GT(m.startPieces, 8000u);
    for (int i = 0; i < 60; ++i) {
      const int64_t len = int64_t(m.model.size());
      std::string error;
      switch (rng() % 4) {
        case 0: error = m.Undo(); break;
        case 1: error = m.Redo(); break;
        default: {
          const auto op = static_cast<StoreModel::Op>(rng() % StoreModel::kOpCount);
          const int64_t at = int64_t(rng() % uint64_t(len + 1));
          const int64_t length = int64_t(rng() % uint64_t(len / 2 + 1));
          const int64_t failAfter = rng() % 5 == 0 ? int64_t(rng() % 4) : -1;
          error = m.Change(op, at, length, RandomBytes(rng, rng() % 20000), uint8_t(rng()),
                           failAfter);
        }
      }
      ASSERT_EQ(error, "") << "seed " << seed << " step " << i;
    }
    ASSERT_EQ(m.UndoAll(), "") << "seed " << seed;
  }
}

// Erases of ranges of tens of thousands of pieces set their subtrees aside rather than free
// them node by node; later steps take nodes from there and free the rest a part at a time.
// Each step here comes while many of those nodes are still set aside: erases whose edges cut
// pieces, the splices that put the pieces back, an empty range, and the whole document.
TEST(ByteStore, HugeRangesOfPiecesGoAndComeBackWhileTheirNodesAreSetAside) {
  std::mt19937_64 rng(7);
  StoreModel m(RandomBytes(rng, 3 << 10), false, kPage, int64_t{1} << 30);
  PieceList runs;  // 120,000 pieces of three bytes, no two neighbours of one value
  m.model.clear();
  for (int i = 0; i < 120000; ++i) {
    const uint8_t value = uint8_t(i % 251);
    runs.push_back(Piece::Run(value, 3));
    m.model.insert(m.model.end(), 3, value);
  }
  ASSERT_TRUE(m.store.Splice(0, m.store.Length(), runs));
  ASSERT_EQ(m.Compare("after the runs went in"), "");
  const size_t full = m.store.AllocatedBytes();

  struct Cut {
    int64_t offset, length;
    PieceList removed;
    Bytes bytes;
  };
  std::vector<Cut> cuts;
  const auto erase = [&](int64_t offset, int64_t length) {
    Cut cut{offset, length, {}, Bytes(m.model.begin() + offset, m.model.begin() + offset + length)};
    ASSERT_TRUE(m.store.Splice(offset, length, {}, &cut.removed));
    m.model.erase(m.model.begin() + offset, m.model.begin() + offset + length);
    cuts.push_back(std::move(cut));
    ASSERT_EQ(m.Compare("after a large erase"), "");
  };
  erase(3001, 200000);  // both edges inside a piece
  erase(10, 90000);     // a second one at once, the first's nodes still set aside
  ASSERT_TRUE(m.store.Splice(55, 0, {}));
  ASSERT_EQ(m.Compare("after an empty splice"), "");
  while (!cuts.empty()) {  // back in reverse order, each as whole leaves
    const Cut& cut = cuts.back();
    ASSERT_TRUE(m.store.Splice(cut.offset, 0, cut.removed));
    m.model.insert(m.model.begin() + cut.offset, cut.bytes.begin(), cut.bytes.end());
    cuts.pop_back();
    ASSERT_EQ(m.Compare("after the pieces came back"), "");
  }
  ASSERT_EQ(m.store.PieceCount(), runs.size());

  ASSERT_TRUE(m.store.Splice(0, m.store.Length(), {}));  // everything
  m.model.clear();
  ASSERT_EQ(m.Compare("after everything went"), "");
  const uint8_t typed[] = {1, 2, 3};
  for (int i = 0; i < 200; ++i) {  // later steps free what was set aside
    ASSERT_TRUE(m.store.Insert(int64_t(i % 7) % (m.store.Length() + 1), typed, 3));
    m.model.insert(m.model.begin() + (i % 7) % int64_t(m.model.size() + 1), typed, typed + 3);
  }
  ASSERT_EQ(m.Compare("after inserts"), "");
  EXPECT_LT(m.store.AllocatedBytes(), full / 20);
}

// Typing run after run: each byte continues the piece before it.
TEST(ByteStore, TypingRunsAndNeighboursThatContinueMerge) {
  SourceLog log;
  ByteStore store;
  store.ResetToSource(std::make_unique<ComputedSource>(1 << 20, &log));
  for (int i = 0; i < 5000; ++i) {
    const uint8_t b = uint8_t(i);
    ASSERT_TRUE(store.Replace(1000 + i, 1, &b, 1));
  }
  PieceList all;
  store.Pieces(0, store.Length(), &all);
  EXPECT_TRUE(store.Consistent());
  EXPECT_EQ(store.PieceCount(), 3u);  // file, typed run, file
  EXPECT_EQ(store.AddStoreLength(), 5000);
  // Inserting typed bytes, as in insert mode, also stays one piece.
  for (int i = 0; i < 100; ++i) {
    const uint8_t b = 0x41;
    ASSERT_TRUE(store.Insert(200000 + i, &b, 1));
  }
  EXPECT_EQ(store.PieceCount(), 5u);
  // A fill next to a fill of the same value joins it; erasing what lies between two halves
  // of one file piece joins them again.
  ASSERT_TRUE(store.Fill(500000, 10, 0xEE));
  ASSERT_TRUE(store.Fill(500010, 10, 0xEE));
  EXPECT_EQ(store.PieceCount(), 7u);
  ASSERT_TRUE(store.Erase(200000, 100));
  EXPECT_EQ(store.PieceCount(), 5u);
  EXPECT_TRUE(store.Consistent());
}

// Positions across 2^31 and 2^32 of a 64 GiB file: reads, a replace over each edge, an
// insert and an erase there, and a fill of 16 GiB, all without reading more than a few pages.
TEST(ByteStore, PositionsPastFourGiBInASixtyFourGiBFile) {
  SourceLog log;
  ByteStore store;
  ASSERT_TRUE(store.ResetToSource(std::make_unique<ComputedSource>(64 * kGiB, &log)));
  EXPECT_EQ(store.Length(), 64 * kGiB);
  const int64_t edges[] = {(int64_t{1} << 31) - 1, int64_t{1} << 31, (int64_t{1} << 32) - 1,
                           int64_t{1} << 32, (int64_t{1} << 32) + 1, 64 * kGiB - 3};
  std::map<int64_t, uint8_t> written;  // what the replaces put over the file
  const auto expected = [&](int64_t at) {
    const auto it = written.find(at);
    return it != written.end() ? it->second : PatternByte(at);
  };
  for (int64_t at : edges) {
    SCOPED_TRACE(at);
    uint8_t got[3];
    ASSERT_TRUE(store.Read(at - 1, got, 3));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(got[i], expected(at - 1 + i));
    const uint8_t two[] = {uint8_t(at), uint8_t(at >> 31)};
    ASSERT_TRUE(store.Replace(at, 2, two, 2));
    written[at] = two[0];
    written[at + 1] = two[1];
    ASSERT_TRUE(store.Read(at - 1, got, 3));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(got[i], expected(at - 1 + i));
  }
  uint8_t past[2];
  EXPECT_FALSE(store.Read(64 * kGiB - 1, past, 2));  // past the end
  const int64_t four = int64_t{1} << 32;
  const uint8_t ins[] = {1, 2, 3};
  ASSERT_TRUE(store.Insert(four + 8, ins, 3));
  EXPECT_EQ(store.ByteAt(four + 7), PatternByte(four + 7));
  EXPECT_EQ(store.ByteAt(four + 10), 3);
  EXPECT_EQ(store.ByteAt(four + 11), PatternByte(four + 8));
  ASSERT_TRUE(store.Erase(four + 8, 3));
  EXPECT_EQ(store.ByteAt(four + 8), PatternByte(four + 8));
  ASSERT_TRUE(store.Fill(8 * kGiB, 16 * kGiB, 0x00));
  EXPECT_EQ(store.ByteAt(24 * kGiB - 1), 0);
  EXPECT_EQ(store.ByteAt(24 * kGiB), PatternByte(24 * kGiB));
  EXPECT_EQ(store.Length(), 64 * kGiB);
  EXPECT_LT(log.reads, 40);
  EXPECT_LT(store.AllocatedBytes(), size_t{64} << 10);
}

// Reading many pages keeps at most the bound; the oldest page goes first.
TEST(ByteStore, PageCacheStaysWithinItsBound) {
  SourceLog log;
  ByteStore store(ByteStoreLimits{4 * kPage, int64_t{1} << 20});
  ASSERT_TRUE(store.ResetToSource(std::make_unique<ComputedSource>(kGiB, &log)));
  for (int64_t page = 0; page < 100; ++page) {
    ASSERT_EQ(store.ByteAt(page * 7 * int64_t(kPage) + 5), PatternByte(page * 7 * int64_t(kPage) + 5));
    ASSERT_LE(store.CacheBytes(), 4 * kPage);
  }
  EXPECT_EQ(log.reads, 100);
  store.ByteAt(99 * 7 * int64_t(kPage));  // held: no read
  EXPECT_EQ(log.reads, 100);
  store.ByteAt(0);  // dropped long ago: read again
  EXPECT_EQ(log.reads, 101);
  // A read across a page edge reads both pages, each once.
  uint8_t two[2];
  ASSERT_TRUE(store.Read(int64_t(kPage) * 500 - 1, two, 2));
  EXPECT_EQ(log.reads, 103);
  // A long walk (a search, a checksum) reads large blocks past the cache: the pages held
  // stay, and every byte is right.
  int64_t at = 3 * kGiB / 4, wrong = 0;
  ASSERT_TRUE(store.ForEachSpan(at, 64 << 20, [&](const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i, ++at) wrong += p[i] != PatternByte(at);
    return true;
  }));
  EXPECT_EQ(wrong, 0);
  EXPECT_LE(log.reads, 103 + 64);  // blocks of 1 MiB or more
  const int64_t reads = log.reads;
  store.ByteAt(int64_t(kPage) * 500);
  EXPECT_EQ(log.reads, reads);
  // A long Read (the comparison reads whole blocks) takes a long stretch of the file in one
  // read, past the cache; a short one still goes through it.
  const int64_t mid = kGiB / 2;
  ASSERT_TRUE(store.Fill(mid + 1000, 10, 0x5A));
  std::vector<uint8_t> block(size_t{1} << 20);
  ASSERT_TRUE(store.Read(mid, block.data(), block.size()));
  EXPECT_EQ(log.reads, reads + 2);  // the page before the run, then the rest at once
  for (size_t i = 0; i < block.size(); ++i)
    wrong += block[i] != (i >= 1000 && i < 1010 ? 0x5A : PatternByte(mid + int64_t(i)));
  EXPECT_EQ(wrong, 0);
}

// A file that cannot be read any more: the read fails with zeros, SourceFailed says so, and
// pages read before are not served either; bytes that do not come from the file still are.
TEST(ByteStore, AFailedSourceReadIsReportedAndNothingStaleIsServed) {
  SourceLog log;
  ByteStore store;
  ASSERT_TRUE(store.ResetToSource(std::make_unique<ComputedSource>(4 * kGiB, &log)));
  ASSERT_EQ(store.ByteAt(10), PatternByte(10));
  ASSERT_TRUE(store.Fill(100, 10, 0x77));
  log.failAfter = log.reads;
  uint8_t got[4] = {1, 1, 1, 1};
  EXPECT_FALSE(store.Read(3 * kGiB, got, 4));
  EXPECT_EQ(got[0] | got[1] | got[2] | got[3], 0);
  EXPECT_TRUE(store.SourceFailed());
  EXPECT_FALSE(store.Read(10, got, 1));  // cached before the failure
  EXPECT_FALSE(store.ForEachSpan(0, 64 << 20, [](const uint8_t*, size_t) { return true; }));
  EXPECT_TRUE(store.Read(100, got, 4));  // a run
  EXPECT_EQ(got[3], 0x77);
  // A transform needs the file's bytes: refused, content as it was.
  const uint64_t generation = store.Generation();
  EXPECT_FALSE(store.Transform(0, 200, [](uint8_t*, size_t, int64_t) {}));
  EXPECT_EQ(store.Generation(), generation);
  EXPECT_EQ(store.ByteAt(105), 0x77);
  // A long walk that meets the failure stops there too.
  SourceLog later;
  ASSERT_TRUE(store.ResetToSource(std::make_unique<ComputedSource>(4 * kGiB, &later)));
  later.failAfter = 5;
  int64_t walked = 0;
  EXPECT_FALSE(store.ForEachSpan(0, 64 << 20, [&](const uint8_t*, size_t n) {
    walked += int64_t(n);
    return true;
  }));
  EXPECT_LT(walked, 64 << 20);
  EXPECT_TRUE(store.SourceFailed());
  // So does a long Read, which reads the file straight into its buffer: all zeros.
  SourceLog direct;
  ASSERT_TRUE(store.ResetToSource(std::make_unique<ComputedSource>(4 * kGiB, &direct)));
  direct.failAfter = 0;
  std::vector<uint8_t> block(size_t{1} << 20, 1);
  EXPECT_FALSE(store.Read(kGiB, block.data(), block.size()));
  EXPECT_EQ(std::count(block.begin(), block.end(), 0), int64_t(block.size()));
  EXPECT_TRUE(store.SourceFailed());
  // A new source starts clean.
  SourceLog fresh;
  ASSERT_TRUE(store.ResetToSource(std::make_unique<ComputedSource>(100, &fresh)));
  EXPECT_FALSE(store.SourceFailed());
  EXPECT_EQ(store.ByteAt(99), PatternByte(99));
}

// Past its memory bound the add store moves old chunks to the spill file and reads them back;
// when spilling fails the bytes stay in memory, and a spill file that cannot be read fails
// the read.
TEST(ByteStore, AddStoreSpillsPastItsBound) {
  struct Case {
    const char* name;
    bool failWrites;
  } cases[] = {{"spills", false}, {"spill writes fail", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937_64 rng(7);
    SpillLog spill;
    spill.failWrites = c.failWrites;
    ByteStore store(ByteStoreLimits{2 * kPage, 256 << 10}, MemorySpillFactory(&spill));
    ASSERT_TRUE(store.ResetToRun(4 << 20, 0));
    Bytes model(4 << 20, 0);
    for (int i = 0; i < 400; ++i) {  // 400 writes of up to 16 KiB at random places
      const Bytes bytes = RandomBytes(rng, rng() % (16 << 10));
      const int64_t at = int64_t(rng() % (model.size() - bytes.size()));
      ASSERT_TRUE(store.Replace(at, int64_t(bytes.size()), bytes.data(), bytes.size()));
      std::copy(bytes.begin(), bytes.end(), model.begin() + at);
    }
    Bytes all(model.size());
    ASSERT_TRUE(store.Read(0, all.data(), all.size()));
    EXPECT_TRUE(all == model);
    if (c.failWrites) {
      EXPECT_EQ(store.SpilledBytes(), 0);
      EXPECT_GT(store.AllocatedBytes(), size_t{2} << 20);
    } else {
      EXPECT_GT(store.SpilledBytes(), store.AddStoreLength() / 2);
      EXPECT_EQ(spill.written, store.SpilledBytes());
      EXPECT_LT(store.AllocatedBytes(), size_t{2} << 20);
      spill.failReads = true;
      EXPECT_FALSE(store.Read(0, all.data(), all.size()));
      EXPECT_TRUE(store.SourceFailed());
    }
  }
}

// Transform hands out even parts (pairs never split) even when the add store's free room is
// odd, and a byte-pair swap over an odd start pairs bytes counted from the range's start.
TEST(ByteStore, TransformPartsAreEvenAndFollowEachOther) {
  std::mt19937_64 rng(3);
  const Bytes start = RandomBytes(rng, 3 << 20);
  ByteStore store;
  ASSERT_TRUE(store.ResetToBytes(start.data(), start.size()));
  const uint8_t one = 0x55;
  ASSERT_TRUE(store.Replace(1, 1, &one, 1));  // the add store's tail now has odd room
  Bytes model = start;
  model[1] = one;
  std::vector<std::pair<int64_t, size_t>> parts;
  ASSERT_TRUE(store.Transform(3, int64_t(model.size()) - 4, [&](uint8_t* p, size_t n, int64_t at) {
    parts.emplace_back(at, n);
    for (size_t i = 0; i + 1 < n; i += 2) std::swap(p[i], p[i + 1]);
  }));
  for (size_t i = 3; i + 1 < model.size() - 1; i += 2) std::swap(model[i], model[i + 1]);
  ASSERT_GT(parts.size(), 1u);
  int64_t next = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    EXPECT_EQ(parts[i].first, next);
    if (i + 1 < parts.size()) {
      EXPECT_EQ(parts[i].second % 2, 0u);
    }
    next += int64_t(parts[i].second);
  }
  Bytes all(model.size());
  ASSERT_TRUE(store.Read(0, all.data(), all.size()));
  EXPECT_TRUE(all == model);
}

// Splice refuses pieces the store never gave out and ranges outside, changing nothing.
// A content's largest add chunks outlive it in a pool of bounded size, for the next large
// transform, and so does the chunk of a transform that failed half way. Neither changes
// what the store reads, and the store's memory does not grow for the reuse.
TEST(ByteStore, LargeChunksLetGoAreWrittenAgainByTheNextTransform) {
  constexpr size_t kChunk = size_t{64} << 20;  // the add store's largest chunk
  const size_t n = kChunk + 4096;
  Bytes start(n);
  for (size_t i = 0; i < n; ++i) start[i] = uint8_t(i * 7 ^ i >> 11);
  const auto xorAll = [](uint8_t* p, size_t k, int64_t) { ApplyByteOp(p, k, 0x5A, kXor); };
  Bytes model = start;
  for (uint8_t& b : model) b ^= 0x5A;
  ByteStore store;
  ASSERT_TRUE(store.ResetToBytes(start.data(), n));
  ASSERT_TRUE(store.Transform(0, int64_t(n), xorAll));
  ASSERT_TRUE(store.ResetToBytes(start.data(), n));  // two full chunks go to the pool
  const size_t pooled = store.AllocatedBytes();

  store.FailAllocationsAfterForTesting(1);  // the first part's chunk, then no more
  EXPECT_FALSE(store.Transform(0, int64_t(n), xorAll));
  store.FailAllocationsAfterForTesting(-1);
  EXPECT_EQ(store.AllocatedBytes(), pooled);
  Bytes all(n);
  ASSERT_TRUE(store.Read(0, all.data(), n));
  EXPECT_TRUE(all == start);

  ASSERT_TRUE(store.Transform(0, int64_t(n), xorAll));
  EXPECT_LE(store.AllocatedBytes(), pooled + (size_t{1} << 20));
  ASSERT_TRUE(store.Read(0, all.data(), n));
  EXPECT_TRUE(all == model);
}

TEST(ByteStore, SpliceRefusesForeignPiecesAndRangesOutside) {
  ByteStore store;
  const uint8_t bytes[] = {1, 2, 3, 4};
  ASSERT_TRUE(store.ResetToBytes(bytes, 4));
  const PieceList bad[] = {
      {Piece::Add(2, 3)},                      // past the add store's end
      {Piece::Source(0, 1)},                   // no file
      {Piece{Piece::Run(1, 1).where | 0x100, 1}},  // a run value above a byte
      {Piece::Run(1, -1)},
  };
  for (const PieceList& insert : bad) EXPECT_FALSE(store.Splice(0, 1, insert));
  EXPECT_FALSE(store.Splice(3, 2, {}));
  EXPECT_FALSE(store.Splice(-1, 0, {}));
  EXPECT_FALSE(store.Replace(5, 0, bytes, 1));
  EXPECT_FALSE(store.Fill(0, 5, 0));
  uint8_t got[4];
  ASSERT_TRUE(store.Read(0, got, 4));
  EXPECT_TRUE(std::equal(got, got + 4, bytes));
  // A block taken over without a copy, then written after.
  std::unique_ptr<uint8_t[]> block(new uint8_t[4]{1, 2, 3, 4});
  ASSERT_TRUE(store.ResetToBlock(std::move(block), 4));
  ASSERT_TRUE(store.Replace(3, 1, bytes, 1));
  ASSERT_TRUE(store.Read(0, got, 4));
  EXPECT_EQ(got[0] + got[1] * 10 + got[2] * 100 + got[3] * 1000, 1321);
  // A layout over a block: its stretches and runs, merged where they continue each other;
  // one that does not fit the block, or names the file, changes nothing.
  const PieceList badLayouts[] = {
      {Piece::Add(0, 5)}, {Piece::Add(4, 1)}, {Piece::Source(0, 1)}, {Piece{Piece::Run(1, 1).where | 0x100, 1}},
      {Piece::Run(1, -1)},
  };
  for (const PieceList& layout : badLayouts) {
    EXPECT_FALSE(store.ResetToLayout(std::unique_ptr<uint8_t[]>(new uint8_t[4]{5, 6, 7, 8}), 4, layout));
    ASSERT_TRUE(store.Read(0, got, 4));
    EXPECT_EQ(got[0] + got[1] * 10 + got[2] * 100 + got[3] * 1000, 1321);
  }
  int64_t allocations = 0;  // memory running out at each allocation the reset makes
  for (;; ++allocations) {
    ASSERT_LT(allocations, 100);
    store.FailAllocationsAfterForTesting(allocations);
    const bool reset = store.ResetToLayout(std::unique_ptr<uint8_t[]>(new uint8_t[4]{5, 6, 7, 8}), 4,
                                           {Piece::Add(0, 2), Piece::Run(0xFF, 9), Piece::Add(2, 2)});
    store.FailAllocationsAfterForTesting(-1);
    if (reset) break;
    ASSERT_TRUE(store.Read(0, got, 4));
    EXPECT_EQ(got[0] + got[1] * 10 + got[2] * 100 + got[3] * 1000, 1321) << allocations;
  }
  EXPECT_GT(allocations, 0);
  ASSERT_TRUE(store.ResetToLayout(std::unique_ptr<uint8_t[]>(new uint8_t[4]{5, 6, 7, 8}), 4,
                                  {Piece::Add(0, 1), Piece::Add(1, 1), Piece::Run(0xFF, int64_t{5} << 30),
                                   Piece::Run(0xFF, 2), Piece::Add(3, 1)}));
  EXPECT_EQ(store.PieceCount(), 3u);
  EXPECT_EQ(store.Length(), (int64_t{5} << 30) + 5);
  EXPECT_EQ(store.ByteAt(1), 6);
  EXPECT_EQ(store.ByteAt(int64_t{5} << 30), 0xFF);
  EXPECT_EQ(store.ByteAt((int64_t{5} << 30) + 4), 8);
  EXPECT_LT(store.AllocatedBytes(), size_t{64} << 10);
  ASSERT_TRUE(store.ResetToBlock(std::unique_ptr<uint8_t[]>(new uint8_t[4]{1, 2, 3, 1}), 4));  // as it was
  // The removed pieces of a splice put back undo it, at once, whatever its size.
  PieceList removed, back;
  ASSERT_TRUE(store.InsertRun(2, int64_t{10} << 30, 0xFF));
  ASSERT_TRUE(store.Splice(1, (int64_t{10} << 30) + 2, {Piece::Run(0, 5)}, &removed));
  EXPECT_EQ(PiecesLength(removed), (int64_t{10} << 30) + 2);
  EXPECT_EQ(AddStoreBytes(removed), 2);
  ASSERT_TRUE(store.Splice(1, 5, removed, &back));
  EXPECT_EQ(store.Length(), (int64_t{10} << 30) + 4);
  EXPECT_EQ(store.ByteAt(int64_t{10} << 30), 0xFF);
  EXPECT_EQ(store.ByteAt((int64_t{10} << 30) + 3), 1);  // the block's last byte, rewritten
}

}  // namespace
}  // namespace orvel::test
