// The main window's command table: menu bar, toolbar, accelerators while the main window has
// the focus, and the commands the start-up sends. Editing commands go on to the grid.
#include <windows.h>
#include <commctrl.h>

#include <cstring>

#include "app/shell.h"
#include "core/shell/recent_files.h"
#include "dialogs/dialogs.h"
#include "dialogs/search_dialogs.h"
#include "files/file_source.h"
#include "files/files.h"
#include "grid/grid_window.h"
#include "grid/inspector_pane.h"
#include "grid/overview_strip.h"
#include "grid/text_encoding.h"
#include "grid/user_message.h"
#include "resources/resource.h"

namespace orvel {

namespace {

// ---- Commands that work without the grid ------------------------------------------------

void About(App& app, HWND window, WPARAM, LPARAM) {
  DialogBoxParamA(app.instance, MAKEINTRESOURCEA(IDD_ABOUT), window, AboutDialogProc, 0);
}

// Exit closes through the same path as the close box, save question included.
void Exit(App&, HWND window, WPARAM, LPARAM) { SendMessageA(window, WM_CLOSE, 0, 0); }

void ForwardToGrid(App& app, HWND, WPARAM wParam, LPARAM lParam) {
  if (app.gridFrame) SendMessageA(app.gridFrame, WM_COMMAND, wParam, lParam);
}

// The Edit menu's Select All: inside the grid, Select all has the id that the main window
// gives "Open bin file...".
void SelectAll(App& app, HWND window, WPARAM, LPARAM) {
  ForwardToGrid(app, window, IDM_SELECT_ALL, 0);
}

// The chosen file opens in a tab of its own (or in place of the untouched start document);
// the documents already open stay as they are.
void OpenChosenFile(App& app, FileReader reader) {
  const std::optional<std::string> path = app.fileDialogs.ChooseOpenFile(app.gridFrame);
  if (path) OpenFileInTab(app, path->c_str(), reader == FileReader::kByExtension, true, true);
}
void Open(App& app, HWND, WPARAM, LPARAM) { OpenChosenFile(app, FileReader::kByExtension); }
void OpenBin(App& app, HWND, WPARAM, LPARAM) { OpenChosenFile(app, FileReader::kRaw); }

void ViewMode(App& app, HWND window, WPARAM wParam, LPARAM lParam) {
  SelectViewMode(app, window, wParam, lParam);
}

void ToggleToolbar(App& app, HWND window, WPARAM, LPARAM) {
  HMENU menu = GetMenu(window);
  const bool shown = GetMenuState(menu, IDM_TOOLBAR, MF_BYCOMMAND) & MF_CHECKED;
  CheckMenuItem(menu, IDM_TOOLBAR, MF_BYCOMMAND | (shown ? MF_UNCHECKED : MF_CHECKED));
  ShowWindow(app.toolbar, shown ? SW_HIDE : SW_SHOW);
  SendMessageA(window, WM_SIZE, SIZE_RESTORED, 0);
}

// ---- Commands on the grid ---------------------------------------------------------------

void Save(App& app, GridWindow& g, HWND) {
  HWND focus = GetFocus();
  SaveBinaryFile(g, app.document, app.fileDialogs, focus);
  app.comparison.FollowSavedFile(app);
  SetMainTitle(app, g.state().fileName);
  NoteDocumentFile(app);
  if (focus) SetFocus(focus);
}

// The "Save as type" list starts on the buffer's own format; the writer chosen becomes the
// buffer's format, so a later Save and Reload treat the new file as what it now is.
void SaveAs(App& app, GridWindow& g, HWND) {
  HWND focus = GetFocus();
  FileFormat format = app.document.format;
  const std::optional<std::string> name = app.fileDialogs.ChooseSaveFile(focus, &format);
  if (!name) return;
  SaveDocumentAs(g, app.document, name->c_str(), format, focus);
  app.comparison.FollowSavedFile(app);
  if (focus) SetFocus(focus);
  SetMainTitle(app, g.state().fileName);
  NoteDocumentFile(app);
  RefreshActiveTab(app);  // the tab's name
}

// New... makes a new document in a tab of its own.
void NewBuffer(App& app, GridWindow&, HWND) { NewDocumentTab(app); }

// Reloading an unnamed buffer has no file to go back to and does nothing. A named one is
// read again with the reader of its format, so a HEX or S-record buffer stays one.
void Reload(App& app, GridWindow& g, HWND) {
  if (std::strcmp(g.state().fileName, kUnnamedFile) == 0) return;
  char path[kPathSize];
  CopyPath(path, g.state().fileName);
  if (LoadFileAs(g, app.document, path, app.document.format)) {
    NoteDocumentFile(app);
    FocusGridFrame(app);
  }
}

void SwapWholeBuffer(App& app, GridWindow& g, BufferOp op) {
  g.grid.ApplyToBuffer(0, op);
  InvalidateRect(app.gridFrame, nullptr, FALSE);
}
void SwapBytes(App& app, GridWindow& g, HWND) { SwapWholeBuffer(app, g, kSwapBytes); }
void SwapNibbles(App& app, GridWindow& g, HWND) { SwapWholeBuffer(app, g, kSwapNibbles); }

void ToggleAsciiView(App& app, GridWindow& g, HWND window) {
  const int on = g.state().asciiView ? 0 : 1;
  g.grid.SetAsciiView(on);
  CheckMenuItem(GetMenu(window), IDM_ASCII_VIEW, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
  SendMessageA(app.toolbar, TB_PRESSBUTTON, IDM_ASCII_VIEW, MAKELPARAM(on, 0));
  InvalidateRect(app.gridFrame, nullptr, FALSE);
}

// A look at the glyph atlas, drawn straight onto the frame until the grid repaints over it.
void ShowAtlas(App& app, GridWindow& g, HWND) {
  if (!g.atlasDc) return;
  RECT client;
  GetClientRect(app.gridFrame, &client);
  HDC dc = GetDC(app.gridFrame);
  BitBlt(dc, 0, 100, client.right, 7 * g.state().rowHeight + 3, g.atlasDc, 0, 0, SRCCOPY);
  ReleaseDC(app.gridFrame, dc);
}

// Find, Replace and Go to, with their dialogs owned by the main window.
void Find(App& app, GridWindow& g, HWND window) {
  app.searchDialogs.RunCommand(app.instance, window, g, IDM_FIND);
}
void FindNext(App& app, GridWindow& g, HWND window) {
  app.searchDialogs.RunCommand(app.instance, window, g, IDM_FIND_NEXT);
}
void FindPrevious(App& app, GridWindow& g, HWND window) {
  app.searchDialogs.RunCommand(app.instance, window, g, IDM_FIND_PREVIOUS);
}
void Replace(App& app, GridWindow& g, HWND window) {
  app.searchDialogs.RunCommand(app.instance, window, g, IDM_REPLACE);
}
void GoTo(App& app, GridWindow& g, HWND window) {
  app.searchDialogs.RunCommand(app.instance, window, g, IDM_GOTO);
}

// View > "Data inspector": the pane at the right of the grid, checked while shown.
void ToggleInspector(App&, GridWindow& g, HWND window) {
  const bool show = !IsInspectorShown(g);
  ShowInspector(g, show);
  CheckMenuItem(GetMenu(window), IDM_INSPECTOR, MF_BYCOMMAND | (show ? MF_CHECKED : MF_UNCHECKED));
}

// View > "Overview": the strip of the whole document beside the scroll bar, checked while shown.
void ToggleOverview(App&, GridWindow& g, HWND window) {
  const bool show = !IsOverviewShown(g);
  ShowOverview(g, show);
  CheckMenuItem(GetMenu(window), IDM_OVERVIEW, MF_BYCOMMAND | (show ? MF_CHECKED : MF_UNCHECKED));
}

// View > Text encoding: the text pane's code page, its item radio-checked.
struct PaneEncodingItem {
  UINT id;
  uint32_t codePage;
};
constexpr PaneEncodingItem kPaneEncodings[] = {
    {IDM_TEXT_ASCII, kAsciiPane},         {IDM_TEXT_WINDOWS1252, kCodePageWindows1252},
    {IDM_TEXT_OEM437, kCodePageOem437},   {IDM_TEXT_UTF8, kCodePageUtf8},
    {IDM_TEXT_UTF16LE, kCodePageUtf16Le}, {IDM_TEXT_UTF16BE, kCodePageUtf16Be},
    {IDM_TEXT_EBCDIC037, kCodePageEbcdic037},
};

void ChoosePaneEncoding(App& app, GridWindow& g, HWND window, UINT id) {
  uint32_t cp = kAsciiPane;
  if (id == IDM_TEXT_OTHER) {
    CodePageSession session{g.textCodePage};
    if (DialogBoxParamA(app.instance, MAKEINTRESOURCEA(IDD_CODE_PAGE), window, CodePageDialogProc,
                        reinterpret_cast<LPARAM>(&session)) != IDOK) {
      FocusGridFrame(app);
      return;
    }
    cp = session.codePage;
  } else {
    for (const PaneEncodingItem& item : kPaneEncodings)
      if (item.id == id) cp = item.codePage;
  }
  if (SetTextEncoding(g, cp)) {
    CheckPaneEncodingItem(window, g);
    // The other file of a comparison is shown in the same encoding.
    if (GridWindow* other = app.comparison.other()) SetTextEncoding(*other, cp);
  }
  FocusGridFrame(app);
}
template <UINT id>
void ChooseEncoding(App& app, GridWindow& g, HWND window) {
  ChoosePaneEncoding(app, g, window, id);
}

void OpenRecentFile(App& app, unsigned index) {
  const RecentFiles& recent = app.recent;
  if (index >= recent.entries().size()) return;
  if (index == 0 && recent.HasPlaceholder()) return;  // not a file
  char path[kPathSize];
  CopyPath(path, recent.entries()[index].c_str());
  OpenFileInTab(app, path, false, true);
}

// File > Close (Ctrl+W, Ctrl+F4): the active document, after the save question.
void CloseTab(App& app, HWND, WPARAM, LPARAM) { CloseDocument(app, app.tabs.list.Active()); }
void NextTab(App& app, HWND, WPARAM, LPARAM) { CycleTabs(app, true); }
void PreviousTab(App& app, HWND, WPARAM, LPARAM) { CycleTabs(app, false); }

// The command table. Commands of the first kind run whether or not the grid exists; those of
// the second kind need it. Ids in neither table, and grid commands without a grid, go to
// DefWindowProcA, which does nothing with them.
struct ShellCommand {
  UINT id;
  void (*run)(App& app, HWND window, WPARAM wParam, LPARAM lParam);
};
constexpr ShellCommand kShellCommands[] = {
    {IDM_ABOUT, About},
    {IDM_EXIT, Exit},
    {IDM_OPEN, Open},
    {IDM_OPEN_BIN, OpenBin},
    {IDM_HEX_MODE, ViewMode},
    {IDM_DEC_MODE, ViewMode},
    {IDM_BIN_MODE, ViewMode},
    {IDM_TOOLBAR, ToggleToolbar},
    {IDM_SETTINGS, ForwardToGrid},
    {IDM_SET_BUF, ForwardToGrid},
    {IDM_GOTO_PREVIOUS, ForwardToGrid},
    {IDM_PASTE, ForwardToGrid},
    {IDM_COPY, ForwardToGrid},
    {IDM_COPY_AS_C, ForwardToGrid},
    {IDM_COPY_AS_PYTHON, ForwardToGrid},
    {IDM_COPY_AS_BASE64, ForwardToGrid},
    {IDM_COPY_AS_HEX_DUMP, ForwardToGrid},
    {IDM_PASTE_FROM_BASE64, ForwardToGrid},
    {IDM_PASTE_FROM_HEX_DUMP, ForwardToGrid},
    {IDM_CUT, ForwardToGrid},
    {IDM_INSERT_MODE, ForwardToGrid},
    {IDM_DELETE, ForwardToGrid},
    {IDM_UNDO, ForwardToGrid},
    {IDM_REDO, ForwardToGrid},
    {IDM_SELECT_ALL_MENU, SelectAll},
    {IDM_CLOSE_TAB, CloseTab},
    {IDM_NEXT_TAB, NextTab},
    {IDM_PREVIOUS_TAB, PreviousTab},
};

// File > Compare with...: another open document, or another file through the Open dialog, then
// its start offset.
void CompareWith(App& app, GridWindow&, HWND window) {
  std::optional<std::string> path = ChooseComparedDocument(app);
  if (path && path->empty()) path = app.fileDialogs.ChooseOpenFile(app.gridFrame);
  if (!path) {
    FocusGridFrame(app);
    return;
  }
  std::shared_ptr<FileSource> source = FileSource::Open(*path);
  if (!source) {
    ShowUserMessage("Can not open file!", "Error", MB_OK);
    FocusGridFrame(app);
    return;
  }
  CompareOffsetSession session{source->Length(), 0};
  if (DialogBoxParamA(app.instance, MAKEINTRESOURCEA(IDD_COMPARE_OFFSET), window,
                      CompareOffsetDialogProc, reinterpret_cast<LPARAM>(&session)) != IDOK) {
    FocusGridFrame(app);
    return;
  }
  app.comparison.Start(app, std::move(source), session.offset);
}
void NextDifference(App& app, GridWindow&, HWND) { app.comparison.GoToNext(app); }
void PreviousDifference(App& app, GridWindow&, HWND) { app.comparison.GoToPrevious(app); }
void CopyDifferences(App& app, GridWindow&, HWND) { app.comparison.CopyList(app); }
void CloseComparison(App& app, GridWindow&, HWND) { app.comparison.Close(app); }

// Tools > Checksums...: over the selection, or the whole buffer for a one-cell selection.
void ShowChecksums(App& app, GridWindow& g, HWND window) {
  app.gridDialogs.RunChecksums(window, g);
  FocusGridFrame(app);
}

// Tools > Statistics...: the byte values of the same range.
void ShowStatistics(App& app, GridWindow& g, HWND window) {
  app.gridDialogs.RunStatistics(window, g);
  FocusGridFrame(app);
}

// Tools > Strings...: runs of text, listed as they are found.
void ShowStrings(App& app, GridWindow& g, HWND window) {
  app.gridDialogs.RunStrings(window, g);
  FocusGridFrame(app);
}

// Edit > Insert bytes...: the dialog's count of bytes of its value go in at the caret. What
// cannot be made (memory, or a change the user declined to make without undo) changes nothing.
void InsertBytes(App& app, GridWindow& g, HWND window) {
  InsertRequest request;
  if (app.gridDialogs.RunInsertBytes(window, g, &request) &&
      !g.grid.InsertRunAtCaret(request.count, request.value)) {
    ShowUserMessage("The bytes could not be inserted; nothing was changed.", "Insert bytes",
                    MB_OK | MB_ICONWARNING);
  }
  FocusGridFrame(app);
}

// The main window's commands that work on the grid; they run only while there is one.
struct MainGridCommand {
  UINT id;
  void (*run)(App& app, GridWindow& g, HWND window);
};
constexpr MainGridCommand kMainGridCommands[] = {
    {IDM_SAVE, Save},
    {IDM_SAVE_AS, SaveAs},
    {IDM_NEW, NewBuffer},
    {IDM_RELOAD, Reload},
    {IDM_SWAP_BYTES, SwapBytes},
    {IDM_SWAP_NIBBLES, SwapNibbles},
    {IDM_ASCII_VIEW, ToggleAsciiView},
    {IDM_BITMAP, ShowAtlas},
    {IDM_FIND, Find},
    {IDM_FIND_NEXT, FindNext},
    {IDM_FIND_PREVIOUS, FindPrevious},
    {IDM_REPLACE, Replace},
    {IDM_GOTO, GoTo},
    {IDM_INSPECTOR, ToggleInspector},
    {IDM_OVERVIEW, ToggleOverview},
    {IDM_TEXT_ASCII, ChooseEncoding<IDM_TEXT_ASCII>},
    {IDM_TEXT_WINDOWS1252, ChooseEncoding<IDM_TEXT_WINDOWS1252>},
    {IDM_TEXT_OEM437, ChooseEncoding<IDM_TEXT_OEM437>},
    {IDM_TEXT_UTF8, ChooseEncoding<IDM_TEXT_UTF8>},
    {IDM_TEXT_UTF16LE, ChooseEncoding<IDM_TEXT_UTF16LE>},
    {IDM_TEXT_UTF16BE, ChooseEncoding<IDM_TEXT_UTF16BE>},
    {IDM_TEXT_EBCDIC037, ChooseEncoding<IDM_TEXT_EBCDIC037>},
    {IDM_TEXT_OTHER, ChooseEncoding<IDM_TEXT_OTHER>},
    {IDM_CHECKSUMS, ShowChecksums},
    {IDM_STATISTICS, ShowStatistics},
    {IDM_STRINGS, ShowStrings},
    {IDM_COMPARE_WITH, CompareWith},
    {IDM_NEXT_DIFFERENCE, NextDifference},
    {IDM_PREVIOUS_DIFFERENCE, PreviousDifference},
    {IDM_COPY_DIFFERENCES, CopyDifferences},
    {IDM_CLOSE_COMPARISON, CloseComparison},
    {IDM_INSERT_BYTES, InsertBytes},
};

}  // namespace

void CheckPaneEncodingItem(HWND mainWindow, const GridWindow& g) {
  UINT id = IDM_TEXT_OTHER;
  for (const PaneEncodingItem& item : kPaneEncodings)
    if (item.codePage == g.textCodePage) id = item.id;
  CheckMenuRadioItem(GetMenu(mainWindow), IDM_TEXT_ASCII, IDM_TEXT_OTHER, id, MF_BYCOMMAND);
}

bool MayReplaceBuffer(App& app) {
  GridWindow* g = app.grid();
  if (!g) return false;
  const SaveAnswer answer = AskSaveChanges(*g, app.document, app.fileDialogs, app.gridFrame);
  if (answer == SaveAnswer::kSaved) app.comparison.FollowSavedFile(app);
  return answer != SaveAnswer::kCancel;
}

void AddRecentFile(App& app, const char* path) { app.recent.Add(path); }

bool OpenFileIntoGrid(App& app, const char* path, FileReader reader, bool addToRecent) {
  GridWindow* g = app.grid();
  if (!g) return false;
  const FileFormat format = reader == FileReader::kByExtension ? FormatForFileName(path) : FileFormat::kRaw;
  if (!LoadFileAs(*g, app.document, path, format)) return false;
  SetMainTitle(app, path);
  if (addToRecent) AddRecentFile(app, path);
  FocusGridFrame(app);
  return true;
}

LRESULT HandleMainCommand(App& app, HWND window, WPARAM wParam, LPARAM lParam) {
  const BusyScope busy(app.tabs);
  const UINT id = LOWORD(wParam);
  if (id >= IDM_RECENT_FIRST && id <= IDM_RECENT_LAST) {
    OpenRecentFile(app, id - IDM_RECENT_FIRST);
    return 0;
  }
  if (id >= IDM_TAB_FIRST && id <= IDM_TAB_LAST) {  // Ctrl+1..9
    if (const DocumentId doc = app.tabs.list.ForNumberKey(static_cast<int>(id - IDM_TAB_FIRST) + 1))
      SwitchToDocument(app, doc);
    return 0;
  }
  if (RunStructureCommand(app, window, id)) return 0;
  for (const ShellCommand& c : kShellCommands) {
    if (c.id == id) {
      c.run(app, window, wParam, lParam);
      RefreshActiveTab(app);  // a save or a reload changes the mark without a repaint
      return 0;
    }
  }
  if (GridWindow* g = app.grid()) {
    for (const MainGridCommand& c : kMainGridCommands) {
      if (c.id == id) {
        c.run(app, *g, window);
        RefreshActiveTab(app);
        return 0;
      }
    }
  }
  return DefWindowProcA(window, WM_COMMAND, wParam, lParam);
}

}  // namespace orvel
