// Sharing the grid frame between the grid and the inspector pane, and the pane's row lookup.
#include "core/shell/side_pane.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(SidePane, SplitKeepsTheGridItsShareAndNeverGoesNegative) {
  struct Case {
    int32_t frame, preferred;
    bool shown;
    int32_t grid, pane;
  };
  const Case cases[] = {
      {800, 300, false, 800, 0},   // hidden: the grid has everything
      {800, 300, true, 500, 300},  // room enough: the preferred width
      {400, 300, true, 120, 280},  // the grid keeps kMinGridShare
      {200, 300, true, 100, 100},  // a narrow frame: half each
      {1, 300, true, 1, 0},
      {0, 300, true, 0, 0},
      {-5, 300, true, 0, 0},       // a frame with no client area yet
      {800, -10, true, 800, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frame << " " << c.preferred << " " << c.shown);
    const FrameSplit s = SplitFrame(c.frame, c.preferred, c.shown);
    EXPECT_EQ(s.gridWidth, c.grid);
    EXPECT_EQ(s.paneWidth, c.pane);
    EXPECT_EQ(s.paneLeft, s.gridWidth);
  }
}

TEST(SidePane, StoredWidthsOutsideTheRangeGiveTheDefault) {
  EXPECT_EQ(StoredPaneWidth(kMinPaneWidth), kMinPaneWidth);
  EXPECT_EQ(StoredPaneWidth(kMaxPaneWidth), kMaxPaneWidth);
  EXPECT_EQ(StoredPaneWidth(kMinPaneWidth - 1), kDefaultPaneWidth);
  EXPECT_EQ(StoredPaneWidth(kMaxPaneWidth + 1), kDefaultPaneWidth);
  EXPECT_EQ(StoredPaneWidth(-1), kDefaultPaneWidth);
  EXPECT_EQ(StoredPaneWidth(int64_t{1} << 40), kDefaultPaneWidth);
}

TEST(SidePane, DraggedEdgeGivesAWidthWithinBounds) {
  EXPECT_EQ(PaneWidthForEdge(1000, 600), 400);
  EXPECT_EQ(PaneWidthForEdge(1000, 990), kMinPaneWidth);       // too narrow
  EXPECT_EQ(PaneWidthForEdge(1000, 10), 1000 - kMinGridShare); // the grid keeps its share
  EXPECT_EQ(PaneWidthForEdge(300, 0), kMinPaneWidth);           // frame narrower than both
  EXPECT_EQ(PaneWidthForEdge(5000, -3000), kMaxPaneWidth);
}

TEST(SidePane, RowUnderAPoint) {
  EXPECT_EQ(RowAt(49, 50, 16, 17), -1);
  EXPECT_EQ(RowAt(50, 50, 16, 17), 0);
  EXPECT_EQ(RowAt(65, 50, 16, 17), 0);
  EXPECT_EQ(RowAt(66, 50, 16, 17), 1);
  EXPECT_EQ(RowAt(50 + 17 * 16 - 1, 50, 16, 17), 16);
  EXPECT_EQ(RowAt(50 + 17 * 16, 50, 16, 17), -1);
  EXPECT_EQ(RowAt(100, 50, 0, 17), -1);
}

}  // namespace
}  // namespace orvel
