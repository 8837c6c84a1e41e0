// The edit field of a small dialog (Go to, Compare with): its text, and the focus given to it
// with the whole text selected, so that typing replaces it.
#pragma once

#include <windows.h>

#include <string>

namespace orvel {

inline std::string DialogFieldText(HWND dialog, int id) {
  HWND edit = GetDlgItem(dialog, id);
  std::string text(size_t(GetWindowTextLengthA(edit)) + 1, '\0');
  GetWindowTextA(edit, text.data(), int(text.size()));
  text.resize(text.find('\0'));
  return text;
}

inline void FocusDialogField(HWND dialog, int id) {
  HWND edit = GetDlgItem(dialog, id);
  SendMessageA(edit, EM_SETSEL, 0, -1);
  SetFocus(edit);
}

}  // namespace orvel
