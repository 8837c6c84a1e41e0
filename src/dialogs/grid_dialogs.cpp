// The Settings (133), Fill selection (135) and Insert bytes (231) dialogs, run modally for the grid window. Each
// opening gets its own session record as the dialog's parameter: the grid, the memory kept
// for the run, and what lives only while the dialog is open.
#include "dialogs/grid_dialogs.h"

#include "dialogs/dialogs.h"
#include "grid/grid_window.h"
#include "resources/resource.h"

namespace orvel {

bool GridDialogs::RunSettingsDialog(GridWindow& g) {
  SettingsSession session{&g, &memory};
  return DialogBoxParamA(g.instance, MAKEINTRESOURCEA(IDD_SETTINGS), g.window,
                         SettingsDialogProc, reinterpret_cast<LPARAM>(&session)) == IDOK;
}

INT_PTR GridDialogs::RunFill(GridWindow& g) {
  FillSession session{&g, &memory};
  return DialogBoxParamA(g.instance, MAKEINTRESOURCEA(IDD_FILL), g.window, FillDialogProc,
                         reinterpret_cast<LPARAM>(&session));
}

bool GridDialogs::RunInsertBytes(HWND owner, GridWindow& g, InsertRequest* request) {
  InsertBytesSession session{&g, &memory, {}};
  if (DialogBoxParamA(g.instance, MAKEINTRESOURCEA(IDD_INSERT_BYTES), owner, InsertBytesDialogProc,
                      reinterpret_cast<LPARAM>(&session)) != IDOK)
    return false;
  *request = session.request;
  return true;
}

}  // namespace orvel
