// The Statistics dialog through its real controls: the text, the histogram's pixels, Copy,
// and a long range counted in steps.
#include <windows.h>

#include <string>
#include <vector>

#include "app_test_support.h"
#include "files_dialogs_support.h"
#include "resources/resource.h"

namespace orvel::test {

namespace {

// The tests read the dialog from inside its modal loop, because RunStatistics returns only once
// the dialog has closed. Each therefore builds a DialogDriver first, whose lambda stores what it
// sees in locals that are checked afterwards. Bars are found by having the dialog draw into a
// memory bitmap and searching a column for exactly this colour.
constexpr COLORREF kBar = RGB(0x33, 0x66, 0xAA);

// The histogram drawn by the dialog into a bitmap of the picture's size.
class DrawnHistogram {
 public:
  explicit DrawnHistogram(HWND dialog) {
    HWND picture = GetDlgItem(dialog, IDC_STAT_PICTURE);
    GetClientRect(picture, &rect_);
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    // A new memory DC holds a monochrome bitmap, so one made compatible with dc_ would lose the
    // colours that BarAt compares.
    bitmap_ = CreateCompatibleBitmap(screen, rect_.right, rect_.bottom);
    ReleaseDC(nullptr, screen);
    old_ = SelectObject(dc_, bitmap_);
    DRAWITEMSTRUCT item = {};
    item.CtlType = ODT_STATIC;
    item.CtlID = IDC_STAT_PICTURE;
    item.hwndItem = picture;
    item.hDC = dc_;
    item.rcItem = rect_;
    SendMessageA(dialog, WM_DRAWITEM, IDC_STAT_PICTURE, reinterpret_cast<LPARAM>(&item));
  }
  ~DrawnHistogram() {
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  // Whether the column of value v holds a bar pixel anywhere.
  bool BarAt(int v) const {
    // In a picture 260 pixels wide, 0x41 gives 2 + 256 * 65 / 256 + 1 = 68.
    const int x = 2 + (rect_.right - 4) * v / 256 + 1;
    for (int y = 0; y < rect_.bottom; ++y)
      if (GetPixel(dc_, x, y) == kBar) return true;
    return false;
  }

 private:
  RECT rect_{};
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

class StatisticsDialog : public SharedGridTest {
 protected:
  // dialogs is shared by the whole suite, so a lowered limit would carry over into the next test.
  void TearDown() override { dialogs.checksumsProgressLimit = int64_t{64} << 20; }
};

}  // namespace

TEST_F(StatisticsDialog, TextAndBarsOfTheWholeBuffer) {
  SetBuffer({0x00, 0x00, 0x00, 0x41});
  std::string text, range;
  bool bars[3] = {};
  DialogDriver driver("Statistics", [&](HWND d) {
    text = ItemText(d, IDC_STAT_TEXT);
    range = ItemText(d, IDC_STAT_RANGE);
    DrawnHistogram drawn(d);
    bars[0] = drawn.BarAt(0x00);
    bars[1] = drawn.BarAt(0x41);
    bars[2] = drawn.BarAt(0x80);
    Click(d, IDCANCEL);
  });
  EXPECT_EQ(dialogs.RunStatistics(g->window, *g), IDCANCEL);
  EXPECT_EQ(range, "Range 0-3, length 4 (0x4)");
  // Shares of 3/4 and 1/4 give 0.75 * 0.4150 + 0.25 * 2 = 0.8113.
  EXPECT_NE(text.find("Entropy: 0.8113 bits per byte"), std::string::npos) << text;
  EXPECT_NE(text.find("Most common:\r\n  00  3 (75.00 %)\r\n  41  1 (25.00 %)"), std::string::npos)
      << text;
  EXPECT_TRUE(bars[0]);
  EXPECT_TRUE(bars[1]);
  EXPECT_FALSE(bars[2]);
}

TEST_F(StatisticsDialog, ALongRangeIsCountedInStepsAndCopied) {
  SetBuffer(std::vector<uint8_t>(200000, 0x7F));
  dialogs.checksumsProgressLimit = 1000;
  std::string text, copied;
  bool progressShown = false;
  DialogDriver driver(
      "Statistics",
      [&](HWND d) {
        progressShown = IsWindowVisible(GetDlgItem(d, IDC_STAT_PROGRESS)) != 0;
        // This lambda holds up the dialog's own loop, so messages must be pumped here; the bound
        // turns a count that never ends into a failed check.
        for (int i = 0; i < 4000 && !IsWindowEnabled(GetDlgItem(d, IDC_STAT_COPY)); ++i) {
          PumpMessages();
          Sleep(2);
        }
        // ItemText returns at most 255 characters, hence the prefix comparison below.
        text = ItemText(d, IDC_STAT_TEXT);
        Click(d, IDC_STAT_COPY);
        copied = ReadClipboardText(d);
        Click(d, IDCANCEL);
      },
      DialogDriver::kWhenShown);
  dialogs.RunStatistics(g->window, *g);
  EXPECT_TRUE(progressShown);
  EXPECT_NE(text.find("Entropy: 0.0000 bits per byte"), std::string::npos) << text;
  EXPECT_EQ(copied.compare(0, text.size(), text), 0);  // the field shows the text's start
  EXPECT_NE(copied.find("\r\n  7F  200000 (100.00 %)\r\n  80  0 (0.00 %)\r\n"), std::string::npos);
}

}  // namespace orvel::test
