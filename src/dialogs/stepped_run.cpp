#include "dialogs/stepped_run.h"

#include <commctrl.h>

namespace orvel {

void ShowStepProgress(HWND dialog, int barId, int cancelId, bool shown) {
  HWND cancel = GetDlgItem(dialog, cancelId);
  if (!shown && GetFocus() == cancel)
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDCANCEL)), TRUE);
  ShowWindow(GetDlgItem(dialog, barId), shown ? SW_SHOW : SW_HIDE);
  ShowWindow(cancel, shown ? SW_SHOW : SW_HIDE);
}

void StartStepProgress(HWND dialog, int barId, int cancelId) {
  HWND bar = GetDlgItem(dialog, barId);
  SendMessageA(bar, PBM_SETRANGE32, 0, 100);
  SendMessageA(bar, PBM_SETPOS, 0, 0);
  ShowStepProgress(dialog, barId, cancelId, true);
  ShowWindow(dialog, SW_SHOW);
  SetTimer(dialog, kStepTimerId, kStepPeriodMs, nullptr);
}

}  // namespace orvel
