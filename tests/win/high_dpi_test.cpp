// The program at the screen resolution of the prefix it runs in. The suite runs in every
// prefix: in the tests' own (96 DPI) the sizes must be exactly the 96-DPI ones, and ctest runs
// it again in prefixes at 144 and 192 DPI (LogPixels), where they must scale within a pixel.
#include <windows.h>
#include <commctrl.h>

#include <cmath>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "grid/inspector_pane.h"
#include "grid/window_dpi.h"
#include "grid_fixture.h"

namespace orvel::test {

namespace {

int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

// A size of the 96-DPI program, as it must be at the prefix's resolution: exact at 96 DPI,
// else within a pixel of the size times the scale.
void ExpectScaled(const char* what, int at96, int actual) {
  const double expected = at96 * ScreenDpi() / 96.0;
  SCOPED_TRACE(what);
  if (ScreenDpi() == 96) {
    EXPECT_EQ(actual, at96);
  } else {
    EXPECT_LE(std::fabs(actual - expected), 1.0) << "expected about " << expected;
  }
}

using HighDpiApp = AppTest;
using HighDpiGrid = GridTest;

}  // namespace

// The program runs aware of the resolution: it sees the prefix's, not a stretched 96.
TEST_F(HighDpiApp, MetricsFollowTheScreenResolution) {
  Start();
  EXPECT_EQ(WindowDpi(TheApp().mainWindow), ScreenDpi());
  const GridState& s = Grid().state();
  EXPECT_EQ(Grid().grid.Dpi(), ScreenDpi());
  ExpectScaled("row height", 17, s.rowHeight);
  ExpectScaled("character width", 8, s.charWidth);
  EXPECT_EQ(s.addressWidth, 6 * s.charWidth + ScaleToDpi(8, ScreenDpi()));
  const LRESULT size = SendMessageA(TheApp().toolbar, TB_GETBUTTONSIZE, 0, 0);
  ExpectScaled("toolbar button width", 46, LOWORD(size));
  ExpectScaled("toolbar button height", 35, HIWORD(size));
  // The data inspector's width is stored as meant for 96 DPI and scaled for the frame.
  ExpectScaled("inspector width", kDefaultPaneWidth, InspectorPreferredWidth(Grid()));
  ASSERT_NE(Grid().inspector, nullptr);
  EXPECT_EQ(Grid().inspector->preferredWidth(), kDefaultPaneWidth);
  // The header is one row (and its line) high; the stored font stays as meant for 96 DPI.
  RECT header;
  GetWindowRect(Grid().header, &header);
  EXPECT_EQ(header.bottom - header.top, s.rowHeight + s.lineWidth);
  EXPECT_EQ(Grid().fontDescription.lfHeight, -13);
}

// Whatever the resolution, the stored font and image read the same: the image keeps the
// metrics of a 96-DPI window and the font its 96-DPI height.
TEST_F(HighDpiApp, StoredSettingsAreThoseOfNinetySixDpi) {
  Start();
  Close();
  LOGFONTA stored{};
  ASSERT_TRUE(GetPrivateProfileStructA("Grid", "Font", &stored, sizeof stored, "Orvel.ini"));
  EXPECT_EQ(stored.lfHeight, -13);
  GridImage image{};
  ASSERT_TRUE(GetPrivateProfileStructA("Grid", "Struct", image.data(), kGridImageSize,
                                       "Orvel.ini"));
  GridState read;
  DecodeGridImage(image, read);
  EXPECT_EQ(read.charWidth, 8);
  EXPECT_EQ(read.rowHeight, 17);
  EXPECT_EQ(read.addressWidth, 56);
  // Read back at this resolution, the font is made for it again.
  Start();
  EXPECT_EQ(Grid().fontDescription.lfHeight, -13);
  ExpectScaled("row height after a restart", 17, Grid().state().rowHeight);
}

// The window's place is stored in the pixels the platform gives, whatever the resolution: a
// stored place comes back as it was, and what is written is what GetWindowPlacement says.
TEST_F(HighDpiApp, WindowPlacementKeepsThePlatformsUnits) {
  WINDOWPLACEMENT stored{};
  stored.length = sizeof stored;
  stored.showCmd = SW_SHOWNORMAL;
  stored.rcNormalPosition = RECT{30, 20, 30 + 900, 20 + 640};
  ASSERT_TRUE(WritePrivateProfileStructA("Window", "Placement", &stored, sizeof stored,
                                         "Orvel.ini"));
  Start();
  WINDOWPLACEMENT now{};
  now.length = sizeof now;
  ASSERT_TRUE(GetWindowPlacement(TheApp().mainWindow, &now));
  EXPECT_EQ(now.rcNormalPosition.right - now.rcNormalPosition.left, 900);
  EXPECT_EQ(now.rcNormalPosition.bottom - now.rcNormalPosition.top, 640);
  Close();
  WINDOWPLACEMENT written{};
  ASSERT_TRUE(GetPrivateProfileStructA("Window", "Placement", &written, sizeof written,
                                       "Orvel.ini"));
  EXPECT_EQ(written.rcNormalPosition.left, now.rcNormalPosition.left);
  EXPECT_EQ(written.rcNormalPosition.right, now.rcNormalPosition.right);
  EXPECT_EQ(written.rcNormalPosition.bottom, now.rcNormalPosition.bottom);
}

// A large stored font stays the stored one at every resolution: where scaling would take it
// past the sizes the grid can lay out, it is made as large as they allow, and the grid starts.
TEST_F(HighDpiApp, LargeStoredFontIsKeptAndMadeWithinTheLimits) {
  LOGFONTA large = DefaultGridFont();
  large.lfHeight = -180;
  ASSERT_TRUE(WritePrivateProfileStructA("Grid", "Font", &large, sizeof large, "Orvel.ini"));
  ASSERT_NE(Start(), nullptr);
  ASSERT_NE(TheApp().grid(), nullptr);
  EXPECT_EQ(Grid().fontDescription.lfHeight, -180);
  EXPECT_NE(Grid().atlasDc, nullptr);
  EXPECT_LE(Grid().state().rowHeight, 256 + Grid().grid.Px(2));
  EXPECT_GT(Grid().state().rowHeight, 150);
  Close();
  LOGFONTA stored{};
  ASSERT_TRUE(GetPrivateProfileStructA("Grid", "Font", &stored, sizeof stored, "Orvel.ini"));
  EXPECT_EQ(stored.lfHeight, -180);
}

// A screen of another scale (WM_DPICHANGED): the window takes the suggested rectangle and
// everything is measured again; back at the first resolution every size is as it was.
TEST_F(HighDpiApp, DpiChangeRemeasuresAndTakesTheSuggestedRectangle) {
  Start();
  const int first = ScreenDpi();
  const int32_t rowHeight = Grid().state().rowHeight;
  const LRESULT buttons = SendMessageA(TheApp().toolbar, TB_GETBUTTONSIZE, 0, 0);
  const int other = first == 192 ? 96 : 192;
  RECT suggested{40, 30, 40 + 900, 30 + 700};
  SendMessageA(TheApp().mainWindow, kDpiChangedMessage, MAKEWPARAM(other, other),
               reinterpret_cast<LPARAM>(&suggested));
  RECT now;
  GetWindowRect(TheApp().mainWindow, &now);
  EXPECT_EQ(now.right - now.left, 900);
  EXPECT_EQ(now.bottom - now.top, 700);
  EXPECT_EQ(Grid().grid.Dpi(), other);
  EXPECT_LE(std::abs(Grid().state().rowHeight - rowHeight * other / first), 1);
  EXPECT_EQ(Grid().state().lineWidth, other / 96);
  const LRESULT scaled = SendMessageA(TheApp().toolbar, TB_GETBUTTONSIZE, 0, 0);
  // The buttons take the picture set and the label font of the new resolution.
  EXPECT_LE(std::abs(LOWORD(scaled) - LOWORD(buttons) * other / first), 2);
  EXPECT_LE(std::abs(HIWORD(scaled) - HIWORD(buttons) * other / first), 2);
  EXPECT_TRUE(ButtonPressed(IDM_HEX_MODE));  // the new toolbar shows the view state
  ASSERT_NE(Grid().inspector, nullptr);
  EXPECT_EQ(Grid().inspector->dpi(), other);
  // The tab strip takes the bars' new font (the old one is deleted).
  const HFONT barFont =
      TheApp().barFont ? TheApp().barFont : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(TheApp().tabs.strip, WM_GETFONT, 0, 0)), barFont);

  RECT back{0, 0, 800, 600};
  SendMessageA(TheApp().mainWindow, kDpiChangedMessage, MAKEWPARAM(first, first),
               reinterpret_cast<LPARAM>(&back));
  EXPECT_EQ(Grid().state().rowHeight, rowHeight);
  EXPECT_EQ(SendMessageA(TheApp().toolbar, TB_GETBUTTONSIZE, 0, 0), buttons);
}

