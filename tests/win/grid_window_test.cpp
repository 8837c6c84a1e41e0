// The grid's windows and record on the real platform: creation defaults, layout, the stored
// settings across a restart, broken stored values, the glyph atlas and the context menu.
#include <cstring>

#include "core/editor/grid_image.h"
#include "dialogs/dialogs.h"
#include "files_dialogs_support.h"
#include "grid_fixture.h"

namespace orvel::test {

namespace {

std::string StoredValue(const char* key) {
  char text[2048] = {};
  GetPrivateProfileStringA("Grid", key, "", text, sizeof text, "Orvel.ini");
  return text;
}

void StoreImage(const GridImage& image) {
  WritePrivateProfileStructA("Grid", "Struct", const_cast<uint8_t*>(image.data()),
                             kGridImageSize, "Orvel.ini");
}

void StoreFont(LOGFONTA lf) { WritePrivateProfileStructA("Grid", "Font", &lf, sizeof lf, "Orvel.ini"); }

LOGFONTA LiveFont(GridWindow& g) {
  LOGFONTA lf{};
  GetObjectA(g.font, sizeof lf, &lf);
  return lf;
}

void PutInt(GridImage& image, size_t offset, int32_t v) { std::memcpy(&image[offset], &v, 4); }

RECT ChildRect(HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace

using GridWindowTest = GridTest;

TEST_F(GridWindowTest, FirstRunGivesTheDefaults) {
  EXPECT_EQ(s().viewMode, kHex);
  EXPECT_EQ(s().columns, 16);
  EXPECT_EQ(s().columnsByMode[kBin], 8);
  EXPECT_EQ(s().textNormal, 0x000000u);
  EXPECT_EQ(s().backNormal, 0xFFFFFFu);
  EXPECT_EQ(s().backSelected, 0x800000u);
  EXPECT_STREQ(s().fileName, "");
  ASSERT_EQ(g->grid.Length(), 32768);
  for (int32_t i = 0; i < g->grid.Length(); ++i) ASSERT_EQ(g->grid.bytes().ByteAt(i), 0xFF) << i;
  const LOGFONTA lf = LiveFont(*g);
  EXPECT_STREQ(lf.lfFaceName, "Courier New");
  EXPECT_EQ(lf.lfHeight, -13);
  EXPECT_EQ(s().charWidth, 8);
  EXPECT_EQ(s().rowHeight, 17);

  // Layout: the header is rowHeight + 1 high, the grid window starts right below it and
  // reaches one pixel below the frame's client area.
  RECT client;
  GetClientRect(frame, &client);
  const RECT header = ChildRect(g->header);
  const RECT cells = ChildRect(window());
  EXPECT_EQ(header.bottom - header.top, 18);
  EXPECT_EQ(cells.top, 18);
  EXPECT_EQ(cells.bottom, client.bottom + 1);
  EXPECT_EQ(cells.right, client.right);

  // 2048 rows; the scroll bar's page is one less than the whole rows in view.
  const SCROLLINFO si = ScrollBar();
  EXPECT_EQ(si.nMax, 2046);
  RECT gridClient;
  GetClientRect(window(), &gridClient);
  EXPECT_EQ(int(si.nPage), gridClient.bottom / 17 - 1);
  EXPECT_EQ(si.nPos, 0);
}

TEST_F(GridWindowTest, SettingsSurviveARestartButResetFieldsDoNot) {
  Command(IDM_BIN_MODE);
  s().asciiView = 1;
  s().backSelected = 0x00112233;
  Key(VK_RIGHT);
  Key(VK_RIGHT);
  Char('0');  // starts a typed edit: digitIndex 1, editPending, modified
  ASSERT_EQ(s().caret, 2);
  ASSERT_EQ(s().editPending, 1);
  DestroyGrid();

  EXPECT_EQ(StoredValue("Struct").size(), 1194u);
  EXPECT_EQ(StoredValue("Font").size(), 122u);

  CreateGrid();
  EXPECT_EQ(s().viewMode, kBin);
  EXPECT_EQ(s().columns, 8);
  EXPECT_EQ(s().asciiView, 1);
  EXPECT_EQ(s().backSelected, 0x00112233u);
  EXPECT_EQ(s().modified, 0);  // the edits were in the old buffer: a fresh one has none
  EXPECT_EQ(s().caret, 0);
  EXPECT_EQ(s().prevCaret, 0);
  EXPECT_EQ(s().digitIndex, 0);
  EXPECT_EQ(s().editPending, 0);
  EXPECT_EQ(g->grid.Length(), 32768);
  EXPECT_EQ(g->grid.bytes().ByteAt(2), 0xFF);  // the buffer is never stored
  EXPECT_STREQ(LiveFont(*g).lfFaceName, "Courier New");
}

TEST_F(GridWindowTest, BrokenStoredImageGivesDefaultsOrRepairs) {
  GridState reference;
  reference.asciiView = 1;
  const GridImage good = EncodeGridImage(reference, 0);

  // A wrong checksum: the whole value is refused.
  DestroyGrid();
  StoreImage(good);
  std::string text = StoredValue("Struct");
  text.back() = text.back() == '0' ? '1' : '0';
  WritePrivateProfileStringA("Grid", "Struct", text.c_str(), "Orvel.ini");
  CreateGrid();
  EXPECT_EQ(s().asciiView, 0);

  // A value of the wrong length is refused too.
  DestroyGrid();
  WritePrivateProfileStringA("Grid", "Struct", "00112233", "Orvel.ini");
  CreateGrid();
  EXPECT_EQ(s().columns, 16);

  // Junk in the setting fields of a valid value: repaired, the sound fields kept.
  DestroyGrid();
  GridImage junk = good;
  junk[292] = 9;                    // viewMode
  PutInt(junk, 100, 0);             // columns
  PutInt(junk, 104 + 2 * 4, -5);    // columnsByMode[Bin]
  PutInt(junk, 40, 0);              // digitsPerCell[Hex]
  std::memset(&junk[332], 'x', 260);  // fileName without its NUL
  StoreImage(junk);
  CreateGrid();
  EXPECT_EQ(s().viewMode, kHex);
  EXPECT_EQ(s().columns, 16);
  EXPECT_EQ(s().columnsByMode[kBin], 8);
  EXPECT_EQ(s().digitsPerCell[kHex], 2);
  EXPECT_STREQ(s().fileName, "");
  EXPECT_EQ(s().asciiView, 1);

  // A stored Char mode starts in Char mode.
  DestroyGrid();
  GridImage charMode = good;
  charMode[292] = kChar;
  StoreImage(charMode);
  CreateGrid();
  EXPECT_EQ(s().viewMode, kChar);
}

TEST_F(GridWindowTest, StoredFontIsUsedUnlessItCannotBeMade) {
  struct Case {
    LONG height;
    LONG expectedHeight;  // of the live font after creation
  };
  for (const Case c : {Case{-20, -20}, Case{-100000, -13}, Case{100000, -13}}) {
    DestroyGrid();
    LOGFONTA lf = DefaultGridFont();
    lf.lfHeight = c.height;
    StoreFont(lf);
    CreateGrid();
    EXPECT_EQ(LiveFont(*g).lfHeight, c.expectedHeight) << c.height;
    EXPECT_STREQ(LiveFont(*g).lfFaceName, "Courier New");
    // The atlas follows the metrics of the font in use.
    BITMAP bm{};
    GetObjectA(g->atlasBitmap, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 283 * s().charWidth + 4) << c.height;
    EXPECT_EQ(bm.bmHeight, 8 * s().rowHeight + 5) << c.height;
  }
}

TEST_F(GridWindowTest, AtlasLayoutAndColours) {
  ASSERT_EQ(s().charWidth, 8);
  ASSERT_EQ(s().rowHeight, 17);
  BITMAP bm{};
  ASSERT_TRUE(GetObjectA(g->atlasBitmap, sizeof bm, &bm));
  EXPECT_EQ(bm.bmWidth, 2268);
  EXPECT_EQ(bm.bmHeight, 141);
  HDC atlas = g->atlasDc;
  const int glyph0 = 27 * 8 + 3;

  // Each strip starts with the grey outline of the Hex template, filled with the strip's
  // template colour; glyph backgrounds of 'A' and of byte 127 (not printable) by strip. The
  // difference strips follow at 87 and 104, then the strip of bytes that cannot be read.
  struct Strip {
    int top;
    COLORREF fill, glyphA, glyphDel;
  };
  for (const Strip st : {Strip{19, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
                         Strip{36, 0x800000, 0x800000, 0x800000},
                         Strip{53, 0xC8FFFF, 0xC8FFFF, 0xFFFFFF},
                         Strip{70, 0xE40000, 0xE40000, 0x800000},
                         Strip{121, 0xBFBFBF, 0xBFBFBF, 0xBFBFBF}}) {  // unreadable bytes
    EXPECT_EQ(GetPixel(atlas, 0, st.top), 0xC8C8C8u) << st.top;
    EXPECT_EQ(GetPixel(atlas, 24, st.top + 5), 0xC8C8C8u) << st.top;  // right edge of Hex
    EXPECT_EQ(GetPixel(atlas, 1, st.top + 1), st.fill) << st.top;
    EXPECT_EQ(GetPixel(atlas, 9 * 8, st.top), 0xC8C8C8u) << st.top;   // Dec template
    EXPECT_EQ(GetPixel(atlas, 18 * 8, st.top), 0xC8C8C8u) << st.top;  // Bin template
    EXPECT_EQ(GetPixel(atlas, 739 + 1, st.top), st.glyphA) << st.top;
    EXPECT_EQ(GetPixel(atlas, glyph0 + 127 * 8 + 1, st.top), st.glyphDel) << st.top;
  }

  // The glyph of 'A' starts at x 739: the same pixels as 'A' drawn alone in the grid font.
  ASSERT_EQ(glyph0 + 'A' * 8, 739);
  HDC ref = CreateCompatibleDC(atlas);
  HBITMAP refBitmap = CreateCompatibleBitmap(atlas, 8, 17);
  HGDIOBJ oldBitmap = SelectObject(ref, refBitmap);
  HGDIOBJ oldFont = SelectObject(ref, g->font);
  PatBlt(ref, 0, 0, 8, 17, WHITENESS);
  SetBkMode(ref, TRANSPARENT);
  TextOutA(ref, 0, 1, "A", 1);
  int differing = 0, inked = 0;
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 8; ++x) {
      const COLORREF expected = GetPixel(ref, x, y);
      differing += GetPixel(atlas, 739 + x, 19 + y) != expected;
      inked += expected != 0xFFFFFF;
    }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(inked, 10);
  SelectObject(ref, oldFont);
  SelectObject(ref, oldBitmap);
  DeleteObject(refBitmap);
  DeleteDC(ref);

  // The bookmark marker spans x 112 to 167 of the address band.
  EXPECT_EQ(GetPixel(atlas, 111, 5) == 0x0000FF, false);
  EXPECT_EQ(GetPixel(atlas, 112, 5), 0x0000FFu);
  EXPECT_EQ(GetPixel(atlas, 167, 16), 0x0000FFu);
  EXPECT_EQ(GetPixel(atlas, 168, 5), 0xFFFFFFu);
}

TEST_F(GridWindowTest, ViewModeCommandsRebuildTheAtlasAndKeepTheCaretInStep) {
  Key(VK_RIGHT);
  Command(IDM_DEC_MODE);
  EXPECT_EQ(s().viewMode, kDec);
  EXPECT_EQ(s().columns, 16);
  Command(IDM_BIN_MODE);
  EXPECT_EQ(s().columns, 8);
  POINT caret;
  GetCaretPos(&caret);
  EXPECT_EQ(caret.x, 56 + 72 + 4);  // cell 1 of Bin, first digit
  EXPECT_EQ(caret.y, 1);
  Command(IDM_SET_BUF);  // does nothing
  EXPECT_EQ(s().columns, 8);
}

TEST_F(GridWindowTest, ContextMenuEnabling) {
  HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_CONTEXT_MENU));
  ASSERT_NE(menu, nullptr);
  HMENU popup = GetSubMenu(menu, 0);
  auto grayed = [&](UINT id) {
    SendMessageA(window(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
    return (GetMenuState(popup, id, MF_BYCOMMAND) & MF_GRAYED) != 0;
  };
  OpenClipboard(window());
  EmptyClipboard();
  CloseClipboard();
  // Nothing to paste, no bookmark.
  for (UINT id : {IDM_PASTE, IDM_NEXT_BOOKMARK, IDM_PRIOR_BOOKMARK, IDM_CLEAR_ROW_BOOKMARKS,
                  IDM_CLEAR_ALL_BOOKMARKS})
    EXPECT_TRUE(grayed(id)) << id;
  EXPECT_FALSE(grayed(IDM_TOGGLE_BOOKMARK));
  EXPECT_FALSE(grayed(IDM_SELECT_ALL));

  // A bookmark at 0x30 with the caret on 0x10 in row 1.
  grid().ToggleBookmark(0x30);
  grid().GoToCell(0x10);
  EXPECT_FALSE(grayed(IDM_NEXT_BOOKMARK));
  EXPECT_TRUE(grayed(IDM_PRIOR_BOOKMARK));
  EXPECT_TRUE(grayed(IDM_CLEAR_ROW_BOOKMARKS));
  EXPECT_FALSE(grayed(IDM_CLEAR_ALL_BOOKMARKS));
  grid().GoToCell(0x3F);
  EXPECT_TRUE(grayed(IDM_NEXT_BOOKMARK));
  EXPECT_FALSE(grayed(IDM_PRIOR_BOOKMARK));
  EXPECT_FALSE(grayed(IDM_CLEAR_ROW_BOOKMARKS));

  // Text on the clipboard enables Paste.
  OpenClipboard(window());
  EmptyClipboard();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 3);
  std::memcpy(GlobalLock(h), "AB", 3);
  GlobalUnlock(h);
  SetClipboardData(CF_TEXT, h);
  CloseClipboard();
  EXPECT_FALSE(grayed(IDM_PASTE));
  DestroyMenu(menu);
}

// The real context menu: menu 132 pops up on WM_CONTEXTMENU (from the keyboard: -1, -1),
// with its items enabled by the grid's state when it opens.
TEST_F(GridWindowTest, ContextMenuPopsUpWithItsEnabling) {
  static UINT states[2];
  static bool seen;
  seen = false;
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
    HWND popup = FindWindowA("#32768", nullptr);
    if (!popup || seen) return;
    HMENU menu = reinterpret_cast<HMENU>(SendMessageA(popup, MN_GETHMENU, 0, 0));
    states[0] = GetMenuState(menu, IDM_CLEAR_ALL_BOOKMARKS, MF_BYCOMMAND);
    states[1] = GetMenuState(menu, IDM_SELECT_ALL, MF_BYCOMMAND);
    seen = true;
    EndMenu();
  });
  SendMessageA(window(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window()), -1);
  KillTimer(nullptr, timer);
  ASSERT_TRUE(seen);
  EXPECT_TRUE(states[0] & MF_GRAYED);
  EXPECT_FALSE(states[1] & MF_GRAYED);
}

