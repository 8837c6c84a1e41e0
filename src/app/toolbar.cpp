// The toolbar, and the view-mode commands that keep its buttons and the View menu's checks
// in step with the grid.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "app/shell.h"
#include "grid/grid_window.h"
#include "grid/window_dpi.h"
#include "resources/resource.h"

namespace orvel {

namespace {

// The twelve pictures of bitmap 149 in order, with the label and command of their button.
struct ToolButton {
  const char* label;
  int command;
};
constexpr ToolButton kButtons[] = {
    {"New", IDM_NEW},         {"Open", IDM_OPEN},         {"Save", IDM_SAVE},
    {"Reload", IDM_RELOAD},   {"Cut", IDM_CUT},           {"Copy", IDM_COPY},
    {"Paste", IDM_PASTE},     {"Settings", IDM_SETTINGS}, {"Hex", IDM_HEX_MODE},
    {"Dec", IDM_DEC_MODE},    {"Bin", IDM_BIN_MODE},      {"ASCII", IDM_ASCII_VIEW},
};
constexpr int kImageCount = sizeof kButtons / sizeof kButtons[0];
constexpr int kSeparator = -1;
// The toolbar's records: the picture of each button, or kSeparator.
constexpr int kLayout[] = {kSeparator, 0, 1, 2, 3, kSeparator, 4, 5, 6, kSeparator, 7,
                           kSeparator, 8, 9, 10, kSeparator, 11};

// The picture sets of bitmap 149 and its larger drawings, by the resolution they are for.
struct ToolbarImages {
  int32_t dpi;
  int resource;
  int size;  // pixels a side
};
constexpr ToolbarImages kImageSets[] = {
    {96, IDB_TOOLBAR, 16}, {144, IDB_TOOLBAR_150, 24}, {192, IDB_TOOLBAR_200, 32}};

// The set nearest dpi (the smaller one when dpi lies half-way).
const ToolbarImages& ImagesForDpi(int32_t dpi) {
  const ToolbarImages* best = &kImageSets[0];
  for (const ToolbarImages& set : kImageSets) {
    const int32_t distance = set.dpi > dpi ? set.dpi - dpi : dpi - set.dpi;
    const int32_t bestDistance = best->dpi > dpi ? best->dpi - dpi : dpi - best->dpi;
    if (distance < bestDistance) best = &set;
  }
  return *best;
}

// The widest label's width and the line height in font.
SIZE WidestLabel(HDC dc, HFONT font) {
  HGDIOBJ old = SelectObject(dc, font);
  SIZE widest{0, 0};
  for (const ToolButton& b : kButtons) {
    SIZE size{};
    GetTextExtentPoint32A(dc, b.label, static_cast<int>(std::strlen(b.label)), &size);
    widest.cx = std::max(widest.cx, size.cx);
  }
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  widest.cy = tm.tmHeight;
  SelectObject(dc, old);
  return widest;
}

}  // namespace

HWND CreateToolbar(App& app, HWND window, int32_t dpi) {
  HWND tb = CreateWindowExA(0, TOOLBARCLASSNAMEA, nullptr,
                            WS_CHILD | TBSTYLE_TOOLTIPS | CCS_ADJUSTABLE, 0, 0, 0, 0, window,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_TOOLBAR)),
                            app.instance, nullptr);
  if (!tb) return nullptr;
  SendMessageA(tb, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  if (app.barFont) SendMessageA(tb, WM_SETFONT, reinterpret_cast<WPARAM>(app.barFont), FALSE);
  const ToolbarImages& images = ImagesForDpi(dpi);
  if (images.size != 16) {
    SendMessageA(tb, TB_SETBITMAPSIZE, 0, MAKELPARAM(images.size, images.size));
  }
  TBADDBITMAP bitmap = {app.instance, static_cast<UINT_PTR>(images.resource)};
  SendMessageA(tb, TB_ADDBITMAP, kImageCount, reinterpret_cast<LPARAM>(&bitmap));

  INT_PTR stringIndex[kImageCount];
  for (int i = 0; i < kImageCount; ++i) {
    char text[16] = {};  // the label and two terminating zero bytes
    std::memcpy(text, kButtons[i].label, std::strlen(kButtons[i].label));
    stringIndex[i] = SendMessageA(tb, TB_ADDSTRINGA, 0, reinterpret_cast<LPARAM>(text));
  }

  constexpr int kCount = sizeof kLayout / sizeof kLayout[0];
  TBBUTTON buttons[kCount] = {};
  for (int i = 0; i < kCount; ++i) {
    const int image = kLayout[i];
    buttons[i].fsState = TBSTATE_ENABLED;
    if (image == kSeparator) {
      buttons[i].fsStyle = TBSTYLE_SEP;
      continue;
    }
    buttons[i].iBitmap = image;
    buttons[i].idCommand = kButtons[image].command;
    buttons[i].fsStyle = TBSTYLE_BUTTON;
    buttons[i].iString = stringIndex[image];
  }
  SendMessageA(tb, TB_ADDBUTTONSA, kCount, reinterpret_cast<LPARAM>(buttons));
  if (images.size != 16) {
    // The control pads its buttons by a fixed 7 by 6 pixels around the picture and the widest
    // label. Here the buttons are as wide as at 96 DPI, scaled (and at least as wide as the
    // labels in the control's font), and as high as the picture, a line and the padding
    // scaled.
    HDC dc = GetDC(tb);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(tb, WM_GETFONT, 0, 0));
    if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    const LOGFONTA at96 = GuiFontFor96();
    HFONT font96 = CreateFontIndirectA(&at96);
    const SIZE shown = WidestLabel(dc, font);
    const SIZE meant = font96 ? WidestLabel(dc, font96) : shown;
    if (font96) DeleteObject(font96);
    ReleaseDC(tb, dc);
    const int width = std::max<int>(ScaleToDpi(std::max<int>(meant.cx, 16) + 7, dpi),
                                    std::max<int>(shown.cx, images.size) + ScaleToDpi(2, dpi));
    const int height = images.size + shown.cy + ScaleToDpi(6, dpi);
    SendMessageA(tb, TB_SETBUTTONSIZE, 0, MAKELPARAM(width, height));
  }
  SendMessageA(tb, TB_AUTOSIZE, 0, 0);
  ShowWindow(tb, SW_SHOWNORMAL);
  return tb;
}

