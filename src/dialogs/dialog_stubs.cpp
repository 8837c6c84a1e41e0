// Stub: dialogs (to be written; delete this file when the real ones land).
#include "dialogs/dialogs.h"
namespace orvel {
char fillValueText[4] = "00";
COLORREF customColors[16] = {};
INT_PTR CALLBACK AboutDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
INT_PTR CALLBACK NewSizeDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
INT_PTR CALLBACK FillDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
INT_PTR CALLBACK SettingsDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
}  // namespace orvel