TEST_F(GridWindowTest, CtrlAThroughTheAcceleratorsSelectsAll) {
  HACCEL accelerators =
      LoadAcceleratorsA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_ACCELERATORS));
  ASSERT_NE(accelerators, nullptr);
  Key(VK_RIGHT);
  SetModifiers(false, true);
  MSG msg{window(), WM_KEYDOWN, 'A', 0, 0, {}};
  EXPECT_TRUE(TranslateAcceleratorA(window(), accelerators, &msg));
  SetModifiers(false, false);
  EXPECT_EQ(s().caret, 0);
  EXPECT_EQ(s().selStart, 0);
  EXPECT_EQ(s().selEnd, 32767);
  // The status text follows Select all.
  EXPECT_EQ(StatusText(), "Cell adress:      0 sel: 0-7FFF");
}

// The Settings dialog returning OK with a larger font: the atlas, the header and the grid
// window follow the new row height. Cancel changes nothing.
TEST_F(GridWindowTest, SettingsDialogOkRelaysTheGridOut) {
  SetFontChooserForTesting([](LPCHOOSEFONTA request) -> BOOL {
    request->lpLogFont->lfHeight = -20;
    return TRUE;
  });
  for (const int button : {IDCANCEL, IDOK}) {
    DialogDriver driver("Dialog", [button](HWND dialog) {
      SendMessageA(GetDlgItem(dialog, IDC_NEW_FONT), BM_CLICK, 0, 0);
      SendMessageA(GetDlgItem(dialog, button), BM_CLICK, 0, 0);
    });
    Command(IDM_SETTINGS);
    EXPECT_TRUE(driver.acted());
    const int32_t rh = s().rowHeight;
    EXPECT_EQ(rh > 17, button == IDOK);
    EXPECT_EQ(ChildRect(g->header).bottom, rh + 1);
    EXPECT_EQ(ChildRect(window()).top, rh + 1);
    BITMAP bm{};
    GetObjectA(g->atlasBitmap, sizeof bm, &bm);
    EXPECT_EQ(bm.bmHeight, 8 * rh + 5);
    if (button == IDOK) {
      EXPECT_EQ(GetFocus(), window());
    }
  }
  SetFontChooserForTesting(nullptr);
}

