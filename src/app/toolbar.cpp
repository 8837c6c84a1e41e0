// The toolbar, and the view-mode commands that keep its buttons and the View menu's checks
// in step with the grid.
#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <initializer_list>

#include "app/shell.h"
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

}  // namespace

HWND CreateToolbar(App& app, HWND window) {
  HWND tb = CreateWindowExA(0, TOOLBARCLASSNAMEA, nullptr,
                            WS_CHILD | TBSTYLE_TOOLTIPS | CCS_ADJUSTABLE, 0, 0, 0, 0, window,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_TOOLBAR)),
                            app.instance, nullptr);
  if (!tb) return nullptr;
  SendMessageA(tb, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  TBADDBITMAP bitmap = {app.instance, IDB_TOOLBAR};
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
  SendMessageA(tb, TB_AUTOSIZE, 0, 0);
  ShowWindow(tb, SW_SHOWNORMAL);
  return tb;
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
