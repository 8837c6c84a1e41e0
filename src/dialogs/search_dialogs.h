// Find and Replace (modeless dialogs 200 and 201), Go to (modal dialog 202), and the commands
// that open or repeat them. The searches themselves are core operations (core/grid_search.h).
#pragma once

#include <windows.h>

#include <string>

#include "core/grid_search.h"

namespace orvel {

class GridWindow;

// What the Find and Replace dialogs last used; each opening shows it, F3 repeats it.
struct SearchSettings {
  std::string findText;
  std::string replaceText;
  PatternKind kind = PatternKind::kHex;
  bool matchCase = false;
  SearchDirection direction = SearchDirection::kForward;
  bool searched = false;  // a search has run: F3 repeats it instead of opening Find
};
extern SearchSettings searchSettings;
extern std::string goToText;  // the Go to field's last text

// Commands 32820 to 32824: Find..., Find next, Find previous, Replace..., Go to... . The
// dialogs are owned by owner (the main window) and work on the grid g.
void RunSearchCommand(HINSTANCE instance, HWND owner, GridWindow& g, int command);

// The message loop's part: keyboard messages of an open Find or Replace dialog go to it
// (IsDialogMessage), F3 and Shift+F3 there search on. True when the message was handled.
bool HandleSearchDialogMessage(MSG& msg);

// The open Find and Replace dialogs; nullptr when closed.
HWND FindDialogWindow();
HWND ReplaceDialogWindow();

INT_PTR CALLBACK SearchDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK GoToDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// A search that takes longer than this shows its progress in the status bar and stops on Esc.
constexpr DWORD kSearchFeedbackDelayMs = 300;
// Tests: the delay before the progress shows and the scan's chunk size (0, 0 restores both).
void SetSearchFeedbackForTesting(DWORD delayMs, size_t chunkBytes);

}  // namespace orvel
