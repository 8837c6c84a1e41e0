// The modal dialogs of Orvel. Each dialog procedure's lasting state is a plain field here,
// so tests can read and set it.
#pragma once

#include <windows.h>
#include <commdlg.h>

namespace orvel {

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK NewSizeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK FillDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

extern char fillValueText[4];        // "00" at start; the last value used with Fill/Xor/Or/And
extern COLORREF customColors[16];    // the colour chooser's custom colours for the run
extern LOGFONTA settingsFontDesc;    // the font description the Settings dialog edits

// The value edit's replacement procedure in the Fill selection dialog: drops typed
// characters other than hex digits and control characters.
LRESULT CALLBACK FillValueEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);

// Seams for tests: the common font and colour choosers (nullptr restores the real ones).
using ChooseFontFn = BOOL(WINAPI*)(LPCHOOSEFONTA);
using ChooseColorFn = BOOL(WINAPI*)(LPCHOOSECOLORA);
void SetFontChooserForTesting(ChooseFontFn chooser);
void SetColorChooserForTesting(ChooseColorFn chooser);

}  // namespace orvel
