// The three grid windows: class registration, creation, the frame layout, the message tables
// of frame, header and grid window, the grid's command table and its context menu.
#include <windowsx.h>

#include <algorithm>

#include "core/shell/side_pane.h"
#include "grid/grid_owner.h"
#include "grid/grid_window.h"
#include "grid/inspector_pane.h"
#include "grid/structure_pane.h"
#include "grid/overview_strip.h"
#include "grid/text_encoding.h"
#include "grid/user_message.h"
#include "grid/window_class.h"
#include "resources/resource.h"

namespace orvel {

// Process-wide by nature: RegisterClipboardFormatA gives the same id to every caller for the
// session, and the clipboard code needs it where no grid is at hand (CanPaste).
UINT gridClipboardFormat = 0;

namespace {

void StoreGrid(HWND window, GridWindow* g) {
  SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(g));
}

// Mouse coordinates are signed 16-bit values: negative or beyond the client area during capture.
int32_t PointX(LPARAM lParam) { return GET_X_LPARAM(lParam); }
int32_t PointY(LPARAM lParam) { return GET_Y_LPARAM(lParam); }

// ---- Frame ------------------------------------------------------------------------------

LRESULT OnFrameCreate(HWND frame, const CREATESTRUCTA* cs) {
  HWND grid = CreateWindowExA(0, kGridClass, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, frame,
                              nullptr, cs->hInstance, nullptr);
  // Without its grid window the frame is of no use: its creation fails, so the caller sees
  // that the grid does not exist.
  if (!grid) return -1;
  GridWindow* g = GridFromWindow(grid);
  StoreGrid(frame, g);
  g->header = CreateWindowExA(0, kGridTitleClass, "", WS_CHILD | WS_VISIBLE, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, frame, nullptr,
                              cs->hInstance, nullptr);
  if (g->header) {
    StoreGrid(g->header, g);
    UpdateWindow(g->header);
    UpdateWindow(grid);
  }
  CreateInspectorPane(*g);  // the data inspector: without it the grid works as before
  CreateOverviewStrip(*g);  // the overview strip, likewise; it chains the inspector's observer
  return 0;
}

void OnFramePaint(HWND frame) {
  PAINTSTRUCT ps;
  BeginPaint(frame, &ps);
  EndPaint(frame, &ps);
}

LRESULT CALLBACK FrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  GridWindow* g = GridFromWindow(frame);
  switch (message) {
    case WM_CREATE:
      return OnFrameCreate(frame, reinterpret_cast<CREATESTRUCTA*>(lParam));
    case WM_SIZE:
      if (g) LayoutGridFrame(*g, LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_SETFOCUS:
      if (g) SetFocus(g->window);
      return 0;
    case WM_PAINT:
      OnFramePaint(frame);
      return 0;
    case WM_KEYDOWN:
      return 0;
    case WM_COMMAND:
      return g ? SendMessageA(g->window, WM_COMMAND, wParam, lParam) : 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(frame, message, wParam, lParam);
  }
}

// ---- Header -----------------------------------------------------------------------------

void OnHeaderPaint(HWND header) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(header, &ps);
  if (GridWindow* g = GridFromWindow(header)) PaintHeaderContent(*g, dc);
  EndPaint(header, &ps);
}

LRESULT CALLBACK HeaderProc(HWND header, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
    case WM_SIZE:
      return 0;
    case WM_PAINT:
      OnHeaderPaint(header);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(header, message, wParam, lParam);
  }
}

// ---- Grid window ------------------------------------------------------------------------

LRESULT OnGridCreate(HWND window, const CREATESTRUCTA* cs) {
  return CreateGridState(window, cs->hInstance) ? 0 : -1;
}

void OnGridDestroy(GridWindow* g) {
  if (g) {
    if (g->keepsSettings) SaveGridSettings(*g);
    DestroyGridState(g);
  }
  PostQuitMessage(0);
}

void OnGridSetFocus(GridWindow& g) {
  const GridState& s = g.state();
  CreateCaret(g.window, nullptr, s.charWidth, s.rowHeight);
  g.grid.PlaceCaret();
  ShowCaret(g.window);
}

// A paint is where the store first reads pages of its source; a failure there is told to the
// top-level window once (a question cannot be asked in the middle of a paint).
void TellSourceFailure(GridWindow& g) {
  const bool failed = g.grid.bytes().SourceFailed();
  if (failed && !g.sourceFailureTold)
    PostMessageA(GetAncestor(g.window, GA_ROOT), kSourceFailedMessage, 0, 0);
  g.sourceFailureTold = failed;
}

void OnGridPaint(GridWindow& g) {
  RECT update;
  if (!GetUpdateRect(g.window, &update, TRUE)) return;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(g.window, &ps);
  PaintGridContent(g, dc, update);
  EndPaint(g.window, &ps);
  TellSourceFailure(g);
}

