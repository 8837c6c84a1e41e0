// The record changes the Win32 layer asks of the core: each keeps the record's invariants.
#include <gtest/gtest.h>

#include <string>

#include "core/fake_host.h"

namespace orvel::test {

// The counts take effect together, columns follows the current mode at once, and a count
// that would divide by zero or overflow a row is refused without touching anything.
TEST(GridSettingsOps, ColumnCountsKeepColumnsInStep) {
  GridFixture f(64);
  f.grid.SetViewMode(kBin);
  ASSERT_TRUE(f.grid.SetColumnCounts({12, 10, 4}));
  EXPECT_EQ(f.s().columnsByMode[kHex], 12);
  EXPECT_EQ(f.s().columnsByMode[kDec], 10);
  EXPECT_EQ(f.s().columnsByMode[kBin], 4);
  EXPECT_EQ(f.s().columnsByMode[kChar], 16);  // no edit for Char
  EXPECT_EQ(f.s().columns, 4);
  EXPECT_EQ(f.grid.CellToColumnRow(4).row, 1);

  const int32_t refused[][kEditableColumnModes] = {
      {0, 16, 8}, {16, -1, 8}, {16, 16, kMaxColumns + 1}, {INT32_MIN, 16, 8}};
  for (const auto& counts : refused) {
    SCOPED_TRACE(testing::Message() << counts[0] << " " << counts[1] << " " << counts[2]);
    EXPECT_FALSE(f.grid.SetColumnCounts(counts));
    EXPECT_EQ(f.s().columnsByMode[kHex], 12);
    EXPECT_EQ(f.s().columnsByMode[kBin], 4);
    EXPECT_EQ(f.s().columns, 4);
  }
  EXPECT_TRUE(f.grid.SetColumnCounts({1, kMaxColumns, 1}));
  EXPECT_EQ(f.s().columns, 1);
}

// Each role reaches its own field and no other.
TEST(GridSettingsOps, ColoursByRole) {
  GridFixture f(16);
  const std::pair<GridColour, Colour GridState::*> roles[] = {
      {GridColour::kTextNormal, &GridState::textNormal},
      {GridColour::kTextSelected, &GridState::textSelected},
      {GridColour::kBackNormal, &GridState::backNormal},
      {GridColour::kBackSelected, &GridState::backSelected},
      {GridColour::kAsciiTextNormal, &GridState::asciiTextNormal},
      {GridColour::kAsciiTextSelected, &GridState::asciiTextSelected},
      {GridColour::kAsciiBackNormal, &GridState::asciiBackNormal},
      {GridColour::kAsciiBackSelected, &GridState::asciiBackSelected},
  };
  static_assert(std::size(roles) == kGridColourCount);
  for (size_t i = 0; i < std::size(roles); ++i) f.grid.SetColour(roles[i].first, 0x00100000u + i);
  for (size_t i = 0; i < std::size(roles); ++i) {
    EXPECT_EQ(f.s().*roles[i].second, 0x00100000u + i) << i;
    EXPECT_EQ(f.grid.GetColour(roles[i].first), 0x00100000u + i) << i;
  }
}

TEST(GridSettingsOps, FileNameIsCutToFitWithItsTerminator) {
  GridFixture f(16);
  const std::string fits(kPathSize - 1, 'a');
  f.grid.SetFileName(fits.c_str());
  EXPECT_EQ(std::string(f.s().fileName), fits);
  f.grid.SetFileName((std::string(kPathSize + 40, 'b')).c_str());
  EXPECT_EQ(std::string(f.s().fileName), std::string(kPathSize - 1, 'b'));
  f.grid.SetFileName(f.s().fileName + 250);  // a part of the name itself
  EXPECT_EQ(std::string(f.s().fileName), "bbbbbbbbb");
  f.grid.SetFileName(kUnnamedFile);
  EXPECT_STREQ(f.s().fileName, "New file");
}

// A new grid's buffer: fresh bytes and every position back on byte 0, whatever the stored
// record brought in; a stored modified flag goes too, since the edits were in the old buffer.
TEST(GridSettingsOps, FreshBufferResetsPositions) {
  FakeHost host;
  Grid grid(host);
  GridState& s = grid.state();
  s.caret = s.selStart = s.selEnd = s.selAnchor = s.prevCaret = 70000;
  s.firstRow = 9;
  s.digitIndex = 1;
  s.editPending = 1;
  s.modified = 1;
  grid.InstallFreshBuffer(std::make_unique<uint8_t[]>(kFreshBufferLength));
  EXPECT_EQ(grid.Length(), kFreshBufferLength);
  EXPECT_EQ(grid.bytes().ByteAt(0), kFreshByte);
  EXPECT_EQ(grid.bytes().ByteAt(kFreshBufferLength - 1), kFreshByte);
  for (int32_t v : {s.caret, s.selStart, s.selEnd, s.selAnchor, s.prevCaret, s.firstRow,
                    s.digitIndex, s.editPending})
    EXPECT_EQ(v, 0);
  EXPECT_EQ(s.modified, 0);
}

}  // namespace orvel::test
