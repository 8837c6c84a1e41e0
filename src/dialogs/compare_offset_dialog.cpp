// Compare with (230): the start offset in the other file, one field read by the core's
// offset notation (hex, or #decimal). OK with a bad offset says why and keeps the dialog.
#include <string>

#include "core/shell/address_parse.h"
#include "dialogs/dialog_field.h"
#include "dialogs/dialogs.h"
#include "grid/select_all_key.h"
#include "grid/user_message.h"
#include "resources/resource.h"

namespace orvel {

namespace {

constexpr char kCaption[] = "Compare with";

CompareOffsetSession* SessionOf(HWND dialog) {
  return reinterpret_cast<CompareOffsetSession*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

void FocusField(HWND dialog) { FocusDialogField(dialog, IDC_COMPARE_OFFSET); }

void OnOffsetOk(HWND dialog, CompareOffsetSession& session) {
  const AddressResult r =
      ParseStartOffset(DialogFieldText(dialog, IDC_COMPARE_OFFSET), session.otherLength);
  if (r.error != AddressError::kNone) {
    ShowUserMessage(r.error == AddressError::kPastEnd ? "The offset is past the end of the other file"
                                                      : "Not an offset",
                    kCaption, MB_OK | MB_ICONWARNING);
    FocusField(dialog);
    return;
  }
  session.offset = r.offset;
  EndDialog(dialog, IDOK);
}

INT_PTR OnOffsetInit(HWND dialog, LPARAM lParam) {
  SetWindowLongPtrA(dialog, DWLP_USER, lParam);
  AddSelectAllKey(dialog);
  SetDlgItemTextA(dialog, IDC_COMPARE_OFFSET, "0");
  FocusField(dialog);
  return FALSE;  // the focus is placed
}

INT_PTR OnOffsetCommand(HWND dialog, WORD id) {
  switch (id) {
    case IDOK:
      OnOffsetOk(dialog, *SessionOf(dialog));
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR CALLBACK CompareOffsetDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnOffsetInit(dialog, lParam);
    case WM_COMMAND:
      return OnOffsetCommand(dialog, LOWORD(wParam));
    default:
      return FALSE;
  }
}

}  // namespace orvel
