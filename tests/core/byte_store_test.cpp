// The byte store: reads inside and outside the document, the span walk, the generation, and
// every write against a plain vector.
#include "core/store/piece_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "core/store_bytes.h"

namespace orvel::test {
namespace {

using Bytes = std::vector<uint8_t>;

// i * 7 alone would repeat every 256 bytes and hide a read displaced by that much. The i / 251
// term breaks the repeat: byte 0 is 0 and byte 256 is 1.
Bytes Counting(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return b;
}

TEST(ByteStore, ReadsOnlyInsideTheDocument) {
  const Bytes data = Counting(100);
  const auto store = StoreOf(data);
  struct Case {
    int64_t offset;
    size_t n;
    bool ok;
  };
  // An empty read is valid at the end, offset 100, but not at 101 or -1. With INT64_MAX, a bounds
  // check that added offset and size would overflow.
  const Case cases[] = {
      {0, 100, true},  {99, 1, true},  {100, 0, true},  {40, 0, true},         {-1, 1, false},
      {-1, 0, false},  {100, 1, false}, {99, 2, false}, {101, 0, false}, {INT64_MAX, 1, false},
  };
  for (const Case& c : cases) {
    // The 0xEE filling shows that the zeros after a failed read were written by the store.
    Bytes out(c.n, 0xEE);
    EXPECT_EQ(store->Read(c.offset, out.data(), c.n), c.ok) << c.offset << " " << c.n;
    if (c.ok) EXPECT_EQ(out, Bytes(data.begin() + c.offset, data.begin() + c.offset + long(c.n)));
    else EXPECT_EQ(out, Bytes(c.n, 0)) << "a failed read leaves zeros";
  }
  EXPECT_EQ(store->ByteAt(99), data[99]);
  EXPECT_EQ(store->ByteAt(100), 0);
  EXPECT_EQ(store->ByteAt(-1), 0);
}

// The walk hands out the range in order, in several spans on a large document, never a span
// of 0 bytes; it stops at the first false and says so.
TEST(ByteStore, SpanWalkCoversTheRangeAndStopsWhenAsked) {
  const Bytes data = Counting(300000);
  const auto store = StoreOf(data);
  // The second range runs from byte 65535 to byte 131072, so it crosses two multiples of 64 KiB
  // with one byte to spare on each side.
  for (auto [offset, length] : {std::pair<int64_t, int64_t>{0, 300000}, {65535, 65538}, {7, 1}}) {
    Bytes seen;
    int spans = 0;
    EXPECT_TRUE(store->ForEachSpan(offset, length, [&](const uint8_t* p, size_t n) {
      EXPECT_GT(n, 0u);
      seen.insert(seen.end(), p, p + n);
      ++spans;
      return true;
    }));
    EXPECT_EQ(seen, Bytes(data.begin() + offset, data.begin() + offset + length));
    // Only the walk of the whole document has to come in several spans. Where the cuts fall is
    // left open.
    if (length > 200000) {
      EXPECT_GT(spans, 1);
    }
  }
  int calls = 0;
  // The callback returns true once and then false, so exactly two calls prove that the walk
  // stopped at once.
  EXPECT_FALSE(store->ForEachSpan(0, 300000, [&](const uint8_t*, size_t) { return ++calls < 2; }));
  EXPECT_EQ(calls, 2);
  for (auto [offset, length] : {std::pair<int64_t, int64_t>{-1, 2}, {299999, 2}, {0, -1}, {300001, 0}}) {
    calls = 0;
    // The callback always returns true, so a false result can only come from the range being
    // refused, and that must happen before any call.
    EXPECT_FALSE(store->ForEachSpan(offset, length, [&](const uint8_t*, size_t) { return ++calls, true; }))
        << offset << " " << length;
    EXPECT_EQ(calls, 0);
  }
  EXPECT_TRUE(store->ForEachSpan(300000, 0, [&](const uint8_t*, size_t) { return ++calls, true; }));
  EXPECT_EQ(calls, 0);
}

// Every write and reset gives a new generation; reads and writes that were refused do not.
TEST(ByteStore, GenerationChangesWithEveryChangeOnly) {
  // One store runs through all the cases in order, so each starts from what the last one left. The
  // insert at 64 relies on a length of 64, and the two resets restore 64 bytes of 0xFF for the
  // read and the refused writes after them.
  ByteStore store;
  store.ResetToRun(64, 0xFF);
  const uint8_t two[2] = {1, 2};
  struct Case {
    const char* what;
    std::function<bool(ByteStore&)> op;
    bool changes;
  };
  // Each op returns true when the store behaved as expected, so the cases that must be refused
  // negate the result.
  const Case cases[] = {
      {"replace", [&](ByteStore& s) { return s.Replace(3, 2, two, 2); }, true},
      {"insert", [&](ByteStore& s) { return s.Insert(64, two, 2); }, true},
      {"erase", [](ByteStore& s) { return s.Erase(0, 2); }, true},
      {"fill", [](ByteStore& s) { return s.Fill(1, 5, 0); }, true},
      {"insert run", [](ByteStore& s) { return s.InsertRun(2, 3, 9); }, true},
      {"transform", [](ByteStore& s) { return s.Transform(0, 4, [](uint8_t* p, size_t n, int64_t) { p[n - 1] ^= 1; }); }, true},
      {"reset to bytes", [&](ByteStore& s) { return s.ResetToBytes(two, 2) && s.ResetToRun(64, 0xFF); }, true},
      {"clear", [](ByteStore& s) { s.Clear(); return s.ResetToRun(64, 0xFF); }, true},
      {"read", [](ByteStore& s) { uint8_t b[4]; return s.Read(0, b, 4) && s.ByteAt(3) == 0xFF; }, false},
      {"walk", [](ByteStore& s) { return s.ForEachSpan(0, 64, [](const uint8_t*, size_t) { return true; }); }, false},
      {"replace outside", [&](ByteStore& s) { return !s.Replace(63, 2, two, 2); }, false},
      {"erase outside", [](ByteStore& s) { return !s.Erase(-1, 1); }, false},
      {"fill outside", [](ByteStore& s) { return !s.Fill(60, 5, 0); }, false},
      {"insert past the end", [&](ByteStore& s) { return !s.Insert(65, two, 2); }, false},
  };
  for (const Case& c : cases) {
    const uint64_t before = store.Generation();
    ASSERT_TRUE(c.op(store)) << c.what;
    EXPECT_EQ(store.Generation() != before, c.changes) << c.what;
  }
}

// Random replacements of any length (bytes from a caller, from a span of the store itself,
// none), runs, fills and transforms, against a vector.
TEST(ByteStore, WritesMatchAPlainVector) {
  // The fixed seed repeats the same sequence in every run, so a failing round number can be
  // reproduced.
  std::mt19937 rng(5);
  ByteStore store;
  Bytes model = Counting(300);
  store.ResetToBytes(model.data(), model.size());
  for (int round = 0; round < 3000; ++round) {
    const int64_t length = int64_t(model.size());
    // The position may equal the length, which makes appending one of the cases. The removed count
    // is first limited to what follows the position, so at + removed stays inside the document.
    const int64_t at = length ? int64_t(rng() % (length + 1)) : 0;
    const int64_t removed = int64_t(rng() % (length - at + 1)) % 40;
    const size_t added = rng() % 40;
    const uint8_t value = uint8_t(rng());
    switch (rng() % 5) {
      case 0: {
        // Up to two bytes more than the write uses are allocated, so taking too many would show.
        // The vector is gone before the contents are compared, so the store cannot rely on the
        // caller's memory.
        const Bytes bytes = Counting(added + round % 3);
        ASSERT_TRUE(store.Replace(at, removed, bytes.data(), added));
        model.erase(model.begin() + at, model.begin() + at + removed);
        model.insert(model.begin() + at, bytes.begin(), bytes.begin() + long(added));
        break;
      }
      case 1: {  // bytes out of the store's own span, which the write overlaps
        const int64_t from = length ? int64_t(rng() % length) : 0;
        const int64_t n = std::min<int64_t>(int64_t(added), length - from);
        if (n <= 0) break;
        // Taken before the write, because the erase on the model may remove or shift the source
        // range.
        const Bytes copy(model.begin() + from, model.begin() + from + n);
        bool written = false;
        size_t first = 0;  // the first span's length: the walk may cut the range anywhere
        // The pointer handed to Replace leads into the store that is being changed. The walk ends
        // right after the write, since its spans may no longer be valid. It therefore returns
        // false even on success, and the written flag carries the result.
        store.ForEachSpan(from, n, [&](const uint8_t* p, size_t k) {
          written = store.Replace(at, removed, p, k);
          first = k;
          return false;
        });
        ASSERT_TRUE(written);
        model.erase(model.begin() + at, model.begin() + at + removed);
        // Only the first span was written, so the model gets that many bytes and not all n.
        model.insert(model.begin() + at, copy.begin(), copy.begin() + long(first));
        break;
      }
      case 2:
        ASSERT_TRUE(store.InsertRun(at, int64_t(added), value));
        model.insert(model.begin() + at, added, value);
        break;
      case 3:
        ASSERT_TRUE(store.Fill(at, removed, value));
        std::fill(model.begin() + at, model.begin() + at + removed, value);
        break;
      default: {
        // The third callback argument counts from the start of the range, not of the document. For
        // a range at 50 cut into 10 and 20 bytes, it would be 0 and then 10.
        int64_t covered = 0;
        ASSERT_TRUE(store.Transform(at, removed, [&](uint8_t* p, size_t n, int64_t from) {
          EXPECT_EQ(from, covered);
          for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(p[i] + value);
          covered += int64_t(n);
        }));
        // Together with the check inside the callback, this proves that the pieces cover the range
        // in order, without gaps or overlap. An empty range must succeed with 0 covered.
        EXPECT_EQ(covered, removed);
        for (int64_t i = at; i < at + removed; ++i) model[size_t(i)] = static_cast<uint8_t>(model[size_t(i)] + value);
        break;
      }
    }
    // Compared after every round, even one that wrote nothing, so the first difference is reported
    // with the round that caused it.
    ASSERT_EQ(store.Length(), int64_t(model.size())) << round;
    ASSERT_EQ(ContentOf(store), model) << round;
  }
}

}  // namespace
}  // namespace orvel::test
