// The Edit menu's Undo and Redo items follow the grid's history.
#include <windows.h>

#include "app/app.h"
#include "app/shell.h"
#include "grid/grid_window.h"
#include "resources/resource.h"

namespace orvel {

void UpdateUndoMenu(const App& app, HWND window) {
  HMENU menu = GetMenu(window);
  if (!menu) return;
  const GridWindow* g = app.grid();
  const auto enable = [menu](UINT id, bool on) {
    EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
  };
  enable(IDM_UNDO, g && g->grid.CanUndo());
  enable(IDM_REDO, g && g->grid.CanRedo());
}

}  // namespace orvel
