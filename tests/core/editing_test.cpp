// Typed editing: digits in Hex, Dec and Bin, characters in Char mode and in the ASCII pane,
// finishing, cancelling and the cases where a character is dropped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fake_host.h"

namespace orvel::test {
namespace {

struct Cell {
  int byte, caret, digit;
  bool operator==(const Cell&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Cell& c) {
  return o << "byte " << c.byte << " caret " << c.caret << " digit " << c.digit;
}

// A 64-byte buffer of 0xFF with the caret on cell 0.
struct Typing : GridFixture {
  Typing() : GridFixture(64) {}
  void Type(const std::string& chars) {
    for (char c : chars) grid.OnChar(static_cast<uint8_t>(c));
  }
  Cell At(int32_t cell) { return {grid.bytes().ByteAt(cell), s().caret, s().digitIndex}; }
};

}  // namespace

TEST(Editing, EachCharacterInEachMode) {
  struct Case {
    const char* what;
    int mode;
    bool ascii;
    uint8_t byte;
    std::string chars;
    std::vector<Cell> after;  // cell 0 and the caret after each character
  } cases[] = {
      {"Hex 4 then b", kHex, false, 0xFF, "4b", {{0x4F, 0, 1}, {0x4B, 1, 0}}},
      {"Hex upper-case and digits", kHex, false, 0x00, "A9", {{0xA0, 0, 1}, {0xA9, 1, 0}}},
      {"Hex drops non-digits", kHex, false, 0x12, "g \x80", {{0x12, 0, 0}, {0x12, 0, 0}, {0x12, 0, 0}}},
      {"Dec 200: 3 is dropped", kDec, false, 200, "3199",
       {{200, 0, 0}, {100, 0, 1}, {190, 0, 2}, {199, 1, 0}}},
      {"Dec 255: 2 kept, 6 dropped", kDec, false, 255, "26", {{255, 0, 1}, {255, 0, 1}}},
      {"Bin 1 0 1 on 00", kBin, false, 0x00, "10100000",
       {{0x80, 0, 1}, {0x80, 0, 2}, {0xA0, 0, 3}, {0xA0, 0, 4},
        {0xA0, 0, 5}, {0xA0, 0, 6}, {0xA0, 0, 7}, {0xA0, 1, 0}}},
      {"Bin drops 2", kBin, false, 0x00, "2", {{0x00, 0, 0}}},
      {"Char A advances at once", kChar, false, 0x00, "A", {{0x41, 1, 0}}},
      {"Char drops 0xE9, 127 and controls", kChar, false, 0x00, "\xE9\x7F\x08",
       {{0x00, 0, 0}, {0x00, 0, 0}, {0x00, 0, 0}}},
      {"ASCII pane stores 0xE9", kHex, true, 0x00, "\xE9", {{0xE9, 1, 0}}},
      {"ASCII pane Enter stores 0D", kBin, true, 0x00, "\r", {{0x0D, 1, 0}}},
      {"ASCII pane Backspace stores 08", kDec, true, 0x00, "\b", {{0x08, 1, 0}}},
      {"ASCII pane 27 is stored, not a cancel", kHex, true, 0x00, "\x1B", {{0x1B, 1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Typing t;
    t.grid.SetViewMode(c.mode);
    t.s().caretInAscii = c.ascii;
    t.Poke(0, c.byte);
    for (size_t i = 0; i < c.chars.size(); ++i) {
      t.grid.OnChar(static_cast<uint8_t>(c.chars[i]));
      EXPECT_EQ(t.At(0), c.after[i]) << "after character " << i;
    }
    EXPECT_EQ(t.grid.bytes().ByteAt(1), 0xFF);  // the next cell is only reached, never written
  }
}

TEST(Editing, FirstDigitKeepsTheByteMarksModifiedAndRepaintsTheRow) {
  Typing t;
  t.grid.OnKeyDown(kKeyDown);  // caret on cell 0x10, row 1
  t.host.invalidated.clear();
  t.Type("4");
  EXPECT_EQ(t.s().savedByte, -1);  // 0xFF, sign-extended
  EXPECT_EQ(t.s().editPending, 1);
  EXPECT_EQ(t.s().modified, 1);
  ASSERT_EQ(t.host.invalidated.size(), 1u);
  EXPECT_EQ(t.host.invalidated[0], (Rect{0, 17, 640, 35}));
  EXPECT_EQ(t.host.caretX, 56 + 4 + 8);  // the second digit
  EXPECT_EQ(t.host.caretY, 18);
}

TEST(Editing, EnterOnAnUntouchedCellAdvancesAndMarksModified) {
  Typing t;
  t.Type("\r");
  EXPECT_EQ(t.At(0), (Cell{0xFF, 1, 0}));
  EXPECT_EQ(t.s().modified, 1);
  t.Type("4\r");  // Enter after one digit keeps the other digit's old value
  EXPECT_EQ(t.At(1), (Cell{0x4F, 2, 0}));
}

TEST(Editing, CancelPutsTheOldByteBack) {
  Typing t;
  t.Type("4\x1B");
  EXPECT_EQ(t.At(0), (Cell{0xFF, 0, 0}));
  EXPECT_EQ(t.s().editPending, 0);
  EXPECT_EQ(t.s().modified, 1);
  EXPECT_EQ(t.host.caretX, 56 + 4);

  t.Type("4");
  t.grid.OnKeyDown(kKeyRight);  // leaving the cell keeps the half-typed value
  t.Type("\x1B");
  EXPECT_EQ(t.At(0), (Cell{0x4F, 1, 0}));
  EXPECT_EQ(t.grid.bytes().ByteAt(1), 0xFF);
}

TEST(Editing, CancelOfAnEditBegunOnALaterDigitRestoresItsOwnByte) {
  Typing t;
  t.grid.SetViewMode(kDec);
  t.Poke(3, 123);
  t.Type("1\x1B");  // an earlier edit of cell 0, cancelled
  t.grid.OnLButtonDown(56 + 3 * 32 + 4 + 8 + 1, 5);  // cell 3, second digit
  t.grid.OnLButtonUp();
  ASSERT_EQ(t.s().digitIndex, 1);
  t.Type("0");
  EXPECT_EQ(t.At(3), (Cell{103, 3, 2}));
  t.Type("\x1B");
  EXPECT_EQ(t.At(3), (Cell{123, 3, 0}));
  EXPECT_EQ(t.grid.bytes().ByteAt(0), 0xFF);
}

TEST(Editing, CancelAfterTheCaretWasResetElsewhereWritesNothing) {
  Typing t;
  t.grid.SetViewMode(kDec);
  t.grid.MoveCaret(50);
  t.Type("1");
  ASSERT_EQ(t.s().editPending, 1);
  ASSERT_TRUE(t.grid.ResizeBuffer(40));  // shrunk below the caret: caret back on cell 0
  ASSERT_EQ(t.s().caret, 0);
  t.Type("\x1B");
  EXPECT_EQ(t.grid.bytes().ByteAt(0), 0xFF);
  EXPECT_EQ(t.s().editPending, 0);
}

TEST(Editing, ShiftDuringTheAdvanceExtendsTheSelection) {
  Typing t;
  t.host.shift = true;  // as when typing upper-case hex letters
  t.Type("AB");
  EXPECT_EQ(t.s().selStart, 0);
  EXPECT_EQ(t.s().selEnd, 1);
  EXPECT_EQ(t.s().caret, 1);
}

TEST(Editing, TypingKeepsAMultiCellSelectionUntilTheAdvance) {
  Typing t;
  t.grid.SelectRange(0, 5);
  t.Type("4");
  EXPECT_EQ(t.s().selStart, 0);
  EXPECT_EQ(t.s().selEnd, 5);
  t.Type("4");
  EXPECT_EQ(t.s().selStart, 1);
  EXPECT_EQ(t.s().selEnd, 1);
}

TEST(Editing, RowScrolledOutOfViewDropsCharactersButEnterAdvances) {
  Typing t;
  t.host.client.bottom = 17 * 2;  // two rows in view, so the buffer can scroll
  t.grid.UpdateScrollRange();
  t.grid.OnVScroll(kLineDown);
  t.grid.OnVScroll(kLineDown);  // row 0 shares its bottom line with row 1: two rows away
  ASSERT_EQ(t.s().firstRow, 2);
  t.Type("4");
  EXPECT_EQ(t.At(0), (Cell{0xFF, 0, 0}));
  EXPECT_EQ(t.s().modified, 0);
  t.Type("\r");
  EXPECT_EQ(t.At(0), (Cell{0xFF, 1, 0}));
  EXPECT_EQ(t.s().modified, 1);
}

TEST(Editing, FinishingTheLastCellLeavesTheCaretThere) {
  Typing t;
  t.grid.MoveCaret(63);
  t.Type("4b");
  EXPECT_EQ(t.At(63), (Cell{0x4B, 63, 0}));
  EXPECT_EQ(t.s().editPending, 0);
}

TEST(Editing, EmptyBufferIgnoresEveryCharacter) {
  GridFixture f(0);
  for (int ch : std::initializer_list<int>{'4', '\r', 27, 0xE9}) f.grid.OnChar(static_cast<uint8_t>(ch));
  f.s().caretInAscii = 1;
  f.grid.OnChar('\r');
  EXPECT_EQ(f.s().modified, 0);
  EXPECT_EQ(f.s().caret, 0);
  EXPECT_EQ(f.host.statusWrites, 0);
}

}  // namespace orvel::test
