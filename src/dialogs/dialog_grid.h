// How the dialogs that edit the grid find it.
#pragma once

#include <windows.h>

namespace orvel {

class GridWindow;

// At WM_INITDIALOG: the grid of the window handle passed as the dialog's parameter, else of
// the dialog's owner or one of its descendants. Remembered in the dialog's user word.
GridWindow* AttachDialogGrid(HWND dialog, LPARAM initParam);
// The grid remembered by AttachDialogGrid; nullptr before.
GridWindow* DialogGrid(HWND dialog);

}  // namespace orvel
