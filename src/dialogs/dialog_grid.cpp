#include "dialogs/dialog_grid.h"

#include "app/shell.h"
#include "grid/grid_window.h"

namespace orvel {

GridWindow* AttachDialogGrid(HWND dialog, LPARAM initParam) {
  GridWindow* g = initParam ? GridFromWindow(reinterpret_cast<HWND>(initParam)) : nullptr;
  // A dialog owned by a child window is really owned by its top-level window, so the owner
  // is the grid only when the caller passed a top-level grid window; the shell knows the rest.
  if (!g) g = GridFromWindow(GetParent(dialog));
  if (!g) g = AppGrid();
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(g));
  return g;
}

GridWindow* DialogGrid(HWND dialog) {
  return reinterpret_cast<GridWindow*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

}  // namespace orvel
