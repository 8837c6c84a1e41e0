#include "core/clipboard_data.h"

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

TEST(HexText, PairsFollowTheDigitArithmetic) {
  struct Case {
    std::string text;  // already upper-cased, as the caller hands it over
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"4A", {0x4A}},
      {"00FF7F", {0x00, 0xFF, 0x7F}},
      {"4A 4B", {0x4A, 0x04}},  // the space pairs with the second 4; B is dropped
      {"1G", {0x10}},
      {"G1", {0x01}},
      {"7", {}},
      {"", {}},
      {"\x80" "0", {0x00}},  // a byte from 0x80 counts as below '9': (0x80 - 48) * 16 mod 256
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HexTextToBytes(c.text.data(), c.text.size()), c.bytes) << "text [" << c.text << "]";
  }
}

}  // namespace
}  // namespace orvel
