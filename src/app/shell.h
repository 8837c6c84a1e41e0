// The application shell: process-wide handles and the shell helpers other parts call.
#pragma once

#include <windows.h>

namespace orvel {

class GridWindow;
class RecentFiles;

extern HINSTANCE appInstance;
extern HWND mainWindow;
extern HWND gridFrame;
extern HWND toolbar;
extern HWND statusBar;
extern char titleText[100];        // string 103
extern char className[100];        // string 109
extern char commandLineFile[260];
extern WINDOWPLACEMENT mainPlacement;

// The one grid of the program (through the grid frame); nullptr before it exists.
GridWindow* AppGrid();
RecentFiles& AppRecentFiles();

// Registers the main window class and creates the main window; returns it or nullptr.
HWND CreateMainWindow(HINSTANCE instance);
// Start-up steps of the entry point, split so tests can run the real program in-process:
// RunStartup does everything up to the message loop and returns the main window.
HWND RunStartup(HINSTANCE instance, const char* commandLine);
int RunMessageLoop();

void SetMainTitle(const char* name);
void LayoutMainWindow();

// Main-window command table (WM_COMMAND of the main window).
LRESULT HandleMainCommand(HWND window, WPARAM wParam, LPARAM lParam);

// Toolbar and view-mode indicators.
HWND CreateToolbar(HWND window);
void SelectViewMode(HWND window, WPARAM wParam, LPARAM lParam);

// Recent files (kept in the core's RecentFiles) and their menu.
void ReadRecentFiles();
void WriteRecentFiles();
void AddRecentFile(const char* path);
void RebuildRecentMenu(HWND window);

// Settings file: placement and dialog start directories.
constexpr char kSettingsFile[] = "Orvel.ini";
void ReadShellSettings(HWND window);
void WriteShellSettings(HWND window);

}  // namespace orvel
