// The modal dialogs of Orvel.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <cstddef>
#include <cstdint>

namespace orvel {

class GridWindow;
struct GridDialogMemory;

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK NewSizeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The Settings and Fill selection dialogs take a session record as their parameter (see
// GridDialogs): the grid they edit and the memory they keep for the run. The rest of each
// record lives only while its dialog is open.
struct SettingsSession {
  GridWindow* grid;
  GridDialogMemory* memory;
  LOGFONTA fontDesc = {};             // the font description being edited
  HFONT sampleFont = nullptr;         // made by "New font" for the samples
  CHOOSECOLORA colorChooser = {};     // given to the colour chooser by all eight buttons
  HBRUSH sampleBrushes[4] = {};       // the last brush handed out for each sample
};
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

struct FillSession {
  GridWindow* grid;
  GridDialogMemory* memory;
};
INT_PTR CALLBACK FillDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The value edit's replacement procedure in the Fill selection dialog: drops typed
// characters other than hex digits and control characters. The edit's user word holds the
// procedure it replaced.
LRESULT CALLBACK FillValueEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);

// Seams for tests: the common font and colour choosers (nullptr restores the real ones).
using ChooseFontFn = BOOL(WINAPI*)(LPCHOOSEFONTA);
using ChooseColorFn = BOOL(WINAPI*)(LPCHOOSECOLORA);
void SetFontChooserForTesting(ChooseFontFn chooser);
void SetColorChooserForTesting(ChooseColorFn chooser);

}  // namespace orvel