void OnGridPrintClient(GridWindow& g, HDC dc) {
  RECT client;
  GetClientRect(g.window, &client);
  PaintGridContent(g, dc, client);
}

void OnGridCaptureChanged(GridWindow& g, HWND newOwner) {
  if (newOwner != g.window) g.grid.OnCaptureChanged();
}

LRESULT CALLBACK GridProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) return OnGridCreate(window, reinterpret_cast<CREATESTRUCTA*>(lParam));
  GridWindow* g = GridFromWindow(window);
  if (message == WM_DESTROY) {
    OnGridDestroy(g);
    return 0;
  }
  if (!g) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case WM_SIZE:
      g->grid.UpdateScrollRange();
      return 0;
    case WM_ACTIVATE:
      SetFocus(window);
      return 0;
    case WM_SETFOCUS:
      OnGridSetFocus(*g);
      return 0;
    case WM_KILLFOCUS:
      DestroyCaret();
      return 0;
    case WM_PAINT:
      OnGridPaint(*g);
      return 0;
    case WM_PRINTCLIENT:
      OnGridPrintClient(*g, reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_CONTEXTMENU:
      ShowContextMenu(*g, lParam);
      return 0;
    case WM_KEYDOWN:
      g->grid.OnKeyDown(static_cast<int>(wParam));
      return 0;
    case WM_KEYUP:
      g->grid.OnKeyUp(static_cast<int>(wParam));
      return 0;
    case WM_CHAR:
      if (!OnTextPaneChar(*g, static_cast<uint8_t>(wParam))) g->grid.OnChar(static_cast<uint8_t>(wParam));
      return 0;
    case WM_COMMAND:
      HandleGridCommand(*g, wParam, lParam);
      return 0;
    case WM_VSCROLL:
      g->grid.OnVScroll(LOWORD(wParam));
      return 0;
    case WM_INITMENUPOPUP:
      InitContextMenu(*g, reinterpret_cast<HMENU>(wParam));
      return 0;
    case WM_MOUSEMOVE:
      g->grid.OnMouseMove(PointX(lParam), PointY(lParam), (wParam & MK_LBUTTON) != 0);
      return 0;
    case WM_LBUTTONDOWN:
      g->grid.OnLButtonDown(PointX(lParam), PointY(lParam));
      return 0;
    case WM_LBUTTONUP:
      g->grid.OnLButtonUp();
      return 0;
    case WM_LBUTTONDBLCLK:
      g->grid.OnLButtonDblClk(PointX(lParam), PointY(lParam));
      return 0;
    case WM_CAPTURECHANGED:
      OnGridCaptureChanged(*g, reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_COPY:
      CopySelection(*g);
      return 0;
    case WM_PASTE:
      PasteClipboard(*g);
      return 0;
    case WM_DESTROYCLIPBOARD:
      g->clipboardBlock = nullptr;  // the block belongs to the clipboard, which frees it
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

// Word 0 of each of the three windows holds the GridWindow; word 1 is unused.
constexpr int kGridWindowBytes = 2 * sizeof(LONG_PTR);

// ---- Grid command table ------------------------------------------------------------------

// The Settings dialog through the owner, then everything that may follow a new font, colours
// or column counts.
void RunSettings(GridWindow& g, UINT) {
  if (!g.owner || !g.owner->RunSettingsDialog(g)) return;
  RebuildAtlas(g);
  g.grid.SetViewMode(g.state().viewMode);
  RECT client;
  GetClientRect(g.frame, &client);
  SendMessageA(g.frame, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  InvalidateRect(g.window, nullptr, TRUE);
  SetFocus(g.window);
}

void RunFill(GridWindow& g, UINT) {
  if (!g.owner) return;
  g.owner->RunFillDialog(g);
  SetFocus(g.window);
}

void SwitchViewMode(GridWindow& g, UINT id) {
  g.grid.SetViewMode(static_cast<int>(id - IDM_HEX_MODE));
  RebuildAtlas(g);
  g.grid.PlaceCaret();
}

void DoNothing(GridWindow&, UINT) {}

// Find, Replace and Go to belong to the application, which owns their dialogs: their keys,
// which reach the grid while it has the focus, go on to the grid's top-level window.
void PassToTopLevel(GridWindow& g, UINT id) {
  SendMessageA(GetAncestor(g.window, GA_ROOT), WM_COMMAND, id, 0);
}

// The grid window's own commands by id (its context menu and keys, and those the main
// window passes on). The bookmark commands act at the caret.
struct GridWindowCommand {
  UINT id;
  void (*run)(GridWindow& g, UINT id);
};
constexpr GridWindowCommand kGridWindowCommands[] = {
    {IDM_SETTINGS, RunSettings},
    {IDM_HEX_MODE, SwitchViewMode},
    {IDM_DEC_MODE, SwitchViewMode},
    {IDM_BIN_MODE, SwitchViewMode},
    {IDM_SET_BUF, DoNothing},
    {IDM_FILL_SELECTION, RunFill},
    {IDM_TOGGLE_BOOKMARK, [](GridWindow& g, UINT) { g.grid.ToggleBookmark(g.state().caret); }},
    {IDM_NEXT_BOOKMARK, [](GridWindow& g, UINT) { g.grid.GoToNextBookmark(g.state().caret); }},
    {IDM_PRIOR_BOOKMARK, [](GridWindow& g, UINT) { g.grid.GoToPriorBookmark(g.state().caret); }},
    {IDM_CLEAR_ROW_BOOKMARKS,
     [](GridWindow& g, UINT) { g.grid.ClearRowBookmarks(g.state().caret); }},
    {IDM_CLEAR_ALL_BOOKMARKS, [](GridWindow& g, UINT) { g.grid.ClearAllBookmarks(); }},
    {IDM_GOTO_PREVIOUS, [](GridWindow& g, UINT) { g.grid.GoToPreviousPosition(); }},
    {IDM_PASTE, [](GridWindow& g, UINT) { PasteClipboard(g); }},
    {IDM_SELECT_ALL, [](GridWindow& g, UINT) { g.grid.SelectAll(); }},
    {IDM_COPY, [](GridWindow& g, UINT) { CopySelection(g); }},
    {IDM_COPY_AS_C, [](GridWindow& g, UINT) { CopySelectionAs(g, CopyFormat::kCArray); }},
    {IDM_COPY_AS_PYTHON, [](GridWindow& g, UINT) { CopySelectionAs(g, CopyFormat::kPython); }},
    {IDM_COPY_AS_BASE64, [](GridWindow& g, UINT) { CopySelectionAs(g, CopyFormat::kBase64); }},
    {IDM_COPY_AS_HEX_DUMP, [](GridWindow& g, UINT) { CopySelectionAs(g, CopyFormat::kHexDump); }},
    {IDM_PASTE_FROM_BASE64,
     [](GridWindow& g, UINT) { PasteClipboardFrom(g, PasteFormat::kBase64); }},
    {IDM_PASTE_FROM_HEX_DUMP,
     [](GridWindow& g, UINT) { PasteClipboardFrom(g, PasteFormat::kHexDump); }},
    {IDM_CUT, [](GridWindow& g, UINT) { CutSelection(g); }},
    {IDM_FIND, PassToTopLevel},
    {IDM_FIND_NEXT, PassToTopLevel},
    {IDM_FIND_PREVIOUS, PassToTopLevel},
    {IDM_REPLACE, PassToTopLevel},
    {IDM_GOTO, PassToTopLevel},
    {IDM_NEXT_DIFFERENCE, PassToTopLevel},
    {IDM_PREVIOUS_DIFFERENCE, PassToTopLevel},
    {IDM_INSERT_MODE, [](GridWindow& g, UINT) { g.grid.SetInsertMode(!g.grid.InsertMode()); }},
    {IDM_DELETE, [](GridWindow& g, UINT) { g.grid.DeleteSelection(); }},
    {IDM_INSERT_BYTES, PassToTopLevel},
    {IDM_UNDO, [](GridWindow& g, UINT) { g.grid.Undo(); }},
    {IDM_REDO, [](GridWindow& g, UINT) { g.grid.Redo(); }},
    // Ctrl+I: the main window shows or hides the data inspector and checks its menu item.
    {IDM_INSPECTOR,
     [](GridWindow& g, UINT id) { SendMessageA(GetParent(g.frame), WM_COMMAND, id, 0); }},
};

void EnableItem(HMENU popup, UINT id, bool enabled) {
  EnableMenuItem(popup, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

}  // namespace

void SendSourceFailure(GridWindow& g) {
  if (!g.grid.bytes().SourceFailed() || g.sourceFailureTold) return;
  g.sourceFailureTold = true;
  SendMessageA(GetAncestor(g.window, GA_ROOT), kSourceFailedMessage, 0, 0);
}

ATOM RegisterGridClasses(HINSTANCE instance) {
  gridClipboardFormat = RegisterClipboardFormatA(kGridClipboardFormatName);
  if (gridClipboardFormat == 0) {
    ShowUserMessage("Can not regester clipboard format!", "Error", MB_OK);
    return 0;
  }
  RegisterWindowClass(instance, kGridFrameClass, FrameProc, CS_HREDRAW | CS_VREDRAW,
                      kGridWindowBytes, nullptr);
  RegisterWindowClass(instance, kGridTitleClass, HeaderProc, CS_HREDRAW | CS_VREDRAW,
                      kGridWindowBytes, reinterpret_cast<HBRUSH>(COLOR_MENU + 1));
  return RegisterWindowClass(instance, kGridClass, GridProc, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS,
                             kGridWindowBytes, nullptr);
}

HWND CreateGridFrame(HINSTANCE instance, HWND parent, int x, int y, int width, int height,
                     GridOwner* owner) {
  RegisterGridClasses(instance);
  HWND frame = CreateWindowExA(WS_EX_CLIENTEDGE, kGridFrameClass, "", WS_CHILD | WS_VISIBLE, x,
                               y, width, height, parent, nullptr, instance, nullptr);
  if (!frame) return nullptr;
  if (GridWindow* g = GridFromWindow(frame)) g->owner = owner;
  UpdateWindow(frame);
  return frame;
}

void LayoutGridFrame(GridWindow& g, int width, int height) {
  const int32_t rh = g.state().rowHeight;
  const int32_t lw = g.state().lineWidth;
  // The data inspector and the structure pane, when shown, take their share at the right;
  // both shown, they are stacked in one column, the inspector's rows on top.
  const bool inspector = IsInspectorShown(g), structure = IsStructureShown(g);
  int32_t paneWidth = inspector ? InspectorPreferredWidth(g) : 0;
  if (structure) paneWidth = std::max(paneWidth, StructurePreferredWidth(g));
  const FrameSplit split = SplitFrame(width, paneWidth, inspector || structure);
  if (g.header) MoveWindow(g.header, 0, 0, split.gridWidth, rh + lw, TRUE);
  // The grid window reaches one line below the frame's client area; the overview strip, when
  // shown, stands between its scroll bar and the side panes.
  const int strip = OverviewStripWidth(g);
  const int gridWidth = std::max(split.gridWidth - strip, 0);
  MoveWindow(g.window, 0, rh + lw, gridWidth, height - rh, TRUE);
  PlaceOverview(g, gridWidth, rh + lw, height - rh - lw);
  const int inspectorHeight =
      inspector && structure ? std::min<int>(InspectorContentHeight(g), height / 2) : height;
  PlaceInspector(g, split, inspectorHeight);
  const int structureTop = inspector ? inspectorHeight : 0;
  PlaceStructure(g, split.paneLeft, structureTop, split.paneWidth,
                 std::max(height - structureTop, 0));
}

void ApplyGridDpi(GridWindow& g, int32_t dpi) {
  g.grid.SetDpi(dpi);
  SetGridFont(g, g.fontDescription);  // when it cannot be made anew, the old font stays
  RebuildAtlas(g);
  if (g.inspector) g.inspector->SetDpi(g.grid.Dpi());
  if (g.structure) g.structure->SetDpi(g.grid.Dpi());
  RECT client;
  GetClientRect(g.frame, &client);
  LayoutGridFrame(g, client.right, client.bottom);
  g.grid.UpdateScrollRange();
  if (GetFocus() == g.window) {  // the caret takes the new cell size
    DestroyCaret();
    OnGridSetFocus(g);
  }
  InvalidateRect(g.header, nullptr, TRUE);
  InvalidateRect(g.window, nullptr, TRUE);
}

void HandleGridCommand(GridWindow& g, WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // The tab keys (Ctrl+W, Ctrl+Tab, Ctrl+1..9) belong to the window that holds the tabs.
  if (id >= IDM_CLOSE_TAB && id <= IDM_TAB_LAST) {
    PassToTopLevel(g, id);
    return;
  }
  for (const GridWindowCommand& c : kGridWindowCommands) {
    if (c.id == id) {
      c.run(g, id);
      return;
    }
  }
  DefWindowProcA(g.window, WM_COMMAND, wParam, lParam);
}

void ShowContextMenu(GridWindow& g, LPARAM lParam) {
  HMENU menu = LoadMenuA(g.instance, MAKEINTRESOURCEA(IDR_CONTEXT_MENU));
  if (!menu) return;
  TrackPopupMenu(GetSubMenu(menu, 0), TPM_RIGHTBUTTON, PointX(lParam), PointY(lParam), 0,
                 g.window, nullptr);
  DestroyMenu(menu);
}

void InitContextMenu(GridWindow& g, HMENU popup) {
  const Grid& grid = g.grid;
  const int64_t caret = g.state().caret;
  EnableItem(popup, IDM_PASTE, CanPaste());
  EnableItem(popup, IDM_NEXT_BOOKMARK, grid.NextBookmark(caret) != -1);
  EnableItem(popup, IDM_PRIOR_BOOKMARK, grid.PriorBookmark(caret) != -1);
  EnableItem(popup, IDM_CLEAR_ROW_BOOKMARKS, grid.RowHasBookmark(caret));
  EnableItem(popup, IDM_CLEAR_ALL_BOOKMARKS, grid.BookmarkCount() != 0);
}

}  // namespace orvel
