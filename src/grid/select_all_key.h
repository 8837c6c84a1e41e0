// Ctrl+A in Orvel's text fields selects the field's whole text. Wine's edit control (and the
// classic Windows one) do nothing on it, so a user who presses it and types on would edit
// garbled text.
#pragma once

#include <windows.h>

namespace orvel {

// Gives Ctrl+A its select-all meaning in window, when it is an edit control, or else in every
// edit control inside it (a dialog: call it once from WM_INITDIALOG). The key is honoured
// however it arrives: as the key itself (a dialog's own loop) or as the Select all command
// that the main loop's accelerator table makes of it.
void AddSelectAllKey(HWND window);

}  // namespace orvel
