// The Settings dialog, opened by the grid's command and driven through its real controls;
// the common font and colour choosers are replaced through their seams.
#include "dialogs/dialogs.h"
#include "files_dialogs_support.h"
#include "resources/resource.h"

namespace orvel::test {

namespace {

// What the replaced choosers do, and what they were given.
struct Choosers {
  static inline BOOL colourResult = FALSE;
  static inline COLORREF colour = 0;
  static inline CHOOSECOLORA lastColourRequest = {};
  static inline std::vector<COLORREF> customSeen;
  static inline BOOL fontResult = FALSE;
  static inline LONG fontHeight = 0;
  static inline CHOOSEFONTA lastFontRequest = {};
  static inline LOGFONTA fontGiven = {};  // the description the chooser opened on

  static BOOL WINAPI Colour(LPCHOOSECOLORA r) {
    lastColourRequest = *r;
    customSeen.assign(r->lpCustColors, r->lpCustColors + 16);
    r->lpCustColors[0] = 0x00123456;  // the user defines a custom colour
    if (colourResult) r->rgbResult = colour;
    return colourResult;
  }
  static BOOL WINAPI Font(LPCHOOSEFONTA r) {
    lastFontRequest = *r;
    fontGiven = r->lpLogFont ? *r->lpLogFont : LOGFONTA{};
    if (fontResult) r->lpLogFont->lfHeight = fontHeight;
    return fontResult;
  }
};

class SettingsDialog : public SharedGridTest {
 protected:
  void SetUp() override {
    SharedGridTest::SetUp();
    SetColorChooserForTesting(&Choosers::Colour);
    SetFontChooserForTesting(&Choosers::Font);
  }
  void TearDown() override {
    // Back to the defaults for the next test: colours, counts, font height, Hex mode.
    const GridState defaults;
    GridState& st = s();
    st.textNormal = defaults.textNormal;
    st.backNormal = defaults.backNormal;
    std::copy(defaults.columnsByMode, defaults.columnsByMode + kViewModeCount, st.columnsByMode);
    if (FontHeight() != -13) {
      Choosers::fontResult = TRUE;
      Choosers::fontHeight = -13;
      Run([](HWND d) {
        Click(d, IDC_NEW_FONT);
        Click(d, IDOK);
      });
    }
    SendMessageA(g->window, WM_COMMAND, IDM_HEX_MODE, 0);
    SetColorChooserForTesting(nullptr);
    SetFontChooserForTesting(nullptr);
  }
  // Opens the dialog with the grid's Settings command and runs act in it.
  void Run(std::function<void(HWND)> act, DialogDriver::When when = DialogDriver::kBeforeShown) {
    DialogDriver driver("Dialog", std::move(act), when);
    SendMessageA(g->window, WM_COMMAND, IDM_SETTINGS, 0);
    EXPECT_TRUE(driver.acted());
  }
  LONG FontHeight() {
    LOGFONTA lf = {};
    GetObjectA(g->font, sizeof lf, &lf);
    return lf.lfHeight;
  }
  // Paints the grid window now and reads one pixel of it.
  COLORREF GridPixel(POINT p) {
    InvalidateRect(g->window, nullptr, FALSE);
    UpdateWindow(g->window);
    HDC dc = GetDC(g->window);
    const COLORREF c = GetPixel(dc, p.x, p.y);
    ReleaseDC(g->window, dc);
    return c;
  }
  MessageRecorder messages;
};

}  // namespace

TEST_F(SettingsDialog, ShowsTheFontAndTheCounts) {
  Run([](HWND d) {
    EXPECT_EQ(ItemText(d, IDC_FONT_TEXT), "Font - Courier New\rSize - -13");
    EXPECT_EQ(ItemText(d, IDC_HEX_COLUMNS), "16");
    EXPECT_EQ(ItemText(d, IDC_DEC_COLUMNS), "16");
    EXPECT_EQ(ItemText(d, IDC_BIN_COLUMNS), "8");
    Click(d, IDCANCEL);
  });
}

// A chosen colour shows in its sample at once and is in the grid's record; the grid keeps
// painting from its old atlas after Cancel until the next view-mode change.
TEST_F(SettingsDialog, ColourShowsInTheSampleAtOnce) {
  const COLORREF red = RGB(255, 0, 0);
  // A background pixel of cell 1 (cell 0 holds the caret's selection).
  const Rect cell = g->grid.NumericCellRect(1);
  POINT back = {-1, -1};
  for (int y = cell.top + 1; y < cell.bottom - 1 && back.x < 0; ++y)
    for (int x = cell.left + 1; x < cell.right - 1 && back.x < 0; ++x)
      if (GridPixel({x, y}) == s().backNormal) back = {x, y};
  ASSERT_GE(back.x, 0);

  Choosers::colourResult = TRUE;
  Choosers::colour = red;
  Run(
      [&](HWND d) {
        HWND sample = GetDlgItem(d, IDC_SAMPLE_NORMAL);
        UpdateWindow(sample);
        Click(d, IDC_BACK_NORMAL);
        EXPECT_EQ(s().backNormal, red);
        EXPECT_EQ(Choosers::lastColourRequest.rgbResult, RGB(255, 255, 255));  // starts on it
        EXPECT_EQ(Choosers::lastColourRequest.lStructSize, sizeof(CHOOSECOLORA));
        EXPECT_EQ(Choosers::lastColourRequest.hwndOwner, d);
        EXPECT_EQ(Choosers::lastColourRequest.Flags, DWORD(CC_RGBINIT | CC_FULLOPEN));
        EXPECT_TRUE(GetUpdateRect(sample, nullptr, FALSE));  // invalidated at once
        UpdateWindow(sample);
        HDC dc = GetDC(sample);
        EXPECT_EQ(GetPixel(dc, 3, 3), red);
        ReleaseDC(sample, dc);
        Click(d, IDCANCEL);
      },
      DialogDriver::kWhenShown);
  EXPECT_EQ(s().backNormal, red);
  EXPECT_EQ(GridPixel(back), RGB(255, 255, 255));
  SendMessageA(g->window, WM_COMMAND, IDM_HEX_MODE, 0);
  EXPECT_EQ(GridPixel(back), red);
}

TEST_F(SettingsDialog, CustomColoursLastForTheRun) {
  Choosers::colourResult = FALSE;  // cancelled: the colour stays
  Run([](HWND d) {
    Click(d, IDC_TEXT_NORMAL);
    Click(d, IDCANCEL);
  });
  EXPECT_EQ(s().textNormal, GridState{}.textNormal);
  Run([](HWND d) {
    Click(d, IDC_ASCII_BACK_SELECTED);
    Click(d, IDCANCEL);
  });
  ASSERT_EQ(Choosers::customSeen.size(), 16u);
  EXPECT_EQ(Choosers::customSeen[0], 0x00123456u);
}

TEST_F(SettingsDialog, BinCountFourGivesRowsOfFour) {
  SendMessageA(g->window, WM_COMMAND, IDM_BIN_MODE, 0);
  Run([](HWND d) {
    SetDlgItemTextA(d, IDC_BIN_COLUMNS, "4");
    Click(d, IDOK);
  });
  EXPECT_EQ(s().columnsByMode[kBin], 4);
  EXPECT_EQ(s().columns, 4);
  EXPECT_EQ(g->grid.CellToColumnRow(4).row, 1);
}

TEST_F(SettingsDialog, RefusesCountsThatBreakTheRow) {
  // With the default font (8 pixels a character) a Bin row of 408 cells ends at x 32701;
  // one more would pass the 32767 that a mouse message can carry.
  ASSERT_EQ(s().charWidth, 8);
  struct Case {
    int edit;
    const char* text;
  };
  const Case refused[] = {{IDC_HEX_COLUMNS, "0"}, {IDC_DEC_COLUMNS, ""}, {IDC_BIN_COLUMNS, "409"},
                          {IDC_HEX_COLUMNS, "5000"}, {IDC_DEC_COLUMNS, "4294967296"}};
  const HFONT font = g->font;
  for (const Case& c : refused) {
    SCOPED_TRACE(c.text);
    shownMessages().clear();
    Run([&](HWND d) {
      SetDlgItemTextA(d, c.edit, c.text);
      Click(d, IDOK);
      EXPECT_TRUE(StillOpen(d));
      EXPECT_EQ(GetFocus(), GetDlgItem(d, c.edit));
      Click(d, IDCANCEL);
    });
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].caption, "Error");
    EXPECT_EQ(g->font, font);
    EXPECT_EQ(s().columnsByMode[kHex], 16);
    EXPECT_EQ(s().columnsByMode[kDec], 16);
    EXPECT_EQ(s().columnsByMode[kBin], 8);
  }
  Run([](HWND d) {
    SetDlgItemTextA(d, IDC_BIN_COLUMNS, "408");
    Click(d, IDOK);
    EXPECT_FALSE(StillOpen(d));
  });
  EXPECT_EQ(s().columnsByMode[kBin], 408);
}

