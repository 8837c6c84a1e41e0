// Placing the main window on the monitors' work areas.
#include "core/shell/placement.h"

#include <gtest/gtest.h>

#include <climits>

namespace orvel {
namespace {

TEST(Placement, WindowOffEveryAreaMovesOntoTheNearest) {
  const Rect areas[] = {{0, 0, 1280, 1000}, {1280, 0, 2560, 1000}};
  struct Case {
    const char* what;
    Rect stored;
    bool touches;
    Rect onArea0;  // MoveOntoArea(stored, areas[0])
  };
  const Case cases[] = {
      {"inside", {40, 30, 700, 520}, true, {40, 30, 700, 520}},
      {"one pixel on screen", {-659, -489, 1, 1}, true, {0, 0, 660, 490}},
      {"on the second monitor", {1300, 10, 1900, 500}, true, {680, 10, 1280, 500}},
      {"far left and above", {-32000, -32000, -31000, -31500}, false, {0, 0, 1000, 500}},
      {"below", {100, 1500, 500, 1800}, false, {100, 700, 500, 1000}},
      {"larger than the area", {5000, 5000, 9000, 7000}, false, {0, 0, 1280, 1000}},
      {"edges at the 32-bit limits", {INT_MIN, INT_MIN, INT_MIN + 10, INT_MIN + 10}, false,
       {0, 0, 10, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TouchesAnyArea(c.stored, areas, 2), c.touches);
    const Rect moved = MoveOntoArea(c.stored, areas[0]);
    EXPECT_EQ(moved, c.onArea0);
    EXPECT_TRUE(TouchesAnyArea(moved, areas, 1));
  }
  EXPECT_FALSE(TouchesAnyArea({0, 0, 10, 10}, areas, 0));
  EXPECT_FALSE(TouchesAnyArea({1280, 1000, 1300, 1010}, areas, 1));  // edges are exclusive
}

// (-32000, -32000)-(32000, 32000) covers the screen as stored, but the platform keeps a
// window no larger than its largest size, so it really opens off screen.
TEST(Placement, HugeWindowIsJudgedAtTheSizeItGets) {
  const Rect area = {0, 0, 1280, 1024};
  const Rect stored = {-32000, -32000, 32000, 32000};
  ASSERT_TRUE(TouchesAnyArea(stored, &area, 1));
  const Rect shown = LimitWindowSize(stored, 1292, 1036);
  EXPECT_EQ(shown, (Rect{-32000, -32000, -32000 + 1292, -32000 + 1036}));
  EXPECT_FALSE(TouchesAnyArea(shown, &area, 1));
  EXPECT_EQ(MoveOntoArea(shown, area), area);
  EXPECT_EQ(LimitWindowSize({1, 2, 3, 4}, 100, 100), (Rect{1, 2, 3, 4}));
  EXPECT_EQ(LimitWindowSize({INT_MIN, 0, INT_MAX, 10}, 100, 100), (Rect{INT_MIN, 0, INT_MIN + 100, 10}));
}

}  // namespace
}  // namespace orvel
