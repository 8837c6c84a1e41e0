// The modal dialogs of Orvel. Each dialog procedure's lasting state is a plain field here,
// so tests can read and set it.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <cstddef>
#include <cstdint>

namespace orvel {

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK NewSizeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK FillDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ChecksumsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Runs the Checksums dialog (220) modally over the grid of gridWindow (any of its three
// windows), owned by owner. Registers the progress bar class first.
INT_PTR ShowChecksumsDialog(HINSTANCE instance, HWND owner, HWND gridWindow);
// Ranges longer than this (64 MiB) are computed in steps of checksumsStepBytes (1 MiB) from a
// timer, with a progress bar and Cancel; each timer tick computes for about
// checksumsStepBudgetMs (40 ms, at least one step) before the dialog's messages get their turn.
extern int64_t checksumsProgressLimit;
extern size_t checksumsStepBytes;
extern unsigned checksumsStepBudgetMs;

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
