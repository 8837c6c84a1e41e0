// The overview strip in a real grid frame: its place beside the scroll bar, its colours for a
// document of zeros and then of random bytes as its timer fills it, the outline of the rows in
// view, and a click that scrolls the grid.
#include <windows.h>

#include <random>
#include <vector>

#include "files_dialogs_support.h"
#include "grid/overview_strip.h"

namespace orvel::test {
namespace {

// The strip's picture drawn into a bitmap of its size.
class DrawnStrip {
 public:
  explicit DrawnStrip(OverviewStrip& strip) {
    GetClientRect(strip.window(), &rect_);
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    bitmap_ = CreateCompatibleBitmap(screen, rect_.right, rect_.bottom);
    ReleaseDC(nullptr, screen);
    old_ = SelectObject(dc_, bitmap_);
    strip.Draw(dc_);
  }
  ~DrawnStrip() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  int height() const { return rect_.bottom; }
  // The rows whose middle pixel has colour c.
  int RowsOf(COLORREF c) const {
    int n = 0;
    for (int y = 0; y < rect_.bottom; ++y) n += GetPixel(dc_, rect_.right / 2, y) == c;
    return n;
  }
  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }

 private:
  RECT rect_{};
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

class OverviewStripTest : public SharedGridTest {
 protected:
  void SetUp() override {
    SharedGridTest::SetUp();
    ShowOverview(*g, true);
    ASSERT_TRUE(IsOverviewShown(*g));
  }
  void TearDown() override {
    ShowOverview(*g, false);
    SharedGridTest::TearDown();
  }
  // Takes bytes as a load does, then lets the strip's timer run until every block is in.
  void LoadAndFill(const std::vector<uint8_t>& bytes) {
    SetBuffer(bytes);
    g->grid.ResetAfterLoad();
    Fill();
  }
  void Fill() {
    const DWORD start = GetTickCount();
    while (!g->overview->overview().Done() && GetTickCount() - start < 10000) {
      PumpMessages();
      Sleep(5);
    }
    ASSERT_TRUE(g->overview->overview().Done());
  }
};

TEST_F(OverviewStripTest, StandsBetweenTheScrollBarAndTheFrameEdge) {
  RECT grid, strip, frameRect;
  GetWindowRect(g->window, &grid);
  GetWindowRect(g->overview->window(), &strip);
  GetWindowRect(frame, &frameRect);
  EXPECT_EQ(strip.left, grid.right);
  EXPECT_EQ(strip.right - strip.left, kOverviewWidth);
  EXPECT_EQ(strip.top, grid.top);
  ShowOverview(*g, false);
  GetWindowRect(g->window, &grid);
  EXPECT_EQ(grid.right, strip.right);  // the grid takes the strip's width back
  ShowOverview(*g, true);
}

TEST_F(OverviewStripTest, ZerosAreBlackThenRandomBytesRed) {
  const int kBytes = 1 << 20;
  LoadAndFill(std::vector<uint8_t>(kBytes, 0x00));
  {
    const DrawnStrip zeros(*g->overview);
    ASSERT_GT(zeros.height(), 100);
    // Every row black but the outline's two edges of the rows in view.
    EXPECT_GE(zeros.RowsOf(RGB(0, 0, 0)), zeros.height() - 2);
    EXPECT_EQ(zeros.At(0, 0), kOverviewOutline);  // the view is at the top
  }
  std::mt19937 rng(5);
  std::vector<uint8_t> random(kBytes);
  for (auto& b : random) b = uint8_t(rng());
  LoadAndFill(random);
  const DrawnStrip noise(*g->overview);
  EXPECT_EQ(noise.RowsOf(RGB(0, 0, 0)), 0);
  EXPECT_GE(noise.RowsOf(RGB(220, 30, 30)), noise.height() - 2);
}

TEST_F(OverviewStripTest, EditRecolorsItsBlockAndClickScrollsThere) {
  const int kBytes = 1 << 20;
  LoadAndFill(std::vector<uint8_t>(kBytes, 0x00));
  const int height = DrawnStrip(*g->overview).height();
  // 0xFF over the last quarter: those rows turn white, the others stay black.
  g->grid.SelectRange(kBytes / 4 * 3, kBytes - 1);
  g->grid.ApplyToSelection(0xFF, kFill);
  EXPECT_LE(g->overview->overview().PendingCount(), size_t(height) / 4 + 2);
  EXPECT_GT(g->overview->overview().PendingCount(), 0u);
  Fill();
  const DrawnStrip edited(*g->overview);
  EXPECT_NEAR(edited.RowsOf(RGB(255, 255, 255)), height / 4, 2);
  EXPECT_NEAR(edited.RowsOf(RGB(0, 0, 0)), height * 3 / 4, 3);

  // A click brings its row to the middle of the view: at the bottom, the end; a drag back to
  // the top the start.
  const HWND strip = g->overview->window();
  const double rowsPerPixel = double(kBytes) / s().columns / height;
  SendMessageA(strip, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, height - 1));
  EXPECT_NEAR(double(s().firstRow), double(g->grid.MaxFirstRow()),
              rowsPerPixel + g->grid.PageRows() / 2 + 1);
  SendMessageA(strip, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, height / 2));
  EXPECT_NEAR(double(s().firstRow), double(kBytes / 2 / s().columns - g->grid.PageRows() / 2),
              rowsPerPixel + 1);
  SendMessageA(strip, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 0));
  SendMessageA(strip, WM_LBUTTONUP, 0, MAKELPARAM(5, 0));
  EXPECT_EQ(s().firstRow, 0);
  // Moves without the button do not scroll.
  SendMessageA(strip, WM_MOUSEMOVE, 0, MAKELPARAM(5, height - 1));
  EXPECT_EQ(s().firstRow, 0);
}

}  // namespace
}  // namespace orvel::test