// No memory for the buffer, or no bitmap for the glyph atlas: the grid says why, the grid
// window and with it the frame are not created, nothing is left behind, nothing is written to
// the settings file, and the window that was to hold the grid is not touched.
TEST_F(GridWindowTest, CreationFailuresAreReportedAndLeaveNothing) {
  struct Case {
    const char* name;
    void (*fail)(bool on);
    const char* message;
  };
  const Case cases[] = {
      {"buffer",
       [](bool on) {
         const GridBufferAllocator none = [](size_t) -> uint8_t* { return nullptr; };
         SetGridBufferAllocatorForTesting(on ? none : nullptr);
       },
       "Not enough memory to create the grid."},
      {"atlas",
       [](bool on) {
         const AtlasBitmapMaker none = [](HDC, int, int) -> HBITMAP { return nullptr; };
         SetAtlasBitmapMakerForTesting(on ? none : nullptr);
       },
       "Can not create bitmap\rNo enough memory"},
  };
  MessageRecorder messages;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DestroyGrid();
    DeleteSettingsFile();
    shownMessages().clear();
    c.fail(true);
    HWND failed = CreateGridFrame(GetModuleHandleA(nullptr), parent, 0, 0, 300, 200);
    c.fail(false);
    PumpMessages();
    EXPECT_EQ(failed, nullptr);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, c.message);
    EXPECT_EQ(messages.shown()[0].caption, "Error");
    EXPECT_EQ(FindWindowExA(parent, nullptr, kGridFrameClass, nullptr), nullptr);
    EXPECT_EQ(GetFileAttributesA(SettingsFilePath().c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(IsIconic(parent));
    CreateGrid();  // and the next grid is sound
    EXPECT_EQ(g->grid.Length(), 32768);
    EXPECT_NE(g->atlasDc, nullptr);
  }
}

