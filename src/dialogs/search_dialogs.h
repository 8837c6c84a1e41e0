// Find and Replace (modeless dialogs 200 and 201), Go to (modal dialog 202), and the commands
// that open or repeat them. The searches themselves are core operations (core/editor/grid_search.h).
// The application holds one SearchDialogs for the run.
#pragma once

#include <windows.h>

#include <string>

#include "core/editor/grid_search.h"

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

// A search that takes longer than this shows its progress in the status bar and stops on Esc.
constexpr DWORD kSearchFeedbackDelayMs = 300;

class SearchDialogs {
 public:
  SearchDialogs() = default;
  SearchDialogs(const SearchDialogs&) = delete;
  SearchDialogs& operator=(const SearchDialogs&) = delete;
  ~SearchDialogs();  // closes an open Find or Replace dialog

  // Commands 32820 to 32824: Find..., Find next, Find previous, Replace..., Go to... . The
  // dialogs are owned by owner (the main window) and work on the grid g.
  void RunCommand(HINSTANCE instance, HWND owner, GridWindow& g, int command);

  // The message loop's part: messages for an open Find or Replace dialog go to it
  // (IsDialogMessage), and F3 and Shift+F3 there search on. True when the message was handled.
  bool HandleMessage(MSG& msg);

  // The open Find and Replace dialogs; nullptr when closed.
  HWND findDialog() const { return find_; }
  HWND replaceDialog() const { return replace_; }
  // The grid the dialogs work on; nullptr before the first command or once it is gone.
  GridWindow* grid() const;

  SearchSettings settings;
  std::string goToText;  // the Go to field's last text
  // Tests shorten these to see the feedback of a long search on a small buffer.
  DWORD feedbackDelayMs = kSearchFeedbackDelayMs;
  size_t feedbackChunkBytes = kSearchChunkBytes;

 private:
  friend struct SearchDialogAccess;
  void Open(HINSTANCE instance, HWND owner, GridWindow& g, bool replace);

  HWND find_ = nullptr;
  HWND replace_ = nullptr;
  HWND grid_ = nullptr;  // the grid window the dialogs work on, checked before each use
};

INT_PTR CALLBACK SearchDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK GoToDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace orvel
