#include "core/editor/cell_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/editor/grid_state.h"

namespace orvel {
namespace {

TEST(CellText, EachModeFormatsTheByte) {
  struct Case {
    int mode;
    uint8_t byte;
    const char* text;
  };
  const Case cases[] = {
      {kHex, 0xFF, "FF"},   {kHex, 0x0A, "0A"},       {kHex, 0x00, "00"},
      {kDec, 7, "007"},     {kDec, 0x0A, "010"},      {kDec, 255, "255"},
      {kBin, 0xA5, "10100101"}, {kBin, 0x0A, "00001010"}, {kBin, 0x00, "00000000"},
      {kChar, 0x0A, "\n"},  {kChar, 'A', "A"},        {kChar, 0xE9, "\xE9"},
      {kChar, 0x00, ""},
  };
  for (const Case& c : cases) {
    // Room for the longest text, eight binary digits, and the terminator.
    char buffer[9];
    // Without the filling, a missing terminator could go unnoticed.
    std::memset(buffer, '#', sizeof buffer);
    const int n = FormatCellText(c.mode, c.byte, buffer);
    EXPECT_EQ(std::string(buffer), c.text) << "mode " << c.mode << " byte " << int{c.byte};
    // A zero byte in character mode has length 0, as the terminator is not counted.
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.text)));
  }
}

TEST(CellText, UnknownModeWritesNothing) {
  for (int mode : {-1, 4, 255}) {
    char buffer[9] = "keep";
    EXPECT_EQ(FormatCellText(mode, 0x41, buffer), 0);
    EXPECT_STREQ(buffer, "keep");
  }
}

// A byte that could not be read: as many marks as the mode has digits, nothing for Char or an
// unknown mode; its background a grey apart from the normal one on light and dark schemes.
TEST(CellText, UnreadableCellsShowMarksOnGrey) {
  const struct {
    int mode;
    const char* text;
  } cases[] = {{kHex, "??"}, {kDec, "???"}, {kBin, "????????"}, {kChar, "keep"}, {7, "keep"}};
  for (const auto& c : cases) {
    char buffer[9] = "keep";
    EXPECT_EQ(FormatUnreadableCellText(c.mode, buffer), c.mode == kChar || c.mode == 7 ? 0 : int(std::strlen(c.text)));
    EXPECT_STREQ(buffer, c.text) << c.mode;
  }
  for (uint32_t back : {0x00FFFFFFu, 0x00000000u, 0x00E0F0FFu, 0x00400000u}) {
    const uint32_t grey = UnreadableBackground(back);
    const int g = int(grey & 0xFF);
    EXPECT_EQ(grey, uint32_t(g) * 0x010101u) << std::hex << back;  // a grey
    const int light = int(((back & 0xFF) * 3 + ((back >> 8) & 0xFF) * 6 + ((back >> 16) & 0xFF)) / 10);
    EXPECT_GE(std::abs(g - light), 48) << std::hex << back;  // stands out from the background
  }
}

}  // namespace
}  // namespace orvel
