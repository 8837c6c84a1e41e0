// The application shell: the start-up, the main window and the shell operations other parts
// call. Each works on the App that owns the run.
#pragma once

#include <windows.h>

#include "app/app.h"
#include "core/shell/command_line.h"
#include "grid/settings_file.h"

namespace orvel {

// Registers the main window class and creates the main window for app; returns it or nullptr.
HWND CreateMainWindow(App& app, HINSTANCE instance);
// Start-up steps of the entry point, split so tests can run the real program in-process:
// RunStartup does everything up to the message loop and returns the main window. app must be
// new (a fresh App for every start) and outlive the main window. Tests may leave out the
// splash: under Wine without a window manager, closing a shown window costs about two seconds.
HWND RunStartup(App& app, HINSTANCE instance, const char* commandLine, bool showSplash = true);
int RunMessageLoop(App& app);
// One message of the loop: accelerator table 109 for the window the message is addressed to,
// else TranslateMessage and DispatchMessageA.
void DispatchAppMessage(App& app, MSG& msg);
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void SetMainTitle(App& app, const char* name);
// Copies text into a path buffer of kPathSize characters, cut to fit and always terminated.
void CopyPath(char* dest, const char* text);
void LayoutMainWindow(App& app);
// Posted by an activation and by a switch of tabs: the look at the document's file (changed by
// another program?) comes once that is over, so that its question is not shown in the middle
// of it. A paint that could not read the file posts kSourceFailedMessage, which leads to the
// same look.
constexpr UINT kCheckFileMessage = WM_APP + 0x140;
// Splits the status bar of the given width into the caret's part, the comparison's count
// (countWidth wide; 0 for none) and the editing mode's.
void SetStatusParts(HWND bar, int width, int countWidth);
// SetFocus on the grid frame, which passes the focus on to the grid window.
void FocusGridFrame(App& app);

// View > Text encoding: radio-checks the item of the grid's text pane encoding ("Other code
// page..." for one without an item of its own).
void CheckPaneEncodingItem(HWND mainWindow, const GridWindow& g);
// The steps shared by every way of opening a file (menu, recent entry, drop; see tabs.h).
// Offers to save a modified buffer before it is read again; false when the caller must stop
// (the user answered Yes and the save failed or was cancelled).
bool MayReplaceBuffer(App& app);
enum class FileReader { kRaw, kByExtension };
// Loads path (by its extension: Intel HEX, S-records or raw); on success shows it in the
// title, adds it to the recent files when asked and gives the focus to the grid. False when the load failed.
bool OpenFileIntoGrid(App& app, const char* path, FileReader reader, bool addToRecent);

// Main-window command table (WM_COMMAND of the main window).
LRESULT HandleMainCommand(App& app, HWND window, WPARAM wParam, LPARAM lParam);

// Toolbar and view-mode indicators.
// The toolbar for a window at dpi: the picture set nearest it (16, 24 or 32 pixels), the
// button spacing scaled with it.
HWND CreateToolbar(App& app, HWND window, int32_t dpi);
// The main window moved to a screen of another resolution: the toolbar made anew for dpi
// (shown or hidden as it was, its view-mode buttons pressed as before) and the grid scaled.
void ApplyMainWindowDpi(App& app, HWND window, int32_t dpi);
void SelectViewMode(App& app, HWND window, WPARAM wParam, LPARAM lParam);

// Recent files (kept in the core's RecentFiles) and their menu.
// At most this many stored entries are read, whatever "FileItemCount" says.
constexpr unsigned kRecentReadLimit = 1000;
void ReadRecentFiles(RecentFiles& recent);
void WriteRecentFiles(const RecentFiles& recent);
void AddRecentFile(App& app, const char* path);
void RebuildRecentMenu(const RecentFiles& recent, HWND window);

// Edit > Undo and Redo enabled while the grid has something to undo or redo, Delete while it
// has a byte, and Insert mode checked while the grid is in insert mode.
void UpdateUndoMenu(const App& app, HWND window);

// Names stored in the system's ANSI code page before the program's code page was UTF-8:
// the settings file is converted to UTF-8 once, before anything reads it, and a stored name
// (the grid record's fileName) when it is used. Text that is UTF-8 already is left alone.
void ConvertLegacySettingsFile();
void ConvertLegacyName(char* name, size_t size);

// Settings file: placement and dialog start directories.
void ReadShellSettings(App& app, HWND window);
void WriteShellSettings(App& app, HWND window);
// The descriptions folder of structure imports: key "StructurePath" of section "Structure".
// Read at start-up; only written when the user sets it (the command line's -ksy-path: is for
// its run and is not stored).
std::string ReadDescriptionsFolder();
void WriteDescriptionsFolder(const std::string& folder);
// The folder a run uses: the command line's -ksy-path:, else the key.
std::string DescriptionsFolderFor(const CommandLineOptions& options);

// The structure pane's commands (Tools > Structure, View > Structure): true when id is one of
// them. ApplyDescription loads a description and shows the pane with its tree; a description
// that does not load shows its file, line and column and changes nothing.
bool RunStructureCommand(App& app, HWND window, UINT id);
void UpdateStructureMenu(App& app, HWND window);
// WM_INITMENUPOPUP: the Apply popup lists the descriptions folder's descriptions whose
// meta/file-extension is the document's extension.
void UpdateStructurePopup(App& app, HMENU popup);
bool ApplyDescription(App& app, const std::string& path);
// The -ksy: description of the start-up file, once it is open.
void ApplyStartupDescription(App& app);
// Key "RecentDescriptions" of section "Structure".
void ReadRecentDescriptions(App& app);
void WriteRecentDescriptions(const App& app);

// Structures from the command line.
// The -ksy: description of the start-up file, handed over once: it is empty afterwards.
std::string TakeStartupDescription(App& app);
// The -json: mode (-ksy:DESC -json:OUT FILE): writes the structure tree of FILE to OUT without
// a window and returns the process's exit code: 0 when the tree was written, else 1 with
// {"error": "..."} in OUT (2 when not even that could be written, and when OUT names the file
// or the description, which are then left as they are).
int RunStructureExport(const char* commandLine);

}  // namespace orvel
