// New file size dialog (134): replaces the buffer with the chosen number of 0xFF bytes.
#include <cstdint>
#include <string>

#include "core/shell/buffer_size.h"
#include "dialogs/dialog_grid.h"
#include "dialogs/dialogs.h"
#include "grid/grid_window.h"
#include "grid/select_all_key.h"
#include "grid/user_message.h"
#include "resources/resource.h"

namespace orvel {

namespace {

INT_PTR OnNewSizeInit(HWND dialog, LPARAM param) {
  GridWindow* g = AttachDialogGrid(dialog, param);
  if (!g) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  AddSelectAllKey(dialog);
  // The length in decimal, whatever its size (SetDlgItemInt would cut it to 32 bits).
  SetDlgItemTextA(dialog, IDC_NEW_SIZE, std::to_string(g->grid.Length()).c_str());
  return TRUE;
}

// Relies on OnNewSizeInit having attached a grid; without one, that function ends the dialog
// before OK can be pressed.
INT_PTR OnNewSizeOk(HWND dialog) {
  GridWindow& g = *DialogGrid(dialog);
  // Holds 31 characters and the terminator. GetDlgItemTextA cuts longer text to 31 and returns 31,
  // so a result of 31 is refused as possibly cut.
  char text[32] = {};
  int32_t size = 0;
  // A text longer than the buffer holds cannot be a valid size either.
  if (GetDlgItemTextA(dialog, IDC_NEW_SIZE, text, sizeof text) >= static_cast<int>(sizeof text) - 1 ||
      !ParseBufferSize(text, &size)) {
    // EndDialog is not called on this path, so the dialog stays open for another try.
    ShowUserMessage("Error translating size", "Error", MB_OK);
    return FALSE;
  }
  if (!g.grid.ResizeBuffer(static_cast<uint64_t>(size))) {
    ShowUserMessage("Not enough memory for a buffer of this size.", "Error", MB_OK);
    return FALSE;
  }
  // Runs only after the resize has succeeded, so the clearing applies to the buffer at its new
  // size.
  g.grid.ClearBuffer();
  EndDialog(dialog, IDOK);
  return TRUE;
}

}  // namespace

INT_PTR CALLBACK NewSizeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnNewSizeInit(dialog, lParam);
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) return OnNewSizeOk(dialog);
      // Esc and the close box also arrive as IDCANCEL; the buffer is left alone.
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace orvel
