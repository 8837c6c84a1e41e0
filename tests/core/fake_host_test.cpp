// The fake host's scroll bar must clamp as the platform does, or core tests would pass
// against behaviour the real window never shows.
#include <gtest/gtest.h>

#include "core/fake_host.h"

namespace orvel::test {

TEST(FakeHost, ScrollBarClampsLikeThePlatform) {
  FakeHost h;
  h.SetScrollBar(0, 100, 19, 500);
  EXPECT_EQ(h.bar.nPage, 19);
  EXPECT_EQ(h.bar.nPos, 82);  // nMax - nPage + 1
  h.SetScrollBar(0, 0, 30, 5);  // page larger than the range is cut to the range
  EXPECT_EQ(h.bar.nPage, 1);
  EXPECT_EQ(h.bar.nPos, 0);
  h.SetScrollBar(0, 10, -1, 3);  // a negative page counts as huge
  EXPECT_EQ(h.bar.nPage, 11);
  EXPECT_EQ(h.bar.nPos, 0);
}

}  // namespace orvel::test