void ApplyMainWindowDpi(App& app, HWND window, int32_t dpi) {
  HFONT oldFont = app.barFont;
  app.barFont = MakeGuiFontForDpi(dpi);
  if (app.statusBar && (app.barFont || oldFont)) {
    const HFONT font =
        app.barFont ? app.barFont : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    SendMessageA(app.statusBar, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    SendMessageA(app.statusBar, WM_SIZE, 0, 0);  // its height follows the font
  }
  if (app.toolbar) {
    const bool shown = (GetWindowLongPtrA(app.toolbar, GWL_STYLE) & WS_VISIBLE) != 0;
    DestroyWindow(app.toolbar);
    app.toolbar = CreateToolbar(app, window, dpi);
    if (app.toolbar && !shown) ShowWindow(app.toolbar, SW_HIDE);
    if (GridWindow* g = app.grid(); g && app.toolbar) {
      const uint8_t mode = g->state().viewMode;
      if (mode <= kBin) SendMessageA(app.toolbar, TB_PRESSBUTTON, IDM_HEX_MODE + mode, TRUE);
      SendMessageA(app.toolbar, TB_PRESSBUTTON, IDM_ASCII_VIEW, g->state().asciiView != 0);
    }
  }
  SetTabStripFont(app);
  if (oldFont) DeleteObject(oldFont);  // no control holds it any more
  if (GridWindow* g = app.grid()) ApplyGridDpi(*g, dpi);
  if (GridWindow* o = app.comparison.other()) ApplyGridDpi(*o, dpi);  // the compared file's
}

// Hex, Dec or Bin mode: one menu check and one pressed button, then the grid switches and takes
// the focus. Before the main window is shown (the start-up's re-issued mode) the focus waits:
// placing it then would activate the hidden window early, at a cost, and the start-up gives
// the grid the focus once the window is up.
void SelectViewMode(App& app, HWND window, WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  HMENU menu = GetMenu(window);
  for (UINT mode : {IDM_HEX_MODE, IDM_DEC_MODE, IDM_BIN_MODE}) {
    CheckMenuItem(menu, mode, MF_BYCOMMAND | MF_UNCHECKED);
    SendMessageA(app.toolbar, TB_PRESSBUTTON, mode, MAKELPARAM(FALSE, 0));
  }
  CheckMenuItem(menu, id, MF_BYCOMMAND | MF_CHECKED);
  SendMessageA(app.toolbar, TB_PRESSBUTTON, id, MAKELPARAM(TRUE, 0));
  if (app.gridFrame) SendMessageA(app.gridFrame, WM_COMMAND, wParam, lParam);
  if (IsWindowVisible(window)) FocusGridFrame(app);
}

}  // namespace orvel
