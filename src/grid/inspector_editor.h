// The data inspector's in-place value editor: an edit control over the value of one row of
// the pane. Enter writes the value at the caret, Esc and a focus that goes elsewhere end the
// edit; the accelerators' clipboard keys keep their edit-control meaning inside it.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/analysis/inspector.h"

namespace orvel {

class GridWindow;
class InspectorPane;

// Posted to the pane by the editor when it loses the focus (lParam: the editor): the edit
// ends unless the focus has come back or the edit has ended already.
constexpr UINT kInspectorEndEditMessage = WM_APP + 0x131;

class InspectorEditor {
 public:
  explicit InspectorEditor(InspectorPane& pane) : pane_(pane) {}
  InspectorEditor(const InspectorEditor&) = delete;
  InspectorEditor& operator=(const InspectorEditor&) = delete;

  HWND window() const { return edit_; }  // nullptr while no row is edited
  int32_t row() const { return row_; }   // the edited row; -1 while none

  // Opens the editor on a row. False when the row cannot be edited (read-only, or too few
  // bytes after the caret, which is said in a message).
  bool Begin(GridWindow& g, InspectorType type);
  // Writes the value at the caret as one change through Grid::ReplaceBytes. A value that is
  // not a number or does not fit is refused with a message, nothing is written and the
  // editor stays open. True when the value was written.
  bool Commit(GridWindow& g);
  // Ends the edit; the focus goes to the pane when focusPane and the editor had it.
  void End(bool focusPane);
  // kInspectorEndEditMessage arrived for edit.
  void OnFocusSettled(HWND edit);
  // Keeps the editor over its row when the pane is paneWidth wide.
  void Place(int32_t paneWidth);

 private:
  static LRESULT CALLBACK Proc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);
  bool OnCommand(HWND edit, WPARAM wParam);
  bool OnKeyDown(WPARAM key);
  void OnKillFocus(HWND edit);

  InspectorPane& pane_;
  HWND edit_ = nullptr;
  int32_t row_ = -1;
  // A message box about a refused value is open: the editor's loss of focus does not end it.
  bool answering_ = false;
};

// The pane's editor on the grid g (nothing happens, and Begin and Commit say false, without
// a pane).
bool BeginInspectorEdit(GridWindow& g, InspectorType row);
bool CommitInspectorEdit(GridWindow& g);
void CancelInspectorEdit(GridWindow& g);

}  // namespace orvel
