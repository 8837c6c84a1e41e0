// The process-wide handles and buffers of the shell, and the two ways into the grid and the
// recent-files list.
#include "app/shell.h"

#include "core/recent_files.h"
#include "grid/grid_window.h"

namespace orvel {

HINSTANCE appInstance = nullptr;
HWND mainWindow = nullptr;
HWND gridFrame = nullptr;
HWND toolbar = nullptr;
HWND statusBar = nullptr;
char titleText[100] = {};
char className[100] = {};
char commandLineFile[kPathSize] = {};
bool commandLineFileTooLong = false;
WINDOWPLACEMENT mainPlacement = {};

GridWindow* AppGrid() { return gridFrame ? GridFromWindow(gridFrame) : nullptr; }

RecentFiles& AppRecentFiles() {
  static RecentFiles recent;
  return recent;
}

}  // namespace orvel
