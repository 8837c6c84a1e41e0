// The main window: its class, its creation (toolbar, status bar, grid frame, stored settings,
// start-up file), its layout, the title, and one handler per message.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/shell.h"
#include "files/safe_write.h"
#include "files/files.h"
#include "files/temp_spill_file.h"
#include "grid/grid_window.h"
#include "grid/inspector_pane.h"
#include "grid/structure_pane.h"
#include "grid/overview_strip.h"
#include "grid/user_message.h"
#include "grid/window_dpi.h"
#include "resources/resource.h"

namespace orvel {

namespace {

// Re-issues the stored view mode and ASCII view as commands, so the menu checks and the
// toolbar buttons show them.
void ReissueViewState(HWND window, GridWindow& g) {
  const uint8_t mode = g.state().viewMode;
  if (mode <= kBin) SendMessageA(window, WM_COMMAND, IDM_HEX_MODE + mode, 0);
  g.grid.SetAsciiView(!g.state().asciiView);
  SendMessageA(window, WM_COMMAND, IDM_ASCII_VIEW, 0);
  CheckMenuItem(GetMenu(window), IDM_INSPECTOR,
                MF_BYCOMMAND | (IsInspectorShown(g) ? MF_CHECKED : MF_UNCHECKED));
  CheckMenuItem(GetMenu(window), IDM_OVERVIEW,
                MF_BYCOMMAND | (IsOverviewShown(g) ? MF_CHECKED : MF_UNCHECKED));
  CheckPaneEncodingItem(window, g);
}

// The file named on the command line, else the stored one. An empty stored name (first run)
// counts as no file. A file that cannot be opened leaves an unnamed buffer; so does a
// command-line name too long to keep, which is refused like a file that cannot be opened.
void OpenStartupFile(App& app, GridWindow& g) {
  const char* name = g.state().fileName;
  if (app.commandLineFileTooLong) {
    ShowUserMessage("Can not open file!", "Error", MB_OK);
    g.grid.SetFileName(kUnnamedFile);
    return;
  }
  if (app.commandLineFile[0] != 0) {
    g.grid.SetFileName(app.commandLineFile);
  } else {
    char stored[kPathSize];
    CopyPath(stored, name);
    ConvertLegacyName(stored, sizeof stored);  // a stored name may be in the old code page
    g.grid.SetFileName(stored);
  }
  if (name[0] == 0) g.grid.SetFileName(kUnnamedFile);
  if (std::strcmp(name, kUnnamedFile) == 0) return;
  char path[kPathSize];
  CopyPath(path, name);
  if (!LoadBinaryFile(g, app.document, path)) g.grid.SetFileName(kUnnamedFile);
}

LRESULT OnCreate(App& app, HWND window) {
  app.mainWindow = window;
  RECT client;
  GetClientRect(window, &client);
  ReadRecentFiles(app.recent);
  app.barFont = MakeGuiFontForDpi(WindowDpi(window));
  app.toolbar = CreateToolbar(app, window, WindowDpi(window));
  app.statusBar = CreateStatusWindowA(WS_CHILD | WS_VISIBLE, "", window, IDC_STATUS_BAR);
  if (app.statusBar && app.barFont)
    SendMessageA(app.statusBar, WM_SETFONT, reinterpret_cast<WPARAM>(app.barFont), TRUE);
  SetStatusParts(app.statusBar, client.right, 0);
  // The Strings dialog's Export goes through the Save dialog and the program's safe write.
  app.gridDialogs.exportText = [&app](HWND owner, const std::string& text) {
    const std::optional<std::string> path = app.fileDialogs.ChooseSaveFile(owner);
    if (!path) return;
    const SaveResult result = SaveToFile(
        path->c_str(), BlockContent(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    if (result.status != SaveStatus::kOk) ReportSaveFailure(result);
  };
  app.gridFrame = CreateGridFrame(app.instance, window, client.left, client.top, client.right,
                                  client.bottom, &app.gridDialogs);
  // A main window without its grid is of no use: its creation fails, and the program ends
  // as when the main window itself cannot be made. The grid has shown why.
  GridWindow* g = app.grid();
  if (!g) return -1;
  g->grid.SetSpillFileFactory(TempSpillFiles());  // edits past the store's memory bound
  // A firmware image's covered ranges follow every change of the buffer's length, so a save
  // writes the data where it now is.
  g->grid.SetLengthObserver([&app](const Splice& change) {
    if (const GridWindow* grid = app.grid(); grid && app.document.keepsGaps)
      ShiftCoveredRanges(app.document.covered, grid->grid.BaseAddress(), change);
  });
  ReadShellSettings(app, window);
  ReadRecentDescriptions(app);
  // The structure pane of the document's grid (the grid works without it).
  if (StructurePane* pane = CreateStructurePane(*g)) pane->SetSession(&app.structure);
  ReissueViewState(window, *g);
  if (!CreateTabStrip(app, window)) return -1;
  // The tab's label and modified mark follow every change the grid shows.
  g->afterGridChanged = [&app] { RefreshActiveTab(app); };
  const bool reopen = app.commandLineFile[0] == 0 && !app.commandLineFileTooLong;
  // A start that reopens several documents names every missing one in a single message, the
  // stored active file included, so that one is not tried on its own first.
  if (reopen && OpenDocumentsStored() &&
      GetFileAttributesA(g->state().fileName) == INVALID_FILE_ATTRIBUTES)
    g->grid.SetFileName(kUnnamedFile);
  OpenStartupFile(app, *g);
  NoteDocumentFile(app);
  ApplyStartupDescription(app);
  if (reopen) ReopenDocuments(app);
  RefreshTabStrip(app);
  // The status bar shows the caret before the window is first painted, with or without a
  // file (a load has written it already; a start without one has not).
  g->grid.WriteCaretStatus();
  g->SetEditModeText("OVR");
  return 0;
}

// Closing offers to save every modified document first, one question each; Cancel, or a save
// that did not succeed, keeps the program open with every document as it was.
LRESULT OnClose(App& app, HWND window) {
  if (app.structureExport != StructureExportState::kIdle) {
    // The export runs inside this window's messages: it stops first, then closes.
    app.structureExport = StructureExportState::kStoppedForClose;
    return 0;
  }
  const BusyScope busy(app.tabs);
  if (!MayCloseAllDocuments(app)) return 0;
  WriteShellSettings(app, window);
  WriteRecentFiles(app.recent);
  WriteRecentDescriptions(app);
  WriteOpenDocuments(app);
  // The grids go with the window; neither may paint from the other's bytes meanwhile.
  app.comparison.Close(app);
  DestroyWindow(window);
  return 0;
}

// The document's file is let go with the window (the program ends after it).
LRESULT OnDestroy(App& app) {
  app.document.file.reset();
  app.tabs.parked.clear();  // and the other documents' files
  PostQuitMessage(0);
  return 0;
}

LRESULT OnPaint(HWND window) {
  PAINTSTRUCT ps;
  BeginPaint(window, &ps);
  EndPaint(window, &ps);
  return 0;
}

// The keyboard belongs to the grid: when the main window is activated or given the focus,
// the focus moves on to the grid, as it would return to the control that last had it. The
// user may have come back from another program that changed the file: that is looked at next.
LRESULT OnActivate(App& app, HWND window, WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == WA_INACTIVE) EndTabCycle(app);  // Ctrl's release will not come here
  if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0 && app.gridFrame) {
    FocusGridFrame(app);
    PostMessageA(window, kCheckFileMessage, 0, 0);
    return 0;
  }
  return DefWindowProcA(window, WM_ACTIVATE, wParam, lParam);
}

LRESULT OnCheckFile(App& app) {
  const BusyScope busy(app.tabs);
  GridWindow* g = app.grid();
  if (!g || !app.document.file) return 0;
  HWND focus = GetFocus();
  CheckDocumentFile(*g, app.document);
  if (focus && IsWindow(focus)) SetFocus(focus);
  return 0;
}

LRESULT OnSetFocus(App& app) {
  FocusGridFrame(app);
  return 0;
}

// Every dropped file is loaded raw into a tab of its own (one already open is shown); the
// drop handle is released as soon as the names have been taken.
LRESULT OnDropFiles(App& app, WPARAM wParam) {
  const BusyScope busy(app.tabs);
  HDROP drop = reinterpret_cast<HDROP>(wParam);
  const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  std::vector<std::string> names;
  bool tooLong = false;
  for (UINT i = 0; i < count; ++i) {
    char name[kPathSize] = {};
    const UINT needed = DragQueryFileA(drop, i, nullptr, 0);
    if (needed == 0) continue;
    // A cut name could open some other file: refused the way an unreadable file is refused.
    if (needed >= sizeof name) {
      tooLong = true;
      continue;
    }
    DragQueryFileA(drop, i, name, sizeof name);
    names.emplace_back(name);
  }
  DragFinish(drop);
  if (tooLong) ShowUserMessage("Can not open file!", "Error", MB_OK);
  app.tabs.batch = names.size() > 1;  // the strip is drawn once, after the last
  for (const std::string& name : names) OpenFileInTab(app, name.c_str(), false, false);
  if (app.tabs.batch) {
    app.tabs.batch = false;
    RefreshTabStrip(app);
  }
  return 0;
}

LRESULT OnNotify(App& app, LPARAM lParam) {
  const BusyScope busy(app.tabs);
  auto* notice = reinterpret_cast<NMHDR*>(lParam);
  return notice ? OnTabStripNotify(app, *notice) : 0;
}

// The window is now on a screen of another resolution (the new one in the high word of
// wParam): everything measured in pixels is measured again, then the window takes the
// rectangle the system suggests for it (lParam).
LRESULT OnDpiChanged(App& app, HWND window, WPARAM wParam, LPARAM lParam) {
  ApplyMainWindowDpi(app, window, HIWORD(wParam));
  if (const RECT* r = reinterpret_cast<const RECT*>(lParam)) {
    SetWindowPos(window, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  LayoutMainWindow(app);
  return 0;
}

// Before the menu bar opens: the recent files, and whether there is anything to undo or redo.
LRESULT OnInitMenu(App& app, HWND window) {
  RebuildRecentMenu(app.recent, window);
  UpdateUndoMenu(app, window);
  app.comparison.UpdateMenu(GetMenu(window));
  UpdateStructureMenu(app, window);
  return 0;
}

// The comparison's count runs in the main window's timer slices.
LRESULT OnTimer(App& app, HWND window, WPARAM id, LPARAM lParam) {
  if (id == kCompareTimerId) {
    app.comparison.OnTimer(app);
    return 0;
  }
  if (id == kHandOverTimerId) {
    OpenHandedOverFiles(app);
    return 0;
  }
  return DefWindowProcA(window, WM_TIMER, id, lParam);
}

}  // namespace

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    // The App given to CreateWindowExA; from here on the window's user word holds it.
    const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  App* app = AppFromWindow(window);
  if (!app) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case WM_CREATE: return OnCreate(*app, window);
    case WM_SIZE: LayoutMainWindow(*app); return 0;
    case WM_PAINT: return OnPaint(window);
    case WM_CLOSE: return OnClose(*app, window);
    case WM_DESTROY: return OnDestroy(*app);
    case WM_ACTIVATE: return OnActivate(*app, window, wParam, lParam);
    case WM_SETFOCUS: return OnSetFocus(*app);
    case WM_COMMAND: return HandleMainCommand(*app, window, wParam, lParam);
    case WM_INITMENU: return OnInitMenu(*app, window);
    case WM_INITMENUPOPUP:  // the system menu's states are the default procedure's
      UpdateStructurePopup(*app, reinterpret_cast<HMENU>(wParam));
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_DROPFILES: return OnDropFiles(*app, wParam);
    case WM_NOTIFY: return OnNotify(*app, lParam);
    case WM_COPYDATA:
      return OnCopyData(*app, window, reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    case kOpenHandedOverMessage: OpenHandedOverFiles(*app); return 0;
    case WM_TIMER: return OnTimer(*app, window, wParam, lParam);
    case kDpiChangedMessage: return OnDpiChanged(*app, window, wParam, lParam);
    case kCheckFileMessage:
    case kSourceFailedMessage: return OnCheckFile(*app);
    case WM_NCDESTROY:
      // The App may go once its window is gone; so may the bars' font, with the bars.
      if (app->barFont) DeleteObject(app->barFont);
      app->barFont = nullptr;
      SetWindowLongPtrA(window, GWLP_USERDATA, 0);
      return DefWindowProcA(window, message, wParam, lParam);
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

HWND CreateMainWindow(App& app, HINSTANCE instance) {
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = MainWindowProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_ORVEL));
  wc.hIconSm = LoadIconA(instance, MAKEINTRESOURCEA(IDI_SMALL));  // none: derived from 142
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszMenuName = MAKEINTRESOURCEA(IDR_MAIN_MENU);
  wc.lpszClassName = app.className;
  RegisterClassExA(&wc);  // a class left from an earlier start in this process stays usable
  app.instance = instance;
  return CreateWindowExA(WS_EX_ACCEPTFILES, app.className, app.titleText, WS_OVERLAPPEDWINDOW,
                         CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                         nullptr, instance, &app);
}

void CopyPath(char* dest, const char* text) { std::snprintf(dest, kPathSize, "%s", text); }

void SetMainTitle(App& app, const char* name) {
  char title[kPathSize];
  std::snprintf(title, sizeof title, "%s - %s", app.titleText, name);
  SetWindowTextA(app.mainWindow, title);
}

void FocusGridFrame(App& app) {
  if (app.gridFrame) SetFocus(app.gridFrame);
}

// The status bar's parts: the caret's text; while two files are compared, the count of their
// differences (countWidth wide at 96 DPI, scaled for the bar; 0 when not comparing); and the
// editing mode at the right edge, as wide as the wider of "OVR" and "INS" in the bar's font
// with the bar's own margins. The mode's text moves with its part when the count's part comes
// or goes.
void SetStatusParts(HWND bar, int width, int countWidth) {
  if (!bar) return;
  countWidth = ScaleToDpi(countWidth, WindowDpi(bar));
  int modeWidth = 0;
  if (HDC dc = GetDC(bar)) {
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(bar, WM_GETFONT, 0, 0)));
    for (const char* text : {"OVR", "INS"}) {
      SIZE size = {};
      if (GetTextExtentPoint32A(dc, text, 3, &size) && size.cx > modeWidth) modeWidth = size.cx;
    }
    SelectObject(dc, old);
    ReleaseDC(bar, dc);
  }
  int borders[3] = {};  // horizontal, vertical, between parts
  SendMessageA(bar, SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
  modeWidth += 2 * (borders[0] + borders[2]) + 4 * GetSystemMetrics(SM_CXEDGE) +
               GetSystemMetrics(SM_CXVSCROLL);  // room for the size grip
  char mode[8] = {};
  const int before = static_cast<int>(SendMessageA(bar, SB_GETPARTS, 0, 0));
  if (before > 1 && LOWORD(SendMessageA(bar, SB_GETTEXTLENGTHA, before - 1, 0)) < sizeof mode)
    SendMessageA(bar, SB_GETTEXTA, before - 1, reinterpret_cast<LPARAM>(mode));
  const int modeLeft = std::max(width - modeWidth, 0);
  int parts[3] = {std::max(modeLeft - countWidth, 0), modeLeft, -1};
  const int count = countWidth > 0 ? 3 : 2;
  if (count == 2) parts[1] = -1;
  SendMessageA(bar, SB_SETPARTS, count, reinterpret_cast<LPARAM>(parts));
  if (before != count) {
    SendMessageA(bar, SB_SETTEXTA, count - 1, reinterpret_cast<LPARAM>(mode));
    if (count == 3) SendMessageA(bar, SB_SETTEXTA, 1, reinterpret_cast<LPARAM>(""));
  }
}

// Toolbar at the top and status bar at the bottom, each when shown; the tab strip below the
// toolbar, the grid frame between.
void LayoutMainWindow(App& app) {
  RECT client;
  GetClientRect(app.mainWindow, &client);
  RECT rest = client;
  auto shown = [](HWND w) { return w && (GetWindowLongPtrA(w, GWL_STYLE) & WS_VISIBLE); };
  auto height = [](HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    return static_cast<int>(r.bottom - r.top);
  };
  if (shown(app.toolbar)) {
    const int h = height(app.toolbar);
    MoveWindow(app.toolbar, 0, 0, client.right, h, TRUE);
    rest.top += h;
  }
  if (app.tabs.strip) {  // the tabs above the grid
    const int h = TabStripHeight(app);
    MoveWindow(app.tabs.strip, 0, rest.top, client.right, h, TRUE);
    rest.top += h;
  }
  if (shown(app.statusBar)) {
    const int h = height(app.statusBar);
    MoveWindow(app.statusBar, 0, rest.bottom - h, client.right, h, TRUE);
    SetStatusParts(app.statusBar, client.right,
                   app.comparison.Active() ? Comparison::kCountPartWidth : 0);
    rest.bottom -= h;
  }
  if (app.comparison.Active()) {
    app.comparison.Layout(app, rest);  // the document's grid above the other file's
  } else if (app.gridFrame) {
    const int h = rest.bottom > rest.top ? rest.bottom - rest.top : 0;
    MoveWindow(app.gridFrame, rest.left, rest.top, rest.right - rest.left, h, TRUE);
  }
}

}  // namespace orvel
