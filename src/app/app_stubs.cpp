// Stub: shell operations (to be written; delete this file when the real ones land).
#include "app/shell.h"
#include "core/recent_files.h"
namespace orvel {
GridWindow* AppGrid() { return nullptr; }
RecentFiles& AppRecentFiles() { static RecentFiles r; return r; }
HWND CreateMainWindow(HINSTANCE) { return nullptr; }
HWND RunStartup(HINSTANCE, const char*) { return nullptr; }
int RunMessageLoop() { return 0; }
void SetMainTitle(const char*) {}
void LayoutMainWindow() {}
LRESULT HandleMainCommand(HWND, WPARAM, LPARAM) { return 0; }
HWND CreateToolbar(HWND) { return nullptr; }
void SelectViewMode(HWND, WPARAM, LPARAM) {}
void ReadRecentFiles() {}
void WriteRecentFiles() {}
void AddRecentFile(const char*) {}
void RebuildRecentMenu(HWND) {}
void ReadShellSettings(HWND) {}
void WriteShellSettings(HWND) {}
}  // namespace orvel
