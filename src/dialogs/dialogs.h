// The modal dialogs of Orvel.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <cstddef>
#include <cstdint>

#include "core/shell/buffer_size.h"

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
// Its parameter is a session record made by GridDialogs::RunChecksums.

struct FillSession {
  GridWindow* grid;
  GridDialogMemory* memory;
};
INT_PTR CALLBACK FillDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Its parameter is an InsertBytesSession: the grid (its length and file name bound the count),
// the memory of the last fields, and the request that OK leaves there.
struct InsertBytesSession {
  GridWindow* grid;
  GridDialogMemory* memory;
  InsertRequest request;
};
INT_PTR CALLBACK InsertBytesDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The value edit's replacement procedure in the Fill selection dialog: drops typed
// characters other than hex digits and control characters. The edit's user word holds the
// procedure it replaced.
LRESULT CALLBACK FillValueEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);

// Compare with: the start offset in the other file, at most its length. The session's offset
// is set on OK.
struct CompareOffsetSession {
  int64_t otherLength = 0;
  int64_t offset = 0;
};
INT_PTR CALLBACK CompareOffsetDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// View > Text encoding > Other code page... (322): the code page shown first, and the one
// chosen on OK.
struct CodePageSession {
  uint32_t codePage = 0;
};
INT_PTR CALLBACK CodePageDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Seams for tests: the common font and colour choosers (nullptr restores the real ones).
using ChooseFontFn = BOOL(WINAPI*)(LPCHOOSEFONTA);
using ChooseColorFn = BOOL(WINAPI*)(LPCHOOSECOLORA);
void SetFontChooserForTesting(ChooseFontFn chooser);
void SetColorChooserForTesting(ChooseColorFn chooser);

}  // namespace orvel
