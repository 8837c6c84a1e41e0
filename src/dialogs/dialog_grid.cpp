// How the dialogs that edit the grid find it: from their parameter, their owner, or the
// owner's child windows, remembered in the dialog's user word.
#include "dialogs/dialog_grid.h"

#include "grid/grid_window.h"

namespace orvel {

namespace {

BOOL CALLBACK FindGridWindow(HWND window, LPARAM found) {
  char name[64];
  if (GetClassNameA(window, name, sizeof name) && lstrcmpA(name, kGridClass) == 0) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

GridWindow* AttachDialogGrid(HWND dialog, LPARAM initParam) {
  GridWindow* g = initParam ? GridFromWindow(reinterpret_cast<HWND>(initParam)) : nullptr;
  // A dialog whose owner was given as a child window (the grid window or frame) is owned by
  // that child's top-level window, so look for the grid among the owner's descendants too.
  HWND owner = GetParent(dialog);
  if (!g) g = GridFromWindow(owner);
  if (!g && owner) {
    HWND found = nullptr;
    EnumChildWindows(owner, FindGridWindow, reinterpret_cast<LPARAM>(&found));
    g = GridFromWindow(found);
  }
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(g));
  return g;
}

GridWindow* DialogGrid(HWND dialog) {
  return reinterpret_cast<GridWindow*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

}  // namespace orvel
