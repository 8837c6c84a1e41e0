#include "core/editor/clipboard_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace orvel {
namespace {

TEST(PrivateBlock, HoldsCountThenBytes) {
  const uint8_t bytes[] = {1, 2, 3, 4};
  ASSERT_EQ(PrivateBlockSize(4), 12u);
  std::vector<uint8_t> block(PrivateBlockSize(4), 0xEE);
  WritePrivateBlock(bytes, 4, block.data());
  EXPECT_EQ(block, (std::vector<uint8_t>{4, 0, 0, 0, 1, 2, 3, 4, 0xEE, 0xEE, 0xEE, 0xEE}));

  // Pasted 3 bytes before the end of the buffer: 01 02 03 go in, 04 is dropped.
  EXPECT_EQ(PrivateBlockPasteCount(block.data(), block.size(), 3), 3u);
  EXPECT_EQ(PrivateBlockPasteCount(block.data(), block.size(), 100), 4u);
}

TEST(PrivateBlock, CountIsBoundedByWhatTheBlockHolds) {
  struct Case {
    std::vector<uint8_t> block;
    size_t room;
    size_t count;
  };
  const Case cases[] = {
      {{0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4}, 10, 0},     // count -1
      {{0x00, 0x00, 0x00, 0x80, 1, 2, 3, 4}, 10, 0},     // most negative count
      {{0x10, 0x00, 0x00, 0x00, 1, 2}, 10, 2},           // count 16, only 2 bytes held
      {{0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3}, 10, 3},        // largest count
      {{0x02, 0x00, 0x00, 0x00, 1, 2, 3, 4}, 0, 0},      // no room at all
      {{0x02, 0x00, 0x00, 0x00}, 10, 0},                 // count field alone
      {{0x02, 0x00, 0x00}, 10, 0},                       // not even a count
      {{}, 10, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PrivateBlockPasteCount(c.block.data(), c.block.size(), c.room), c.count)
        << "block of " << c.block.size() << " bytes, room " << c.room;
  }
}

TEST(HexText, PairsOfDigitsWithSeparatorsBetweenThem) {
  struct Case {
    std::string text;
    size_t room;
    bool hex;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"4A", 9, true, {0x4A}},
      {"00ff7F", 9, true, {0x00, 0xFF, 0x7F}},
      {"41 42 43", 9, true, {0x41, 0x42, 0x43}},  // as other tools copy bytes
      {"41\t42\r\n43\n", 9, true, {0x41, 0x42, 0x43}},
      {"  \r\n", 9, true, {}},
      {"4A 4", 9, true, {0x4A}},        // a trailing single digit is ignored
      {"7", 9, true, {}},
      {"", 9, true, {}},
      {"0102030405", 3, true, {1, 2, 3}},  // the room counts bytes, not characters
      {"01 02 03 04 05", 2, true, {1, 2}},
      {"4A 4B", 0, true, {}},
      {"1G", 9, false, {}},
      {"G1", 9, false, {}},
      {"4A,4B", 9, false, {}},
      {"4 A", 9, false, {}},            // a pair split by a separator
      {"0x41", 9, false, {}},
      {"41 42 zz", 1, false, {}},       // a bad character past the room still refuses all
      {std::string("41\0" "42", 4), 9, false, {}},
      {"\x80" "0", 9, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("text [" + c.text + "] room " + std::to_string(c.room));
    std::vector<uint8_t> bytes = {0xEE};  // whatever was there goes
    EXPECT_EQ(HexTextToBytes(c.text.data(), c.text.size(), c.room, bytes), c.hex);
    EXPECT_EQ(bytes, c.bytes);
  }
}

// 10 MB of digits into a 4096-byte room fills the whole room.
TEST(HexText, LongTextFillsTheWholeRoom) {
  std::string text;
  for (int i = 0; i < 5 * 1024 * 1024; ++i) text += "A5";
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(HexTextToBytes(text.data(), text.size(), 4096, bytes));
  EXPECT_EQ(bytes, std::vector<uint8_t>(4096, 0xA5));
}

}  // namespace
}  // namespace orvel
