// The data inspector's in-place value editor: opening it over a row, the keys and commands
// inside it, writing the value as one change, and its end.
#include "grid/inspector_editor.h"

#include <algorithm>
#include <new>
#include <string>

#include "grid/grid_window.h"
#include "grid/inspector_pane.h"
#include "grid/select_all_key.h"
#include "grid/user_message.h"
#include "resources/resource.h"

namespace orvel {

namespace {

std::string TooFewBytesText(InspectorType type) {
  std::string text = "Not enough bytes after the caret for ";
  text += InspectorTypeName(type);
  text += ".";
  return text;
}

}  // namespace

void InspectorEditor::End(bool focusPane) {
  HWND edit = edit_;
  if (!edit) return;
  edit_ = nullptr;
  row_ = -1;
  if (focusPane && GetFocus() == edit) SetFocus(pane_.window());
  DestroyWindow(edit);
  pane_.InvalidateRows();
}

void InspectorEditor::OnFocusSettled(HWND edit) {
  if (edit_ && edit_ == edit && GetFocus() != edit_) End(false);
}

void InspectorEditor::Place(int32_t paneWidth) {
  if (!edit_) return;
  const RECT r = pane_.ValueRect(row_);
  MoveWindow(edit_, r.left, r.top, paneWidth - r.left - 2, r.bottom - r.top, TRUE);
}

// Commands that the accelerators turn the editor's keys into come back to it as the keys'
// usual edit-control meaning (Select all is the select-all key's, grid/select_all_key.h); Esc
// ends the edit; the inspector's own command goes to the pane.
bool InspectorEditor::OnCommand(HWND edit, WPARAM wParam) {
  switch (LOWORD(wParam)) {
    case IDM_INSPECTOR: SendMessageA(pane_.window(), WM_COMMAND, wParam, 0); return true;
    case IDM_GOTO_PREVIOUS: End(true); return true;
    case IDM_COPY: SendMessageA(edit, WM_COPY, 0, 0); return true;
    case IDM_CUT: SendMessageA(edit, WM_CUT, 0, 0); return true;
    case IDM_PASTE: SendMessageA(edit, WM_PASTE, 0, 0); return true;
    default: return false;
  }
}

// Enter writes the edited value, Esc ends the edit; false for the other keys.
bool InspectorEditor::OnKeyDown(WPARAM key) {
  switch (key) {
    case VK_RETURN:
      if (GridWindow* g = pane_.grid()) Commit(*g);
      return true;
    case VK_ESCAPE: End(true); return true;
    default: return false;
  }
}

// The edit ends once the focus has settled elsewhere (the pane checks on the posted message).
void InspectorEditor::OnKillFocus(HWND edit) {
  if (!answering_)
    PostMessageA(pane_.window(), kInspectorEndEditMessage, 0, reinterpret_cast<LPARAM>(edit));
}

// The edit control's own procedure is kept in its user word. The editor is reached through
// the pane, which may be gone while the control is destroyed after it.
LRESULT CALLBACK InspectorEditor::Proc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto base = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(edit, GWLP_USERDATA));
  InspectorPane* p = InspectorPane::FromWindow(GetParent(edit));
  InspectorEditor* e = p ? &p->editor() : nullptr;
  try {
    switch (message) {
      case WM_KEYDOWN:
        if (e && e->OnKeyDown(wParam)) return 0;
        break;
      case WM_CHAR:
        if (wParam == '\r' || wParam == 27) return 0;  // no beep for the keys handled above
        break;
      case WM_COMMAND:
        if (e && lParam == 0 && e->OnCommand(edit, wParam)) return 0;
        break;
      case WM_KILLFOCUS:
        if (e) e->OnKillFocus(edit);
        break;
      default: break;
    }
  } catch (const std::bad_alloc&) {
    // The value's text or its refusal could not be made: nothing was written, and the
    // editor stays open.
    ShowUserMessage(kInspectorNoMemory, "Error", MB_OK);
    return 0;
  }
  return base ? CallWindowProcA(base, edit, message, wParam, lParam)
              : DefWindowProcA(edit, message, wParam, lParam);
}

bool InspectorEditor::Begin(GridWindow& g, InspectorType type) {
  if (!pane_.shown() || !IsEditableType(type)) return false;
  const GridState& s = g.state();
  if (!FitsAt(type, static_cast<size_t>(g.grid.Length()), s.caret)) {
    ShowUserMessage(TooFewBytesText(type).c_str(), "Error", MB_OK);
    return false;
  }
  End(false);
  const int32_t row = static_cast<int32_t>(type);
  pane_.SelectRow(row);
  // The value before the row is taken: should memory run out for it, no row is under edit.
  const std::string value = InspectorRows(g)[static_cast<size_t>(row)].value;
  row_ = row;
  const RECT r = pane_.ValueRect(row);
  RECT client;
  GetClientRect(pane_.window(), &client);
  edit_ = CreateWindowExA(
      0, "EDIT", value.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, r.left, r.top,
      client.right - r.left - 2, r.bottom - r.top, pane_.window(),
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_INSPECTOR_EDIT)), g.instance, nullptr);
  if (!edit_) {
    row_ = -1;
    return false;
  }
  SendMessageA(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(pane_.font()), FALSE);
  SetWindowLongPtrA(edit_, GWLP_USERDATA,
                    SetWindowLongPtrA(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Proc)));
  AddSelectAllKey(edit_);
  SendMessageA(edit_, EM_SETSEL, 0, -1);
  SetFocus(edit_);
  pane_.InvalidateRows();
  return true;
}

bool InspectorEditor::Commit(GridWindow& g) {
  if (!edit_) return false;
  const auto type = static_cast<InspectorType>(row_);
  char text[256] = {};
  GetWindowTextA(edit_, text, sizeof text);
  const EncodedValue value = EncodeInspectorValue(type, text, pane_.order());
  const GridState& s = g.state();
  std::string refusal = value.error;
  if (value.ok && !FitsAt(type, static_cast<size_t>(g.grid.Length()), s.caret))
    refusal = TooFewBytesText(type);
  if (!refusal.empty()) {
    // The message box takes the focus; the editor stays open for a corrected value.
    answering_ = true;
    ShowUserMessage(refusal.c_str(), "Error", MB_OK);
    answering_ = false;
    if (edit_) {
      SetFocus(edit_);
      SendMessageA(edit_, EM_SETSEL, 0, -1);
    }
    return false;
  }
  // A typed edit of the caret cell ends here with the digits typed so far, so that a later
  // Esc in the grid cannot put the cell's old byte back over the written value.
  g.grid.EndTypedEdit();
  const bool written = g.grid.ReplaceBytes(s.caret, value.bytes, value.size);
  End(true);
  return written;
}

bool BeginInspectorEdit(GridWindow& g, InspectorType type) {
  return g.inspector && g.inspector->editor().Begin(g, type);
}

bool CommitInspectorEdit(GridWindow& g) {
  return g.inspector && g.inspector->editor().Commit(g);
}

void CancelInspectorEdit(GridWindow& g) {
  if (g.inspector) g.inspector->editor().End(true);
}

}  // namespace orvel
