// The select-all key of text fields: a subclass of each edit control.
#include "grid/select_all_key.h"

#include <commctrl.h>

#include "resources/resource.h"

namespace orvel {

namespace {

constexpr UINT_PTR kSubclassId = 0x5E1A;
constexpr WPARAM kCtrlACharacter = 1;  // the character Ctrl+A types

bool IsDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

bool IsEdit(HWND window) {
  char name[16] = {};
  GetClassNameA(window, name, sizeof name);
  return lstrcmpiA(name, "Edit") == 0;
}

LRESULT SelectAll(HWND edit) {
  SendMessageA(edit, EM_SETSEL, 0, -1);
  return 0;
}

LRESULT CALLBACK SelectAllKeyProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                  UINT_PTR, DWORD_PTR) {
  switch (message) {
    case WM_KEYDOWN:
      if (wParam == 'A' && IsDown(VK_CONTROL) && !IsDown(VK_MENU)) return SelectAll(edit);
      break;
    case WM_CHAR:
      if (wParam == kCtrlACharacter) return 0;  // handled at the key; no beep, no character
      break;
    case WM_COMMAND:  // the accelerator's Select all, sent to the field that had the key
      if (LOWORD(wParam) == IDM_SELECT_ALL && lParam == 0) return SelectAll(edit);
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(edit, SelectAllKeyProc, kSubclassId);
      break;
    default:
      break;
  }
  return DefSubclassProc(edit, message, wParam, lParam);
}

BOOL CALLBACK AddToEdit(HWND window, LPARAM) {
  if (IsEdit(window)) SetWindowSubclass(window, SelectAllKeyProc, kSubclassId, 0);
  return TRUE;
}

}  // namespace

void AddSelectAllKey(HWND window) {
  if (IsEdit(window)) AddToEdit(window, 0);
  else EnumChildWindows(window, AddToEdit, 0);
}

}  // namespace orvel
