// The byte search: pattern parsing, and every scan checked against the plain reference loop
// on random buffers and patterns, with small chunks so that chunk edges fall everywhere.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/store/piece_store.h"
#include "core/analysis/search.h"
#include "core/fake_sources.h"
#include "core/search_reference.h"
#include "core/store_bytes.h"

namespace orvel::test {
namespace {

using Bytes = std::vector<uint8_t>;

SearchPattern Exact(const Bytes& b) { return {b, Bytes(b.size(), kExactMask)}; }

bool SameHit(const SearchHit& a, const SearchHit& b) {
  return a.offset == b.offset && a.wrapped == b.wrapped && a.cancelled == b.cancelled;
}

// A random buffer over a small alphabet, so that patterns match often and in runs, with
// letters of both cases for the case-folding patterns.
Bytes RandomBuffer(std::mt19937& rng, size_t n) {
  static constexpr uint8_t kAlphabet[] = {'a', 'A', 'b', 'B', 0x00, 0xFF, 0xDF};
  std::uniform_int_distribution<int> pick(0, sizeof kAlphabet - 1);
  Bytes b(n);
  for (uint8_t& x : b) x = kAlphabet[pick(rng)];
  return b;
}

// Mostly a piece of the buffer (so that it matches somewhere), with some positions made
// wildcards or case-folded; sometimes random bytes.
SearchPattern RandomPattern(std::mt19937& rng, const Bytes& buffer, size_t m) {
  Bytes src = RandomBuffer(rng, m);
  if (buffer.size() >= m && rng() % 4 != 0) {
    const size_t at = rng() % (buffer.size() - m + 1);
    src.assign(buffer.begin() + long(at), buffer.begin() + long(at + m));
  }
  SearchPattern p = Exact(src);
  const int kind = int(rng() % 3);  // exact, with wildcards, case-folded
  for (size_t i = 0; i < m; ++i) {
    if (kind == 1 && rng() % 3 == 0) p.mask[i] = kAnyMask;
    if (kind == 2 && ((src[i] | 0x20) == 'a' || (src[i] | 0x20) == 'b')) p.mask[i] = kFoldMask;
    p.value[i] &= p.mask[i];
  }
  return p;
}

}  // namespace

TEST(SearchPattern, HexForms) {
  struct Case {
    const char* text;
    Bytes value;
    Bytes mask;
  };
  const Case cases[] = {
      {"DE AD ?? EF", {0xDE, 0xAD, 0x00, 0xEF}, {0xFF, 0xFF, 0x00, 0xFF}},
      {"dead??ef", {0xDE, 0xAD, 0x00, 0xEF}, {0xFF, 0xFF, 0x00, 0xFF}},
      {"  0a  Bc ", {0x0A, 0xBC}, {0xFF, 0xFF}},
      {"??", {0x00}, {0x00}},
      {"00FF", {0x00, 0xFF}, {0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    SearchPattern p;
    ASSERT_TRUE(ParseHexPattern(c.text, &p)) << c.text;
    EXPECT_EQ(p.value, c.value) << c.text;
    EXPECT_EQ(p.mask, c.mask) << c.text;
  }
}

TEST(SearchPattern, HexErrors) {
  for (const char* text : {"", "   ", "A", "ABC", "D E", "DE A", "?", "?A", "A?", "???", "GG",
                           "0x12", "DE,AD", "DE\tAD", "DE-AD", "\xDE"}) {
    SearchPattern p = Exact({1, 2});
    EXPECT_FALSE(ParseHexPattern(text, &p)) << text;
    EXPECT_TRUE(p.empty()) << text;
  }
}

// Without Match case an ASCII letter matches its other case and nothing else; every other
// byte (also the letters of other code page positions) matches only itself.
TEST(SearchPattern, TextCaseFolding) {
  const auto lower = [](int b) { return b >= 'A' && b <= 'Z' ? b + 32 : b; };
  for (int c = 0; c < 256; ++c) {
    const std::string text(1, char(c));
    const SearchPattern folded = TextPattern(text, false);
    const SearchPattern exact = TextPattern(text, true);
    for (int b = 0; b < 256; ++b) {
      const uint8_t byte = uint8_t(b);
      ASSERT_EQ(folded.MatchesAt(&byte), lower(c) == lower(b)) << c << " " << b;
      ASSERT_EQ(exact.MatchesAt(&byte), c == b) << c << " " << b;
    }
  }
  EXPECT_TRUE(TextPattern("AbC", true).IsExact());
  EXPECT_FALSE(TextPattern("AbC", false).IsExact());
  EXPECT_TRUE(TextPattern("12!", false).IsExact());
}

// Every scan against the reference on random buffers (lengths around the 16- and 32-byte
// blocks of the vector scan) and patterns, each start, both directions, several chunk sizes.
TEST(Search, MatchesReferenceOnRandomBuffers) {
  std::mt19937 rng(11);
  for (int round = 0; round < 600; ++round) {
    const Bytes buffer = RandomBuffer(rng, rng() % 140);
    const size_t m = 1 + rng() % (round % 5 == 0 ? 40 : 6);
    const SearchPattern p = RandomPattern(rng, buffer, m);
    const std::span<const uint8_t> d(buffer);
    const SearchOptions options{size_t(1 + rng() % 50), {}};

    for (int64_t from = -1; from <= int64_t(buffer.size()) + 1; ++from) {
      ASSERT_EQ(FindFirst(d, p, from), ReferenceFirst(d, p, from)) << round << " " << from;
      ASSERT_EQ(FindLast(d, p, from), ReferenceLast(d, p, from)) << round << " " << from;
      for (SearchDirection dir : {SearchDirection::kForward, SearchDirection::kBackward})
        ASSERT_TRUE(SameHit(FindWrapped(d, p, from, dir, options), ReferenceWrapped(d, p, from, dir)))
            << round << " " << from << " " << int(dir);
    }
    const std::vector<int64_t> expected = ReferenceList(d, p);
    EXPECT_EQ(ListMatches(d, p, options).offsets, expected) << round;
    EXPECT_EQ(CountMatches(d, p, options).count, int64_t(expected.size())) << round;
  }
}

// One match moved over every position of a buffer, scanned in chunks of several sizes: a match
// across any chunk edge, at offset 0 and at the very end is found in both directions.
TEST(Search, FindsAMatchAtEveryPositionAcrossChunkEdges) {
  for (size_t m : {1u, 2u, 5u, 33u}) {
    for (size_t chunk : {1u, 3u, 8u, 32u}) {
      const size_t n = 100;
      for (size_t at = 0; at + m <= n; ++at) {
        Bytes buffer(n, 0x00);
        for (size_t i = 0; i < m; ++i) buffer[at + i] = uint8_t(0x41 + i % 7);
        const SearchPattern p = Exact(Bytes(buffer.begin() + long(at), buffer.begin() + long(at + m)));
        const SearchOptions o{chunk, {}};
        const std::span<const uint8_t> d(buffer);
        EXPECT_TRUE(SameHit(FindWrapped(d, p, 0, SearchDirection::kForward, o), {int64_t(at), false, false}));
        EXPECT_TRUE(SameHit(FindWrapped(d, p, int64_t(n) - 1, SearchDirection::kBackward, o),
                            {int64_t(at), false, false}));
        EXPECT_EQ(ListMatches(d, p, o).offsets, std::vector<int64_t>{int64_t(at)});
      }
    }
  }
}

// A store is read in blocks of kSearchBlockBytes and more: matches that lie across the edges
// of those blocks (and of the chunks inside them), at the start and at the end are found in
// both directions, with a wrap, and counted and listed as in a plain buffer.
TEST(Search, StoreScansFindMatchesAcrossBlockEdges) {
  const int64_t block = int64_t(kSearchBlockBytes);
  const int64_t n = 2 * block + 12345;
  for (size_t m : {1u, 2u, 9u}) {
    Bytes buffer(size_t(n), 0x00);
    Bytes pattern(m);
    for (size_t i = 0; i < m; ++i) pattern[i] = uint8_t(0x41 + i);
    const std::vector<int64_t> places = {0,         block - int64_t(m) + 1, block - 1, block + 7,
                                         2 * block - 1, n - int64_t(m)};
    for (int64_t at : places) std::copy(pattern.begin(), pattern.end(), buffer.begin() + at);
    const auto memory = StoreOf(buffer);
    // The same bytes as a mapped file, scanned in place, with one typed byte in the second
    // block so that the scan also meets a block it must read.
    SourceLog log;
    ByteStore mapped;
    ASSERT_TRUE(mapped.ResetToSource(std::make_unique<MappedSource>(buffer, &log)));
    ASSERT_TRUE(mapped.Replace(block + 3, 1, &buffer[size_t(block + 3)], 1));
    const std::span<const uint8_t> d(buffer);
    const SearchPattern p = Exact(pattern);
    for (const ByteStore* store : {memory.get(), &mapped}) {
      for (size_t chunk : {kSearchChunkBytes, size_t{1000}, size_t{3} << 20 | 1}) {
        const SearchOptions o{chunk, {}};
        EXPECT_EQ(ListMatches(*store, p, o).offsets, ListMatches(d, p, o).offsets) << m << " " << chunk;
        EXPECT_EQ(CountMatches(*store, p, o).count, CountMatches(d, p, o).count);
        for (int64_t at : places) {
          for (int64_t start : {at - 1, at, at + 1}) {
            for (SearchDirection dir : {SearchDirection::kForward, SearchDirection::kBackward})
              ASSERT_TRUE(SameHit(FindWrapped(*store, p, start, dir, o), FindWrapped(d, p, start, dir, o)))
                  << m << " " << chunk << " " << start << " " << int(dir);
          }
        }
      }
    }
    EXPECT_GT(log.views, 0);
  }
}

TEST(Search, WrapsOnceInEachDirection) {
  const Bytes buffer = {'x', 'A', 'B', 'x', 'x', 'A', 'B', 'x'};
  const SearchPattern p = Exact({'A', 'B'});
  const std::span<const uint8_t> d(buffer);
  using D = SearchDirection;
  EXPECT_TRUE(SameHit(FindWrapped(d, p, 2, D::kForward), {5, false, false}));
  EXPECT_TRUE(SameHit(FindWrapped(d, p, 6, D::kForward), {1, true, false}));
  EXPECT_TRUE(SameHit(FindWrapped(d, p, 8, D::kForward), {1, true, false}));  // after the last cell
  EXPECT_TRUE(SameHit(FindWrapped(d, p, 4, D::kBackward), {1, false, false}));
  EXPECT_TRUE(SameHit(FindWrapped(d, p, 0, D::kBackward), {5, true, false}));
  EXPECT_TRUE(SameHit(FindWrapped(d, p, -1, D::kBackward), {5, true, false}));  // before cell 0
  // A single match is found again, wrapped, from just after or before it.
  const SearchPattern one = Exact({'x', 'A', 'B', 'x', 'x'});
  EXPECT_TRUE(SameHit(FindWrapped(d, one, 1, D::kForward), {0, true, false}));
  EXPECT_TRUE(SameHit(FindWrapped(d, one, -1, D::kBackward), {0, true, false}));
}

TEST(Search, EmptyBufferEmptyPatternAndPatternLongerThanBuffer) {
  const Bytes none;
  const Bytes three = {1, 2, 3};
  const SearchPattern p = Exact({1, 2, 3, 4});
  for (const Bytes* b : {&none, &three}) {
    const std::span<const uint8_t> d(*b);
    EXPECT_EQ(FindFirst(d, p, 0), -1);
    EXPECT_EQ(FindLast(d, p, 10), -1);
    EXPECT_FALSE(FindWrapped(d, p, 0, SearchDirection::kForward).found());
    EXPECT_FALSE(FindWrapped(d, p, 0, SearchDirection::kBackward).found());
    EXPECT_EQ(CountMatches(d, p).count, 0);
    EXPECT_EQ(CountMatches(d, SearchPattern{}).count, 0);
    EXPECT_FALSE(FindWrapped(d, SearchPattern{}, 0, SearchDirection::kForward).found());
  }
  EXPECT_EQ(FindFirst(std::span<const uint8_t>(three), Exact(three), 0), 0);  // exactly as long
}

// A pattern of wildcards only matches at every position; counted without overlap.
TEST(Search, WildcardsOnly) {
  const Bytes buffer(10, 7);
  SearchPattern p;
  ASSERT_TRUE(ParseHexPattern("?? ?? ??", &p));
  const std::span<const uint8_t> d(buffer);
  EXPECT_EQ(FindFirst(d, p, 4), 4);
  EXPECT_EQ(FindLast(d, p, 9), 7);
  EXPECT_EQ(ListMatches(d, p).offsets, (std::vector<int64_t>{0, 3, 6}));
}

// The progress callback runs once per chunk with a growing count up to the total, and
// returning false stops the scan with nothing found.
TEST(Search, ProgressPerChunkAndCancel) {
  Bytes buffer(1000, 0);
  buffer[990] = 9;
  const SearchPattern p = Exact({9});
  const std::span<const uint8_t> d(buffer);
  std::vector<uint64_t> seen;
  SearchOptions o{100, [&](uint64_t done, uint64_t total) {
                    EXPECT_EQ(total, 1000u);
                    seen.push_back(done);
                    return true;
                  }};
  EXPECT_TRUE(SameHit(FindWrapped(d, p, 0, SearchDirection::kForward, o), {990, false, false}));
  EXPECT_EQ(seen, (std::vector<uint64_t>{100, 200, 300, 400, 500, 600, 700, 800, 900}));

  int calls = 0;
  o.progress = [&](uint64_t, uint64_t) { return ++calls < 3; };
  EXPECT_TRUE(SameHit(FindWrapped(d, p, 0, SearchDirection::kForward, o), {-1, false, true}));
  EXPECT_EQ(calls, 3);
  calls = 0;
  const MatchList list = ListMatches(d, p, o);
  EXPECT_TRUE(list.cancelled);
  EXPECT_TRUE(list.offsets.empty());
  calls = 0;
  EXPECT_TRUE(CountMatches(d, p, o).cancelled);
}

TEST(Search, ReplacementKeepsWildcardBytes) {
  Bytes buffer = {1, 2, 3, 4, 5, 6, 7, 8};
  SearchPattern r;
  ASSERT_TRUE(ParseHexPattern("AA ?? BB", &r));
  ApplyReplacement(buffer.data() + 1, r);
  EXPECT_EQ(buffer, (Bytes{1, 0xAA, 3, 0xBB, 5, 6, 7, 8}));
  ApplyReplacements(std::span<uint8_t>(buffer.data() + 4, 4), 4, {4, 5}, Exact({0xC0, 0xC1, 0xC2}));
  EXPECT_EQ(buffer, (Bytes{1, 0xAA, 3, 0xBB, 0xC0, 0xC0, 0xC1, 0xC2}));
}

}  // namespace orvel::test
