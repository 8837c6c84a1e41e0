#include "core/editor/position_shift.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <vector>

namespace orvel {
namespace {

// A byte position's fate spelled out: the change's edges, inside and either side, for an
// insert, an erase, and replacements that grow and shrink.
TEST(PositionShift, PositionsAndRanges) {
  struct Case {
    Splice change;
    int64_t pos, expected;
  };
  const Case positions[] = {
      {Splice::Insert(4, 3), 3, 3},   {Splice::Insert(4, 3), 4, 7},   {Splice::Insert(4, 3), 9, 12},
      {Splice::Insert(0, 1), 0, 1},   {Splice::Erase(4, 3), 3, 3},    {Splice::Erase(4, 3), 4, 4},
      {Splice::Erase(4, 3), 6, 4},    {Splice::Erase(4, 3), 7, 4},    {Splice::Erase(4, 3), 8, 5},
      {{4, 2, 5}, 5, 5},              {{4, 2, 5}, 6, 9},              {{4, 5, 2}, 5, 5},
      {{4, 5, 2}, 6, 6},              {{4, 5, 2}, 8, 6},              {{4, 5, 2}, 9, 6},
      {{4, 3, 3}, 5, 5},              {Splice::Insert(INT64_MAX - 8, 8), INT64_MAX - 8, INT64_MAX},
  };
  for (const Case& c : positions)
    EXPECT_EQ(ShiftPosition(c.pos, c.change), c.expected)
        << c.change.offset << " -" << c.change.removed << " +" << c.change.inserted << " at " << c.pos;

  struct RangeCase {
    Splice change;
    PositionRange range, expected;
  };
  const RangeCase ranges[] = {
      {Splice::Insert(4, 3), {2, 5}, {2, 8}},   // inside: grows
      {Splice::Insert(2, 3), {2, 5}, {5, 8}},   // at its first byte: moves on
      {Splice::Insert(6, 3), {2, 5}, {2, 5}},   // right after it: stays
      {Splice::Erase(4, 4), {2, 5}, {2, 3}},    // its tail goes
      {Splice::Erase(1, 3), {2, 5}, {1, 2}},    // its head goes
      {Splice::Erase(1, 9), {2, 5}, {1, 1}},    // all of it goes: collapses after the change
      {Splice::Erase(3, 1), {3, 3}, {3, 3}},    // a one-cell selection on the erased cell
      {{3, 4, 1}, {2, 9}, {2, 6}},               // a shorter replacement inside it
      {{3, 4, 1}, {4, 5}, {4, 4}},               // only dropped bytes: after the replacement
  };
  for (const RangeCase& c : ranges)
    EXPECT_EQ(ShiftRange(c.range, c.change), c.expected)
        << c.change.offset << " -" << c.change.removed << " +" << c.change.inserted << " on "
        << c.range.first << ".." << c.range.last;
}

// The model: a document of byte identities, each marked as bookmarked or covered. A change
// rewrites min(removed, inserted) identities in place and drops or adds the rest; then every
// surviving identity's new place must be what ShiftPosition says, the bookmarks must be the
// marked identities that survived, and the covered ranges the covered bytes, with new bytes
// covered when they touch a covered byte.
struct ModelByte {
  int64_t id;  // -1: a byte the change put in
  bool bookmarked;
  bool covered;
};

std::vector<AddressRange> RangesOf(const std::vector<ModelByte>& doc, int64_t base) {
  std::vector<AddressRange> out;
  for (size_t i = 0; i < doc.size(); ++i) {
    if (!doc[i].covered) continue;
    const uint64_t at = static_cast<uint64_t>(base) + i;
    if (!out.empty() && out.back().end == at) {
      out.back().end = at + 1;
    } else {
      out.push_back({at, at + 1});
    }
  }
  return out;
}

TEST(PositionShift, AgreesWithAModelDocument) {
  std::mt19937_64 rng(18);
  const int64_t base = 0x08000000;
  for (int round = 0; round < 2000; ++round) {
    std::vector<ModelByte> doc(rng() % 40);
    std::set<int64_t> bookmarks;
    for (size_t i = 0; i < doc.size(); ++i) {
      doc[i] = {static_cast<int64_t>(i), rng() % 4 == 0, (rng() % 8) < 5};
      if (doc[i].bookmarked) bookmarks.insert(static_cast<int64_t>(i));
    }
    std::vector<AddressRange> covered = RangesOf(doc, base);

    const int64_t length = static_cast<int64_t>(doc.size());
    Splice change;
    change.offset = static_cast<int64_t>(rng() % (length + 1));
    change.removed = static_cast<int64_t>(rng() % (length - change.offset + 1));
    change.inserted = static_cast<int64_t>(rng() % 6);
    if (rng() % 3 == 0) change.removed = 0;
    if (rng() % 3 == 0) change.inserted = 0;

    const int64_t kept = std::min(change.removed, change.inserted);
    std::vector<ModelByte> after(doc.begin(), doc.begin() + change.offset + kept);
    const bool touches = (change.offset + kept > 0 && doc[change.offset + kept - 1].covered) ||
                         (change.RemovedEnd() < length && doc[change.RemovedEnd()].covered);
    for (int64_t i = kept; i < change.inserted; ++i) after.push_back({-1, false, touches});
    after.insert(after.end(), doc.begin() + change.RemovedEnd(), doc.end());

    std::set<int64_t> expectedMarks;
    for (size_t i = 0; i < after.size(); ++i) {
      if (after[i].id < 0) continue;
      EXPECT_EQ(ShiftPosition(after[i].id, change), static_cast<int64_t>(i)) << round;
      if (after[i].bookmarked) expectedMarks.insert(static_cast<int64_t>(i));
    }
    for (int64_t pos = change.offset + kept; pos < change.RemovedEnd(); ++pos)
      EXPECT_EQ(ShiftPosition(pos, change), change.InsertedEnd()) << round;

    ShiftBookmarks(bookmarks, change);
    EXPECT_EQ(bookmarks, expectedMarks) << round;
    ShiftCoveredRanges(covered, base, change);
    EXPECT_EQ(covered, RangesOf(after, base)) << round;
  }
}

// Bookmarks far apart and many of them: every one after the change moves, none is lost or
// doubled, at the edges of 64-bit positions too.
TEST(PositionShift, ManyBookmarksMove) {
  std::set<int64_t> marks;
  for (int64_t i = 0; i < 10000; ++i) marks.insert(i * 1000003);
  const int64_t top = int64_t{1} << 40;
  marks.insert(top);
  ShiftBookmarks(marks, Splice::Insert(5000 * int64_t{1000003}, top));
  ASSERT_EQ(marks.size(), 10001u);
  EXPECT_TRUE(marks.count(4999 * int64_t{1000003}));
  EXPECT_TRUE(marks.count(5000 * int64_t{1000003} + top));
  EXPECT_TRUE(marks.count(2 * top));
  ShiftBookmarks(marks, Splice::Erase(0, top));
  EXPECT_EQ(marks.size(), 5001u);
  EXPECT_EQ(*marks.begin(), 5000 * int64_t{1000003});
  EXPECT_EQ(*marks.rbegin(), top);
}

}  // namespace
}  // namespace orvel
