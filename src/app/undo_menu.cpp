// The Edit menu's Undo and Redo items follow the grid's history, and its Insert mode item
// is checked while the grid is in insert mode.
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
  enable(IDM_DELETE, g && g->grid.Length() > 0);
  CheckMenuItem(menu, IDM_INSERT_MODE,
                MF_BYCOMMAND | (g && g->grid.InsertMode() ? MF_CHECKED : MF_UNCHECKED));
}

}  // namespace orvel
