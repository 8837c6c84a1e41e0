// The application shell: process-wide handles and the shell helpers other parts call.
#pragma once

#include <windows.h>

#include "core/grid_state.h"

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
extern char commandLineFile[kPathSize];
extern WINDOWPLACEMENT mainPlacement;

// The one grid of the program (through the grid frame); nullptr before it exists.
GridWindow* AppGrid();
RecentFiles& AppRecentFiles();

// Registers the main window class and creates the main window; returns it or nullptr.
HWND CreateMainWindow(HINSTANCE instance);
// Start-up steps of the entry point, split so tests can run the real program in-process:
// RunStartup does everything up to the message loop and returns the main window. Tests may
// leave out the splash: under Wine without a window manager, closing a shown window costs
// about two seconds.
HWND RunStartup(HINSTANCE instance, const char* commandLine, bool showSplash = true);
int RunMessageLoop();
// One message of the loop: accelerator table 109 for the window the message is addressed to,
// else TranslateMessage and DispatchMessageA.
void DispatchAppMessage(MSG& msg);
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void SetMainTitle(const char* name);
// Copies text into a path buffer of kPathSize characters, cut to fit and always terminated.
void CopyPath(char* dest, const char* text);
void LayoutMainWindow();
// SetFocus on the grid frame, which passes the focus on to the grid window.
void FocusGridFrame();

// The steps shared by every way of opening a file (menu, recent entry, drop).
// Offers to save a modified buffer; false when the caller must stop (the user answered Yes
// and the save failed or was cancelled).
bool MayReplaceBuffer();
enum class FileReader { kRaw, kByExtension };
// Loads path (by its extension: Intel HEX or raw); on success shows it in the title, adds it
// to the recent files when asked and gives the focus to the grid. False when the load failed.
bool OpenFileIntoGrid(const char* path, FileReader reader, bool addToRecent);

// Main-window command table (WM_COMMAND of the main window).
LRESULT HandleMainCommand(HWND window, WPARAM wParam, LPARAM lParam);

// Toolbar and view-mode indicators.
HWND CreateToolbar(HWND window);
void SelectViewMode(HWND window, WPARAM wParam, LPARAM lParam);

// Recent files (kept in the core's RecentFiles) and their menu.
// At most this many stored entries are read, whatever "FileItemCount" says.
constexpr unsigned kRecentReadLimit = 1000;
void ReadRecentFiles();
void WriteRecentFiles();
void AddRecentFile(const char* path);
void RebuildRecentMenu(HWND window);

// Edit > Undo and Redo enabled while the grid has something to undo or redo.
void UpdateUndoMenu(HWND window);

// Settings file: placement and dialog start directories.
constexpr char kSettingsFile[] = "Orvel.ini";
void ReadShellSettings(HWND window);
void WriteShellSettings(HWND window);

}  // namespace orvel
