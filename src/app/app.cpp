// The ways from a main window to its App and from the App to its grid.
#include "app/app.h"

#include "grid/grid_window.h"

namespace orvel {

GridWindow* App::grid() const { return gridFrame ? GridFromWindow(gridFrame) : nullptr; }

App* AppFromWindow(HWND mainWindow) {
  return mainWindow ? reinterpret_cast<App*>(GetWindowLongPtrA(mainWindow, GWLP_USERDATA))
                    : nullptr;
}

}  // namespace orvel
