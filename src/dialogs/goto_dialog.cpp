// Go to (202): a modal dialog with one field, read by the core's address notation.
#include <new>
#include <string>

#include "core/shell/address_parse.h"
#include "core/editor/grid_search.h"
#include "dialogs/dialog_field.h"
#include "dialogs/search_dialogs.h"
#include "grid/grid_window.h"
#include "grid/select_all_key.h"
#include "grid/user_message.h"
#include "resources/resource.h"

namespace orvel {

namespace {

constexpr char kCaption[] = "Go to";

SearchDialogs* DialogsOf(HWND dialog) {
  return reinterpret_cast<SearchDialogs*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

void FocusField(HWND dialog) { FocusDialogField(dialog, IDC_GOTO_ADDRESS); }

// OK: a cell ends the dialog with the caret on it; an error is shown and the dialog stays.
void OnGoToOk(HWND dialog, SearchDialogs& d, GridWindow* g) {
  if (!g) {
    EndDialog(dialog, IDCANCEL);
    return;
  }
  const std::string text = DialogFieldText(dialog, IDC_GOTO_ADDRESS);
  d.goToText = text;

  const GridState& s = g->state();
  const int64_t base = g->grid.BaseAddress();  // the address the grid shows for offset 0
  const AddressResult r = ParseGoToAddress(text, base, s.caret, g->grid.Length());
  if (r.error != AddressError::kNone) {
    const std::string message = r.error == AddressError::kPastEnd
                                    ? PastEndMessage(base, g->grid.Length())
                                    : std::string("Not an address");
    ShowUserMessage(message.c_str(), kCaption, MB_OK | MB_ICONWARNING);
    FocusField(dialog);
    return;
  }
  GoToOffset(g->grid, r.offset);
  EndDialog(dialog, IDOK);
}

INT_PTR OnGoToInit(HWND dialog, LPARAM lParam) {
  SetWindowLongPtrA(dialog, DWLP_USER, lParam);
  AddSelectAllKey(dialog);
  SetDlgItemTextA(dialog, IDC_GOTO_ADDRESS, DialogsOf(dialog)->goToText.c_str());
  FocusField(dialog);
  return FALSE;  // the focus is placed
}

INT_PTR OnGoToCommand(HWND dialog, WORD id) {
  switch (id) {
    case IDOK: {
      SearchDialogs& d = *DialogsOf(dialog);
      OnGoToOk(dialog, d, d.grid());
      return TRUE;
    }
    case IDCANCEL:
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR CALLBACK GoToDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    switch (message) {
      case WM_INITDIALOG: return OnGoToInit(dialog, lParam);
      case WM_COMMAND: return OnGoToCommand(dialog, LOWORD(wParam));
      default: return FALSE;
    }
  } catch (const std::bad_alloc&) {
    // The field's text could not be read or kept: nothing has moved, and the dialog stays.
    ShowUserMessage("Not enough memory to read the address.", kCaption, MB_OK | MB_ICONWARNING);
    return TRUE;
  }
}

}  // namespace orvel
