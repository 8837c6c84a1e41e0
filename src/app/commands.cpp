// The main window's command table: menu bar, toolbar, accelerators while the main window has
// the focus, and the commands the start-up sends. Editing commands go on to the grid.
#include <windows.h>
#include <commctrl.h>

#include <cstring>

#include "app/shell.h"
#include "core/recent_files.h"
#include "dialogs/dialogs.h"
#include "files/files.h"
#include "grid/grid_window.h"
#include "resources/resource.h"

namespace orvel {

namespace {

LRESULT ForwardToGrid(WPARAM wParam, LPARAM lParam) {
  if (gridFrame) SendMessageA(gridFrame, WM_COMMAND, wParam, lParam);
  return 0;
}

void OpenChosenFile(FileReader reader) {
  if (!MayReplaceBuffer()) return;
  if (!ChooseOpenFile(gridFrame)) return;
  char path[kPathSize];
  CopyPath(path, openFileName);
  OpenFileIntoGrid(path, reader, true);
}

void OpenRecentFile(unsigned index) {
  const RecentFiles& recent = AppRecentFiles();
  if (index >= recent.entries().size()) return;
  if (index == 0 && recent.HasPlaceholder()) return;  // not a file
  char path[kPathSize];
  CopyPath(path, recent.entries()[index].c_str());
  if (!MayReplaceBuffer()) return;
  OpenFileIntoGrid(path, FileReader::kRaw, true);
}

void Save(GridWindow& g) {
  HWND focus = GetFocus();
  SaveBinaryFile(g, focus);
  SetMainTitle(g.state().fileName);
  if (focus) SetFocus(focus);
}

void SaveAs(GridWindow& g) {
  HWND focus = GetFocus();
  if (!ChooseSaveFile(focus)) return;
  CopyPath(g.state().fileName, saveFileName);
  SaveBinaryFile(g, focus);
  if (focus) SetFocus(focus);
  SetMainTitle(g.state().fileName);
}

void NewBuffer(GridWindow& g) {
  if (!MayReplaceBuffer()) return;
  if (DialogBoxParamA(appInstance, MAKEINTRESOURCEA(IDD_NEW_SIZE), gridFrame, NewSizeDialogProc,
                      0) == IDOK) {
    CopyPath(g.state().fileName, kUnnamedFile);
    SetMainTitle(kUnnamedFile);
  }
  FocusGridFrame();
}

// Reloading an unnamed buffer has no file to go back to and does nothing.
void Reload(GridWindow& g) {
  if (std::strcmp(g.state().fileName, kUnnamedFile) == 0) return;
  char path[kPathSize];
  CopyPath(path, g.state().fileName);
  if (LoadBinaryFile(g, path)) FocusGridFrame();
}

void SwapWholeBuffer(GridWindow& g, BufferOp op) {
  g.grid.ApplyToBuffer(0, op);
  InvalidateRect(gridFrame, nullptr, FALSE);
}

void ToggleToolbar(HWND window) {
  HMENU menu = GetMenu(window);
  const bool shown = GetMenuState(menu, IDM_TOOLBAR, MF_BYCOMMAND) & MF_CHECKED;
  CheckMenuItem(menu, IDM_TOOLBAR, MF_BYCOMMAND | (shown ? MF_UNCHECKED : MF_CHECKED));
  ShowWindow(toolbar, shown ? SW_HIDE : SW_SHOW);
  SendMessageA(window, WM_SIZE, SIZE_RESTORED, 0);
}

void ToggleAsciiView(HWND window, GridWindow& g) {
  const int on = g.state().asciiView ? 0 : 1;
  g.state().asciiView = on;
  CheckMenuItem(GetMenu(window), IDM_ASCII_VIEW, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
  SendMessageA(toolbar, TB_PRESSBUTTON, IDM_ASCII_VIEW, MAKELPARAM(on, 0));
  InvalidateRect(gridFrame, nullptr, FALSE);
}

// A look at the glyph atlas, drawn straight onto the frame until the grid repaints over it.
void ShowAtlas(GridWindow& g) {
  if (!g.atlasDc) return;
  RECT client;
  GetClientRect(gridFrame, &client);
  HDC dc = GetDC(gridFrame);
  BitBlt(dc, 0, 100, client.right, 7 * g.state().rowHeight + 3, g.atlasDc, 0, 0, SRCCOPY);
  ReleaseDC(gridFrame, dc);
}

}  // namespace

bool MayReplaceBuffer() {
  GridWindow* g = AppGrid();
  return g && AskSaveChanges(*g, gridFrame) != SaveAnswer::kCancel;
}

bool OpenFileIntoGrid(const char* path, FileReader reader, bool addToRecent) {
  GridWindow* g = AppGrid();
  if (!g) return false;
  const bool hex = reader == FileReader::kByExtension && IsHexFileName(path);
  if (!(hex ? LoadHexFile(*g, path) : LoadBinaryFile(*g, path))) return false;
  SetMainTitle(path);
  if (addToRecent) AddRecentFile(path);
  FocusGridFrame();
  return true;
}

LRESULT HandleMainCommand(HWND window, WPARAM wParam, LPARAM lParam) {
  const unsigned id = LOWORD(wParam);
  if (id >= IDM_RECENT_FIRST && id <= IDM_RECENT_LAST) {
    OpenRecentFile(id - IDM_RECENT_FIRST);
    return 0;
  }
  switch (id) {
    case IDM_ABOUT:
      DialogBoxParamA(appInstance, MAKEINTRESOURCEA(IDD_ABOUT), window, AboutDialogProc, 0);
      return 0;
    case IDM_EXIT:  // closes through the same path as the close box, save question included
      SendMessageA(window, WM_CLOSE, 0, 0);
      return 0;
    case IDM_OPEN: OpenChosenFile(FileReader::kByExtension); return 0;
    case IDM_OPEN_BIN: OpenChosenFile(FileReader::kRaw); return 0;
    case IDM_HEX_MODE:
    case IDM_DEC_MODE:
    case IDM_BIN_MODE: SelectViewMode(window, wParam, lParam); return 0;
    case IDM_TOOLBAR: ToggleToolbar(window); return 0;
    case IDM_SETTINGS:
    case IDM_SET_BUF:
    case IDM_GOTO_PREVIOUS:
    case IDM_PASTE:
    case IDM_COPY:
    case IDM_CUT:
    case IDM_UNDO:
    case IDM_REDO: return ForwardToGrid(wParam, lParam);
    default: break;
  }
  GridWindow* g = AppGrid();
  if (!g) return DefWindowProcA(window, WM_COMMAND, wParam, lParam);
  switch (id) {
    case IDM_SAVE: Save(*g); return 0;
    case IDM_SAVE_AS: SaveAs(*g); return 0;
    case IDM_NEW: NewBuffer(*g); return 0;
    case IDM_RELOAD: Reload(*g); return 0;
    case IDM_SWAP_BYTES: SwapWholeBuffer(*g, kSwapBytes); return 0;
    case IDM_SWAP_NIBBLES: SwapWholeBuffer(*g, kSwapNibbles); return 0;
    case IDM_ASCII_VIEW: ToggleAsciiView(window, *g); return 0;
    case IDM_BITMAP: ShowAtlas(*g); return 0;
    default: return DefWindowProcA(window, WM_COMMAND, wParam, lParam);
  }
}

}  // namespace orvel