// A later rebuild (a view-mode change) without a bitmap: reported, the grid paints blank and
// keeps working, nothing is minimised, and the next rebuild brings the atlas back.
TEST_F(GridWindowTest, AtlasRebuildFailureIsReportedNotHidden) {
  MessageRecorder messages;
  SetAtlasBitmapMakerForTesting([](HDC, int, int) -> HBITMAP { return nullptr; });
  Command(IDM_DEC_MODE);
  SetAtlasBitmapMakerForTesting(nullptr);
  ASSERT_EQ(messages.shown().size(), 1u);
  EXPECT_EQ(messages.shown()[0].text, "Can not create bitmap\rNo enough memory");
  EXPECT_EQ(g->atlasDc, nullptr);
  EXPECT_FALSE(IsIconic(parent));
  {
    PaintedGrid painted(*g);
    EXPECT_TRUE(painted.AllOf(0, 0, 200, 40, kWhite));
  }
  Key(VK_RIGHT);
  EXPECT_EQ(s().caret, 1);
  Command(IDM_HEX_MODE);
  EXPECT_NE(g->atlasDc, nullptr);
  EXPECT_NE(g->atlasBitmap, nullptr);
}

// A grid made without an owner (as the benchmarks make it) has nobody to run its dialogs:
// Settings and Fill selection do nothing.
TEST_F(GridWindowTest, GridWithoutOwnerOpensNoDialog) {
  DestroyGrid();
  frame = CreateGridFrame(GetModuleHandleA(nullptr), parent, 0, 0, kFrameWidth, kFrameHeight);
  ASSERT_NE(frame, nullptr);
  g = GridFromWindow(frame);
  for (int id : {IDM_SETTINGS, IDM_FILL_SELECTION}) {
    DialogDriver driver(id == IDM_SETTINGS ? "Dialog" : "Fill selection",
                        [](HWND d) { PostMessageA(d, WM_COMMAND, IDCANCEL, 0); });
    Command(id);
    EXPECT_FALSE(driver.acted()) << id;
  }
}

TEST_F(GridWindowTest, FrameForwardsCommandsAndFocus) {
  SendMessageA(frame, WM_COMMAND, IDM_SELECT_ALL, 0);
  EXPECT_EQ(s().selEnd, 32767);
  SetFocus(parent);
  SetFocus(frame);
  EXPECT_EQ(GetFocus(), window());
}

}  // namespace orvel::test
