// The modal dialogs of Orvel. Each dialog procedure's lasting state is a plain field here,
// so tests can read and set it.
#pragma once

#include <windows.h>

namespace orvel {

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK NewSizeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK FillDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

extern char fillValueText[4];        // "00" at start; the last value used with Fill/Xor/Or/And
extern COLORREF customColors[16];    // the colour chooser's custom colours for the run

}  // namespace orvel