// A click lands on the cell under the pointer, in either pane, and a drag selects from the
// pressed cell to the one under the pointer; the painted selection is where the cells are.
TEST_F(HighDpiGrid, ClicksAndDragsLandOnTheCellUnderThePointer) {
  const auto centre = [](const Rect& r) {
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  struct Case {
    int32_t cell;
    bool ascii;
  };
  for (const Case& c : {Case{0, false}, Case{17, false}, Case{15 + 16 * 5, false},
                        Case{3, true}, Case{16 * 7 + 9, true}}) {
    SCOPED_TRACE(c.cell);
    const Rect r = c.ascii ? grid().AsciiCellRect(c.cell) : grid().NumericCellRect(c.cell);
    const POINT p = centre(r);
    Click(p.x, p.y);
    EXPECT_EQ(s().caret, c.cell);
    EXPECT_EQ(s().caretInAscii != 0, c.ascii);
  }
  // Press on cell 18, drag to cell 16 * 4 + 5, release: that range is selected.
  const POINT from = centre(grid().NumericCellRect(18));
  const POINT to = centre(grid().NumericCellRect(16 * 4 + 5));
  Mouse(WM_LBUTTONDOWN, from.x, from.y, MK_LBUTTON);
  Mouse(WM_MOUSEMOVE, to.x, to.y, MK_LBUTTON);
  Mouse(WM_LBUTTONUP, to.x, to.y);
  EXPECT_EQ(s().selStart, 18);
  EXPECT_EQ(s().selEnd, 16 * 4 + 5);

  PaintedGrid painted(*g);
  const Rect inside = grid().NumericCellRect(16 * 2 + 3);
  const Rect outside = grid().NumericCellRect(16 * 6 + 3);
  const int lw = s().lineWidth;
  // Past the cell's line and the glyph's row: the corner of the cell shows its background.
  EXPECT_EQ(painted.At(inside.left + lw + 1, inside.bottom - lw - 1), s().backSelected);
  EXPECT_EQ(painted.At(outside.left + lw + 1, outside.bottom - lw - 1), s().backNormal);
  // The grid lines are lineWidth wide: the left edge of a cell is drawn, the pixel after not.
  EXPECT_NE(painted.At(outside.left + lw - 1, outside.top + s().rowHeight / 2), s().backNormal);
  EXPECT_EQ(painted.At(outside.left + lw, outside.bottom - lw - 1), s().backNormal);
}

namespace {

INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG;
}

std::string ClassOf(HWND w) {
  char name[64] = {};
  GetClassNameA(w, name, sizeof name);
  return name;
}

struct Control {
  HWND window;
  RECT rect;  // in the dialog's client coordinates
  std::string text;
  std::string cls;
  LONG style;
};

std::vector<Control> ControlsOf(HWND dialog) {
  std::vector<Control> controls;
  for (HWND w = GetWindow(dialog, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (!(GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE)) continue;
    Control c{w, {}, {}, ClassOf(w), static_cast<LONG>(GetWindowLongA(w, GWL_STYLE))};
    GetWindowRect(w, &c.rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&c.rect), 2);
    char text[256] = {};
    GetWindowTextA(w, text, sizeof text);
    c.text = text;
    controls.push_back(c);
  }
  return controls;
}

bool IsFrameOrGroup(const Control& c) {
  const LONG kind = c.style & 0x1F;
  if (c.cls == "Button") return (c.style & 0x0F) == BS_GROUPBOX;
  if (c.cls == "Static")
    return kind == SS_GRAYRECT || kind == SS_GRAYFRAME || kind == SS_BLACKRECT ||
           kind == SS_ICON || kind == SS_ETCHEDHORZ;
  return false;
}

// The text's size in the control's font: one line, or wrapped to width for a static.
SIZE TextSize(const Control& c, int wrapWidth) {
  HDC dc = GetDC(c.window);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(c.window, WM_GETFONT, 0, 0)));
  RECT r{0, 0, wrapWidth, 0};
  const UINT format = DT_CALCRECT | DT_NOPREFIX | (wrapWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE);
  DrawTextA(dc, c.text.c_str(), -1, &r, format);
  SelectObject(dc, old);
  ReleaseDC(c.window, dc);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

}  // namespace

