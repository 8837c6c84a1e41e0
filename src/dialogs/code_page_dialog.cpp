// Other code page (322): the number of any code page the system has, for the text pane. OK
// with a number the system does not know says so and keeps the dialog.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dialogs/dialog_field.h"
#include "dialogs/dialogs.h"
#include "grid/select_all_key.h"
#include "grid/text_encoding.h"
#include "grid/user_message.h"
#include "resources/resource.h"

namespace orvel {

namespace {

constexpr char kCaption[] = "Text encoding";

void OnCodePageOk(HWND dialog, CodePageSession& session) {
  const std::string text = DialogFieldText(dialog, IDC_CODE_PAGE);
  char* end = nullptr;
  const unsigned long cp = std::strtoul(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || cp == 0 || cp > 65535 || !IsUsableCodePage(uint32_t(cp))) {
    ShowUserMessage("The system has no code page of that number.", kCaption,
                    MB_OK | MB_ICONWARNING);
    FocusDialogField(dialog, IDC_CODE_PAGE);
    return;
  }
  session.codePage = uint32_t(cp);
  EndDialog(dialog, IDOK);
}

INT_PTR OnCodePageInit(HWND dialog, LPARAM lParam) {
  SetWindowLongPtrA(dialog, DWLP_USER, lParam);
  AddSelectAllKey(dialog);
  const auto* session = reinterpret_cast<CodePageSession*>(lParam);
  char text[16];
  std::snprintf(text, sizeof text, "%u", unsigned(session->codePage));
  SetDlgItemTextA(dialog, IDC_CODE_PAGE, session->codePage ? text : "");
  FocusDialogField(dialog, IDC_CODE_PAGE);
  return FALSE;  // the focus is placed
}

}  // namespace

INT_PTR CALLBACK CodePageDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return OnCodePageInit(dialog, lParam);
  if (message != WM_COMMAND) return FALSE;
  auto* session = reinterpret_cast<CodePageSession*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (LOWORD(wParam)) {
    case IDOK:
      OnCodePageOk(dialog, *session);
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace orvel