TEST_F(SettingsDialog, NewFontAppliesWithOk) {
  Choosers::fontResult = FALSE;  // chooser cancelled: the description stays
  Run([](HWND d) {
    Click(d, IDC_NEW_FONT);
    EXPECT_EQ(ItemText(d, IDC_FONT_TEXT), "Font - Courier New\rSize - -13");
    Click(d, IDCANCEL);
  });
  const CHOOSEFONTA& r = Choosers::lastFontRequest;
  EXPECT_EQ(r.lStructSize, sizeof(CHOOSEFONTA));
  EXPECT_EQ(r.hwndOwner, nullptr);  // the font chooser has no owner
  // The chooser edits the dialog's copy of the grid font's description.
  EXPECT_NE(r.lpLogFont, nullptr);
  EXPECT_STREQ(Choosers::fontGiven.lfFaceName, "Courier New");
  EXPECT_EQ(Choosers::fontGiven.lfHeight, -13);
  EXPECT_EQ(r.Flags, DWORD(CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_FIXEDPITCHONLY));
  EXPECT_EQ(r.nFontType, SCREEN_FONTTYPE);
  Choosers::fontResult = TRUE;
  Choosers::fontHeight = -20;
  Run([&](HWND d) {
    Click(d, IDC_NEW_FONT);
    EXPECT_EQ(ItemText(d, IDC_FONT_TEXT), "Font - Courier New\rSize - -20");
    EXPECT_NE(SendDlgItemMessageA(d, IDC_SAMPLE_NORMAL, WM_GETFONT, 0, 0),
              reinterpret_cast<LRESULT>(g->font));
    EXPECT_EQ(FontHeight(), -13);  // nothing applied before OK
    Click(d, IDOK);
  });
  EXPECT_EQ(FontHeight(), -20);
  EXPECT_GT(s().rowHeight, 17);
}

}  // namespace orvel::test
