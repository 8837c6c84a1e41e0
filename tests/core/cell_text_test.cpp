#include "core/editor/cell_text.h"

#include <gtest/gtest.h>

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
    char buffer[9];
    std::memset(buffer, '#', sizeof buffer);
    const int n = FormatCellText(c.mode, c.byte, buffer);
    EXPECT_EQ(std::string(buffer), c.text) << "mode " << c.mode << " byte " << int{c.byte};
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

}  // namespace
}  // namespace orvel
