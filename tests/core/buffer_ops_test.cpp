// Byte operations on the selection and the whole buffer, and buffer resizing.
#include <gtest/gtest.h>

#include "core/fake_host.h"

namespace orvel::test {
namespace {

using Bytes = std::vector<uint8_t>;

struct OpsFixture : CountingGridFixture {
  explicit OpsFixture(int32_t length = 12) : CountingGridFixture(length) {}
  void Select(int32_t a, int32_t b) { s().selStart = a; s().selEnd = b; }
};

}  // namespace

// A paste writes from selStart and stops at the end of the buffer.
TEST(BufferOps, WriteAtSelection) {
  const uint8_t bytes[] = {0xA0, 0xA1, 0xA2, 0xA3};
  OpsFixture f(6);
  f.Select(4, 5);
  EXPECT_EQ(f.grid.PasteRoom(), 2u);
  EXPECT_EQ(f.grid.WriteAtSelection(bytes, 4), 2u);
  EXPECT_EQ(f.Data(), (Bytes{0, 1, 2, 3, 0xA0, 0xA1}));
  f.Select(1, 1);
  EXPECT_EQ(f.grid.WriteAtSelection(bytes, 3), 3u);
  EXPECT_EQ(f.Data(), (Bytes{0, 0xA0, 0xA1, 0xA2, 0xA0, 0xA1}));
  EXPECT_EQ(f.s().modified, 1);  // each write is a change of its own, undoable

  OpsFixture empty(0);
  EXPECT_EQ(empty.grid.PasteRoom(), 0u);
  EXPECT_EQ(empty.grid.WriteAtSelection(bytes, 4), 0u);
}

TEST(BufferOps, SelectionOperations) {
  struct Case {
    const char* name;
    int32_t first, last;
    int op;
    uint8_t value;
    Bytes expected;
  } cases[] = {
      {"swap even length", 3, 6, kSwapBytes, 0, {0, 1, 2, 4, 3, 6, 5, 7, 8, 9, 10, 11}},
      {"swap odd length", 3, 7, kSwapBytes, 0, {0, 1, 2, 4, 3, 6, 5, 7, 8, 9, 10, 11}},
      {"swap one cell", 4, 4, kSwapBytes, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"nibbles", 1, 2, kSwapNibbles, 0x99, {0, 0x10, 0x20, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"fill one cell", 4, 4, kFill, 0xAA, {0, 1, 2, 3, 0xAA, 5, 6, 7, 8, 9, 10, 11}},
      {"xor", 0, 1, kXor, 0xF0, {0xF0, 0xF1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"or", 8, 9, kOr, 0x03, {0, 1, 2, 3, 4, 5, 6, 7, 11, 11, 10, 11}},
      {"and", 10, 11, kAnd, 0x0A, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10}},
      {"selection past the end", 9, 40, kFill, 0xEE, {0, 1, 2, 3, 4, 5, 6, 7, 8, 0xEE, 0xEE, 0xEE}},
      {"unknown op", 0, 11, 6, 0xEE, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"negative op", 0, 11, -1, 0xEE, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"empty range", 5, 4, kFill, 0xEE, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
  };
  for (const Case& c : cases) {
    OpsFixture f;
    f.Select(c.first, c.last);
    f.host.invalidated.clear();
    f.grid.ApplyToSelection(c.value, static_cast<BufferOp>(c.op));
    EXPECT_EQ(f.Data(), c.expected) << c.name;
    EXPECT_EQ(f.host.invalidated.size(), 1u) << c.name;  // repaints whatever happened
    // Every change of the bytes counts as an edit; no bytes changed, no edit.
    const bool changed = c.op >= 0 && c.op <= 5 && c.last >= c.first;
    EXPECT_EQ(f.s().modified, changed ? 1 : 0) << c.name;
  }
}

TEST(BufferOps, XorTwiceRestores) {
  OpsFixture f(1000);
  const Bytes before = f.Data();
  f.Select(3, 990);
  f.grid.ApplyToSelection(0xFF, kXor);
  EXPECT_NE(f.Data(), before);
  f.grid.ApplyToSelection(0xFF, kXor);
  EXPECT_EQ(f.Data(), before);
}

TEST(BufferOps, WholeBufferOperationsMatchABytewiseReference) {
  // Lengths around the 8-byte words the loops work in, for odd and even tails.
  for (int32_t length : {1, 2, 7, 8, 9, 15, 16, 17, 33}) {
    for (int op : {kSwapBytes, kSwapNibbles, kXor}) {
      OpsFixture f(length);
      Bytes expected = f.Data();
      for (int32_t i = 0; i < length; ++i) {
        uint8_t& b = expected[size_t(i)];
        if (op == kSwapNibbles) b = uint8_t((b >> 4) | (b << 4));
        if (op == kXor) b ^= 0x3C;
        if (op == kSwapBytes && i % 2 == 1) std::swap(expected[size_t(i) - 1], b);
      }
      f.grid.ApplyToBuffer(0x3C, static_cast<BufferOp>(op));
      EXPECT_EQ(f.Data(), expected) << "length " << length << " op " << op;
      EXPECT_EQ(f.s().modified, 1);
    }
  }
}

TEST(BufferOps, RowSelectionOfAShortLastRowStopsAtTheLastByte) {
  OpsFixture f(0x25);
  f.Poke(0x1F, 0x77);
  f.grid.GoToCell(0x10);
  f.s().extendSelection = 1;
  f.s().rowSelect = 1;
  f.grid.MoveCaret(0x20);  // rows 1 and 2, the last one 5 cells long
  ASSERT_EQ(f.s().selEnd, 0x24);
  f.grid.ApplyToSelection(0xAB, kFill);
  EXPECT_EQ(f.Data()[0x1F], 0xAB);
  EXPECT_EQ(f.Data()[0x24], 0xAB);
  EXPECT_EQ(f.Data()[0x0F], 0x0F);
}

TEST(BufferOps, FillAndClearKeepModified) {
  for (int32_t before : {0, 1}) {
    OpsFixture f;
    f.s().modified = before;
    f.grid.FillBuffer(0x5A);
    EXPECT_EQ(f.Data(), Bytes(12, 0x5A));
    f.grid.ClearBuffer();
    EXPECT_EQ(f.Data(), Bytes(12, 0xFF));
    EXPECT_EQ(f.s().modified, before);
  }
}

TEST(BufferOps, Resize) {
  {  // Grow: old bytes stay at their addresses, the bookmarks go.
    OpsFixture f(12);
    f.grid.ToggleBookmark(3);
    f.s().modified = 1;
    ASSERT_TRUE(f.grid.ResizeBuffer(20));
    Bytes expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    expected.resize(20, 0xFF);
    EXPECT_EQ(f.Data(), expected);
    EXPECT_EQ(f.grid.BookmarkCount(), 0);
    EXPECT_EQ(f.s().modified, 1);
  }
  {  // Shrink below the caret: positions return to 0.
    OpsFixture f(0x1000);
    f.grid.GoToCell(0x800);
    ASSERT_TRUE(f.grid.ResizeBuffer(0x100));
    EXPECT_EQ(f.grid.Length(), 0x100);
    EXPECT_EQ((std::vector<int64_t>{f.s().caret, f.s().selStart, f.s().selEnd, f.s().firstRow}),
              (std::vector<int64_t>{0, 0, 0, 0}));
    EXPECT_EQ(f.Data()[0xFF], 0xFF);  // iota wrapped: byte 0xFF held 0xFF
    EXPECT_EQ(f.Data()[0x42], 0x42);
  }
  {  // To 0: an empty buffer that a following clear leaves alone.
    OpsFixture f;
    ASSERT_TRUE(f.grid.ResizeBuffer(0));
    EXPECT_EQ(f.grid.Length(), 0);
    f.grid.ClearBuffer();
    EXPECT_EQ(f.grid.Length(), 0);
  }
  {  // Too large for a buffer length: refused, nothing changed, bookmarks kept.
    OpsFixture f;
    f.grid.ToggleBookmark(5);
    for (uint64_t length : {uint64_t{0x80000000}, uint64_t{5} << 30, ~uint64_t{0}}) {
      EXPECT_FALSE(f.grid.ResizeBuffer(length));
      EXPECT_EQ(f.grid.Length(), 12);
      EXPECT_EQ(f.Data()[11], 11);
      EXPECT_EQ(f.grid.BookmarkCount(), 1);
    }
  }
}

TEST(BufferOps, ReplaceBufferAndResetAfterLoad) {
  OpsFixture f(0x1000);
  f.grid.ToggleBookmark(1);
  f.grid.GoToCell(0x300);
  f.s().extendSelection = 1;
  f.grid.MoveCaret(0x340);
  f.s().modified = 1;
  f.s().editPending = 1;
  f.s().digitIndex = 1;
  std::unique_ptr<uint8_t[]> block(new uint8_t[0x2000]);
  std::fill_n(block.get(), 0x2000, uint8_t{0x11});
  f.grid.ReplaceBuffer(std::move(block), 0x2000);
  EXPECT_EQ(f.grid.Length(), 0x2000);
  EXPECT_EQ(f.grid.BookmarkCount(), 0);
  EXPECT_EQ(f.s().caret, 0x340);  // still inside: the loader resets it next
  f.grid.ResetAfterLoad();
  EXPECT_EQ((std::vector<int64_t>{f.s().caret, f.s().prevCaret, f.s().selStart, f.s().selEnd,
                                  f.s().selAnchor, f.s().digitIndex, f.s().firstRow,
                                  f.s().modified, f.s().editPending}),
            std::vector<int64_t>(9, 0));
  EXPECT_EQ(f.host.bar.nPos, 0);
  EXPECT_EQ(f.Data()[0x1FFF], 0x11);
}

}  // namespace orvel::test