// Every dialog, laid out from its template at the prefix's resolution: each control's text
// fits its rectangle, no two controls overlap (frames and group boxes aside) and all lie
// inside the dialog.
TEST(HighDpiDialogs, NoTextIsClippedAndNothingOverlaps) {
  const int checkSize = GetSystemMetrics(SM_CXMENUCHECK);
  for (int id : {IDD_ABOUT, IDD_SETTINGS, IDD_NEW_SIZE, IDD_FILL, IDD_FIND, IDD_REPLACE, IDD_GOTO,
                 IDD_CHECKSUMS}) {
    SCOPED_TRACE(id);
    HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), nullptr,
                                     PlainDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    RECT client;
    GetClientRect(dialog, &client);
    const std::vector<Control> controls = ControlsOf(dialog);
    for (const Control& c : controls) {
      SCOPED_TRACE(c.text);
      EXPECT_GE(c.rect.left, client.left);
      EXPECT_GE(c.rect.top, client.top);
      EXPECT_LE(c.rect.right, client.right);
      EXPECT_LE(c.rect.bottom, client.bottom);
      if (c.text.empty() || IsFrameOrGroup(c) || c.cls == "Edit") continue;
      const int width = c.rect.right - c.rect.left;
      const int height = c.rect.bottom - c.rect.top;
      const LONG kind = c.style & 0x0F;
      if (c.cls == "Static") {
        const SIZE text = TextSize(c, width);
        EXPECT_LE(text.cx, width);
        EXPECT_LE(text.cy, height);
      } else if (kind == BS_AUTORADIOBUTTON || kind == BS_RADIOBUTTON || kind == BS_AUTOCHECKBOX ||
                 kind == BS_CHECKBOX) {
        const SIZE text = TextSize(c, 0);
        EXPECT_LE(checkSize + text.cx + checkSize / 3, width);  // box, gap, label
        EXPECT_LE(text.cy, height);
      } else {
        const SIZE text = TextSize(c, 0);
        EXPECT_LE(text.cx + 4, width);  // the button's edges
        EXPECT_LE(text.cy + 4, height);
      }
    }
    for (size_t i = 0; i < controls.size(); ++i) {
      for (size_t j = i + 1; j < controls.size(); ++j) {
        if (IsFrameOrGroup(controls[i]) || IsFrameOrGroup(controls[j])) continue;
        RECT both;
        EXPECT_FALSE(IntersectRect(&both, &controls[i].rect, &controls[j].rect))
            << controls[i].text << " / " << controls[j].text;
      }
    }
    DestroyWindow(dialog);
  }
}

}  // namespace orvel::test
