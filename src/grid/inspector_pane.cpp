// The data inspector pane: its window class, creation and settings, its layout inside the
// grid frame, double-buffered painting of the rows, the byte-order switches, "Copy all", the
// in-place value editor and the drag of its left edge.
#include "grid/inspector_pane.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "grid/grid_window.h"
#include "grid/settings_file.h"
#include "grid/user_message.h"
#include "grid/window_class.h"
#include "resources/resource.h"

namespace orvel {

namespace {

constexpr char kSettingsSection[] = "Grid param";
constexpr int kEdgeWidth = 4;  // the draggable left edge
constexpr int kPad = 8;
// Posted by the editor when it loses the focus: the edit ends unless it already has.
constexpr UINT kEndEditMessage = WM_APP + 0x131;

InspectorPane* PaneOf(HWND window) {
  return reinterpret_cast<InspectorPane*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// The grid of the frame the pane sits in; nullptr once the grid is gone (the frame's word 0
// is cleared when the grid record is freed).
GridWindow* GridOf(const InspectorPane& p) { return GridFromWindow(GetParent(p.window)); }

InspectorPane::Shown Capture(const InspectorPane& p, const GridWindow& g) {
  const GridState& s = g.grid.state();
  InspectorPane::Shown now;
  now.buffer = s.dataBuffer.get();
  now.length = s.dataLength;
  now.caret = s.caret;
  now.order = p.order;
  if (s.caret >= 0 && s.caret < s.dataLength) {
    const int64_t n = std::min<int64_t>(8, int64_t{s.dataLength} - s.caret);
    std::memcpy(now.bytes, s.dataBuffer.get() + s.caret, static_cast<size_t>(n));
  }
  return now;
}

RECT RowsRect(const InspectorPane& p) {
  RECT r;
  GetClientRect(p.window, &r);
  r.top = p.rowsTop;
  return r;
}

// The grid's change observer: the values are invalidated, without erase, only when the bytes
// they decode, the caret or the byte order changed. The names beside them never change.
void OnGridChanged(InspectorPane& p) {
  if (!p.shown) return;
  GridWindow* g = GridOf(p);
  if (!g) return;
  const InspectorPane::Shown now = Capture(p, *g);
  if (now == p.shownState) return;
  p.shownState = now;
  RECT values = RowsRect(p);
  values.left = kEdgeWidth + p.nameWidth;
  InvalidateRect(p.window, &values, FALSE);
}

// Every row, names and selection included.
void InvalidateRows(InspectorPane& p) {
  if (GridWindow* g = GridOf(p)) p.shownState = Capture(p, *g);
  const RECT rows = RowsRect(p);
  InvalidateRect(p.window, &rows, FALSE);
}

void FreeBackBuffer(InspectorPane& p) {
  if (p.backDc) {
    SelectObject(p.backDc, p.backOld);
    DeleteDC(p.backDc);
  }
  if (p.backBitmap) DeleteObject(p.backBitmap);
  p.backDc = nullptr;
  p.backBitmap = nullptr;
  p.backSize = SIZE{0, 0};
}

// The off-screen picture of the pane's size, made again only when the size changed.
HDC BackBuffer(InspectorPane& p, HDC screen, const RECT& client) {
  if (p.backDc && p.backSize.cx == client.right && p.backSize.cy == client.bottom) return p.backDc;
  FreeBackBuffer(p);
  p.backDc = CreateCompatibleDC(screen);
  p.backBitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
  if (!p.backDc || !p.backBitmap) {
    FreeBackBuffer(p);
    return nullptr;
  }
  p.backOld = SelectObject(p.backDc, p.backBitmap);
  p.backSize = SIZE{client.right, client.bottom};
  return p.backDc;
}

// ---- Layout -------------------------------------------------------------------------------

int TextWidth(HDC dc, const char* text) {
  SIZE size{};
  GetTextExtentPoint32A(dc, text, lstrlenA(text), &size);
  return size.cx;
}

HWND MakeChild(HWND parent, const char* cls, const char* text, DWORD style, int id, HFONT font) {
  HWND w = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(parent, GWLP_HINSTANCE)),
                           nullptr);
  if (w) SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return w;
}

// The switches on the first line, "Copy all" on the second, the rows below; all measured
// with the pane's font.
void LayoutPane(InspectorPane& p) {
  HDC dc = GetDC(p.window);
  HGDIOBJ old = SelectObject(dc, p.font);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  const int lineHeight = tm.tmHeight + 8;
  p.rowHeight = tm.tmHeight + 4;
  p.nameWidth = 0;
  for (int i = 0; i < kInspectorTypeCount; ++i)
    p.nameWidth =
        std::max(p.nameWidth, TextWidth(dc, InspectorTypeName(static_cast<InspectorType>(i))));
  p.nameWidth += 2 * kPad;
  const int littleWidth = TextWidth(dc, "Little endian") + 24;
  const int bigWidth = TextWidth(dc, "Big endian") + 24;
  const int copyWidth = TextWidth(dc, "Copy all") + 24;
  SelectObject(dc, old);
  ReleaseDC(p.window, dc);

  const int x = kEdgeWidth + kPad;
  MoveWindow(p.littleEndian, x, 4, littleWidth, lineHeight, TRUE);
  MoveWindow(p.bigEndian, x + littleWidth + kPad, 4, bigWidth, lineHeight, TRUE);
  MoveWindow(p.copyAll, x, 8 + lineHeight, copyWidth, lineHeight, TRUE);
  p.rowsTop = 8 + 2 * lineHeight + 6;
}

void CheckOrderSwitches(InspectorPane& p) {
  SendMessageA(p.littleEndian, BM_SETCHECK,
               p.order == ByteOrder::kLittle ? BST_CHECKED : BST_UNCHECKED, 0);
  SendMessageA(p.bigEndian, BM_SETCHECK, p.order == ByteOrder::kBig ? BST_CHECKED : BST_UNCHECKED,
               0);
}

// ---- Settings -----------------------------------------------------------------------------

void LoadPaneSettings(InspectorPane& p) {
  const auto read = [](const char* key, int fallback) {
    return static_cast<int>(GetPrivateProfileIntA(kSettingsSection, key, fallback, kSettingsFile));
  };
  p.preferredWidth = StoredPaneWidth(read(kInspectorWidthKey, kDefaultPaneWidth));
  p.order = read(kInspectorBigEndianKey, 0) == 1 ? ByteOrder::kBig : ByteOrder::kLittle;
  p.shown = read(kInspectorShownKey, 0) == 1;
}

void SavePaneSettings(const InspectorPane& p) {
  const auto write = [](const char* key, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    WritePrivateProfileStringA(kSettingsSection, key, text, kSettingsFile);
  };
  write(kInspectorWidthKey, p.preferredWidth);
  write(kInspectorBigEndianKey, p.order == ByteOrder::kBig ? 1 : 0);
  write(kInspectorShownKey, p.shown ? 1 : 0);
}

// ---- Editing ------------------------------------------------------------------------------

RECT ValueRect(const InspectorPane& p, int32_t row) {
  RECT r = InspectorRowRect(p, row);
  r.left = kEdgeWidth + p.nameWidth;
  return r;
}

std::string TooFewBytesText(InspectorType type) {
  std::string text = "Not enough bytes after the caret for ";
  text += InspectorTypeName(type);
  text += ".";
  return text;
}

void EndEdit(InspectorPane& p, bool focusPane) {
  HWND edit = p.edit;
  if (!edit) return;
  p.edit = nullptr;
  p.editRow = -1;
  if (focusPane && GetFocus() == edit) SetFocus(p.window);
  DestroyWindow(edit);
  InvalidateRows(p);
}

// Commands that the accelerators turn the editor's keys into come back to it as the keys'
// usual edit-control meaning; Esc ends the edit; the inspector's own command goes to the pane.
bool OnEditorCommand(InspectorPane& p, HWND edit, WPARAM wParam) {
  switch (LOWORD(wParam)) {
    case IDM_INSPECTOR: SendMessageA(p.window, WM_COMMAND, wParam, 0); return true;
    case IDM_GOTO_PREVIOUS: EndEdit(p, true); return true;
    case IDM_COPY: SendMessageA(edit, WM_COPY, 0, 0); return true;
    case IDM_CUT: SendMessageA(edit, WM_CUT, 0, 0); return true;
    case IDM_PASTE: SendMessageA(edit, WM_PASTE, 0, 0); return true;
    case IDM_SELECT_ALL: SendMessageA(edit, EM_SETSEL, 0, -1); return true;
    default: return false;
  }
}

// Enter writes the edited value, Esc ends the edit; false for the other keys.
bool OnEditorKeyDown(InspectorPane& p, WPARAM key) {
  switch (key) {
    case VK_RETURN:
      if (GridWindow* g = GridOf(p)) CommitInspectorEdit(*g);
      return true;
    case VK_ESCAPE: EndEdit(p, true); return true;
    default: return false;
  }
}

// The edit ends once the focus has settled elsewhere (the pane checks on the posted message).
void OnEditorKillFocus(InspectorPane& p, HWND edit) {
  if (!p.answering) PostMessageA(p.window, kEndEditMessage, 0, reinterpret_cast<LPARAM>(edit));
}

LRESULT CALLBACK EditorProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto base = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(edit, GWLP_USERDATA));
  InspectorPane* p = PaneOf(GetParent(edit));
  switch (message) {
    case WM_KEYDOWN:
      if (p && OnEditorKeyDown(*p, wParam)) return 0;
      break;
    case WM_CHAR:
      if (wParam == '\r' || wParam == 27) return 0;  // no beep for the keys handled above
      break;
    case WM_COMMAND:
      if (p && lParam == 0 && OnEditorCommand(*p, edit, wParam)) return 0;
      break;
    case WM_KILLFOCUS:
      if (p) OnEditorKillFocus(*p, edit);
      break;
    default: break;
  }
  return base ? CallWindowProcA(base, edit, message, wParam, lParam)
              : DefWindowProcA(edit, message, wParam, lParam);
}

// ---- Window procedure ---------------------------------------------------------------------

void OnPanePaint(InspectorPane& p) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(p.window, &ps);
  RECT client;
  GetClientRect(p.window, &client);
  if (client.right > 0 && client.bottom > 0) {
    // Drawn off screen and copied in one piece, so the rows never show half painted.
    if (HDC back = BackBuffer(p, dc, client)) {
      PaintInspectorContent(p, back, client);
      const RECT& u = ps.rcPaint;
      BitBlt(dc, u.left, u.top, u.right - u.left, u.bottom - u.top, back, u.left, u.top, SRCCOPY);
    } else {
      PaintInspectorContent(p, dc, client);
    }
  }
  EndPaint(p.window, &ps);
}

void SelectRow(InspectorPane& p, int32_t row) {
  if (row < 0 || row >= kInspectorTypeCount || row == p.selectedRow) return;
  p.selectedRow = row;
  InvalidateRows(p);
}

void OnPaneKeyDown(InspectorPane& p, WPARAM key) {
  switch (key) {
    case VK_UP: SelectRow(p, p.selectedRow - 1); break;
    case VK_DOWN: SelectRow(p, p.selectedRow + 1); break;
    case VK_HOME: SelectRow(p, 0); break;
    case VK_END: SelectRow(p, kInspectorTypeCount - 1); break;
    case VK_F2:
    case VK_RETURN:
      if (GridWindow* g = GridOf(p))
        BeginInspectorEdit(*g, static_cast<InspectorType>(p.selectedRow));
      break;
    default: break;
  }
}

void OnPaneButtonDown(InspectorPane& p, int x, int y) {
  if (x < kEdgeWidth) {
    p.dragging = true;
    SetCapture(p.window);
    return;
  }
  SelectRow(p, RowAt(y, p.rowsTop, p.rowHeight, kInspectorTypeCount));
  SetFocus(p.window);
}

void OnPaneDoubleClick(InspectorPane& p, int x, int y) {
  const int32_t row = RowAt(y, p.rowsTop, p.rowHeight, kInspectorTypeCount);
  if (x < kEdgeWidth || row < 0) return;
  SelectRow(p, row);
  const auto type = static_cast<InspectorType>(row);
  if (GridWindow* g = GridOf(p); g && IsEditableType(type)) BeginInspectorEdit(*g, type);
}

void OnPaneMouseMove(InspectorPane& p, int x) {
  if (!p.dragging) return;
  GridWindow* g = GridOf(p);
  if (!g) return;
  POINT pt{x, 0};
  MapWindowPoints(p.window, g->frame, &pt, 1);
  RECT frame;
  GetClientRect(g->frame, &frame);
  SetInspectorPreferredWidth(*g, PaneWidthForEdge(frame.right, pt.x));
}

bool OnPaneSetCursor(InspectorPane& p, LPARAM lParam) {
  if (LOWORD(lParam) != HTCLIENT) return false;
  POINT pt;
  GetCursorPos(&pt);
  ScreenToClient(p.window, &pt);
  if (pt.x >= kEdgeWidth && !p.dragging) return false;
  SetCursor(LoadCursorA(nullptr, IDC_SIZEWE));
  return true;
}

// Commands from the switches and the button, and the accelerators' commands while the pane
// has the focus: Ctrl+C copies all rows, Esc goes back to the grid, Ctrl+I goes to the main
// window, every other command to the grid as if it had the focus.
void OnPaneCommand(InspectorPane& p, WPARAM wParam, LPARAM lParam) {
  GridWindow* g = GridOf(p);
  if (!g) return;
  const WORD id = LOWORD(wParam);
  if (lParam != 0) {
    if (HIWORD(wParam) != BN_CLICKED) return;
    if (id == IDC_INSPECTOR_LITTLE) SetInspectorByteOrder(*g, ByteOrder::kLittle);
    if (id == IDC_INSPECTOR_BIG) SetInspectorByteOrder(*g, ByteOrder::kBig);
    if (id == IDC_INSPECTOR_COPY) CopyInspectorText(*g);
    return;
  }
  switch (id) {
    case IDM_COPY: CopyInspectorText(*g); break;
    case IDM_GOTO_PREVIOUS: SetFocus(g->window); break;
    case IDM_INSPECTOR: SendMessageA(GetParent(g->frame), WM_COMMAND, wParam, 0); break;
    default: SendMessageA(g->window, WM_COMMAND, wParam, lParam); break;
  }
}

LRESULT OnRowPoint(const InspectorPane& p, WPARAM row) {
  if (row >= static_cast<WPARAM>(kInspectorTypeCount)) return 0;
  const RECT r = ValueRect(p, static_cast<int32_t>(row));
  return MAKELRESULT((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void OnPaneDestroy(InspectorPane* p) {
  SavePaneSettings(*p);
  FreeBackBuffer(*p);
  if (GridWindow* g = GridOf(*p)) {
    g->inspector = nullptr;
    g->onGridChanged = nullptr;
  }
  SetWindowLongPtrA(p->window, GWLP_USERDATA, 0);
  delete p;
}

LRESULT CALLBACK PaneProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  InspectorPane* p = PaneOf(window);
  if (!p) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case WM_PAINT: OnPanePaint(*p); return 0;
    case WM_ERASEBKGND: return 1;  // the paint covers every pixel
    case WM_SIZE: InvalidateRect(window, nullptr, FALSE); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRows(*p); return 0;
    case WM_KEYDOWN: OnPaneKeyDown(*p, wParam); return 0;
    case WM_LBUTTONDOWN: OnPaneButtonDown(*p, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_LBUTTONDBLCLK:
      OnPaneDoubleClick(*p, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_MOUSEMOVE: OnPaneMouseMove(*p, GET_X_LPARAM(lParam)); return 0;
    case WM_LBUTTONUP:
      if (p->dragging) ReleaseCapture();
      return 0;
    case WM_CAPTURECHANGED: p->dragging = false; return 0;
    case WM_SETCURSOR:
      if (OnPaneSetCursor(*p, lParam)) return TRUE;
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_COMMAND: OnPaneCommand(*p, wParam, lParam); return 0;
    case kEndEditMessage:
      if (p->edit && p->edit == reinterpret_cast<HWND>(lParam) && GetFocus() != p->edit)
        EndEdit(*p, false);
      return 0;
    case kInspectorRowPointMessage: return OnRowPoint(*p, wParam);
    case WM_DESTROY: OnPaneDestroy(p); return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

void RelayoutFrame(GridWindow& g) {
  RECT client;
  GetClientRect(g.frame, &client);
  LayoutGridFrame(g, client.right, client.bottom);
}

}  // namespace

bool IsAnsiCharacter(uint8_t byte) {
  if (IsDBCSLeadByte(byte)) return false;  // half of a character of a double-byte code page
  wchar_t wide = 0;
  const char narrow = static_cast<char>(byte);
  return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &narrow, 1, &wide, 1) == 1;
}

InspectorPane* CreateInspectorPane(GridWindow& g) {
  RegisterWindowClass(g.instance, kInspectorClass, PaneProc, CS_DBLCLKS, 0, nullptr);
  auto* p = new (std::nothrow) InspectorPane;
  if (!p) return nullptr;
  LoadPaneSettings(*p);
  p->window = CreateWindowExA(0, kInspectorClass, "", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 0, 0,
                              g.frame, nullptr, g.instance, nullptr);
  if (!p->window) {
    delete p;
    return nullptr;
  }
  SetWindowLongPtrA(p->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(p));
  p->font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  p->littleEndian = MakeChild(p->window, "BUTTON", "Little endian", BS_RADIOBUTTON,
                              IDC_INSPECTOR_LITTLE, p->font);
  p->bigEndian =
      MakeChild(p->window, "BUTTON", "Big endian", BS_RADIOBUTTON, IDC_INSPECTOR_BIG, p->font);
  p->copyAll =
      MakeChild(p->window, "BUTTON", "Copy all", BS_PUSHBUTTON, IDC_INSPECTOR_COPY, p->font);
  LayoutPane(*p);
  CheckOrderSwitches(*p);
  g.inspector = p;
  g.onGridChanged = [p] { OnGridChanged(*p); };
  if (p->shown) ShowWindow(p->window, SW_SHOWNA);
  return p;
}

bool IsInspectorShown(const GridWindow& g) { return g.inspector && g.inspector->shown; }

int32_t InspectorPreferredWidth(const GridWindow& g) {
  return g.inspector ? g.inspector->preferredWidth : kDefaultPaneWidth;
}

void ShowInspector(GridWindow& g, bool show) {
  InspectorPane* p = g.inspector;
  if (!p || p->shown == show) return;
  if (!show) {
    const HWND focus = GetFocus();
    const bool hadFocus = focus && (focus == p->window || IsChild(p->window, focus));
    EndEdit(*p, false);
    if (hadFocus) SetFocus(g.window);
  }
  p->shown = show;
  ShowWindow(p->window, show ? SW_SHOWNA : SW_HIDE);
  RelayoutFrame(g);
  if (show) InvalidateRows(*p);
}

void SetInspectorPreferredWidth(GridWindow& g, int32_t width) {
  if (!g.inspector) return;
  g.inspector->preferredWidth = std::clamp(width, kMinPaneWidth, kMaxPaneWidth);
  RelayoutFrame(g);
}

void SetInspectorByteOrder(GridWindow& g, ByteOrder order) {
  InspectorPane* p = g.inspector;
  if (!p) return;
  p->order = order;
  CheckOrderSwitches(*p);
  OnGridChanged(*p);
}

void PlaceInspector(GridWindow& g, const FrameSplit& split, int height) {
  InspectorPane* p = g.inspector;
  if (!p) return;
  if (p->edit) {  // the editor stays over its row
    const RECT r = ValueRect(*p, p->editRow);
    MoveWindow(p->edit, r.left, r.top, split.paneWidth - r.left - 2, r.bottom - r.top, TRUE);
  }
  MoveWindow(p->window, split.paneLeft, 0, split.paneWidth, height, TRUE);
}

std::vector<InspectorRow> InspectorRows(GridWindow& g) {
  const GridState& s = g.state();
  const ByteOrder order = g.inspector ? g.inspector->order : ByteOrder::kLittle;
  const size_t length = s.dataLength > 0 ? static_cast<size_t>(s.dataLength) : 0;
  return InspectBytes(s.dataBuffer.get(), length, s.caret, order, &IsAnsiCharacter);
}

std::string InspectorText(GridWindow& g) { return InspectorCopyText(InspectorRows(g)); }

bool CopyInspectorText(GridWindow& g) {
  const std::string text = InspectorText(g);
  HWND owner = g.inspector ? g.inspector->window : g.window;
  switch (PutTextOnClipboard(owner, text)) {
    case ClipboardTextResult::kPlaced: return true;
    case ClipboardTextResult::kNotOpened:
      ShowUserMessage("Can not open the clipboard.", "Error", MB_OK);
      return false;
    case ClipboardTextResult::kNotTaken: break;
  }
  ShowUserMessage("Can not put the rows on the clipboard.", "Error", MB_OK);
  return false;
}

RECT InspectorRowRect(const InspectorPane& p, int32_t row) {
  RECT client;
  GetClientRect(p.window, &client);
  const int top = p.rowsTop + row * p.rowHeight;
  return RECT{kEdgeWidth, top, client.right, top + p.rowHeight};
}

bool BeginInspectorEdit(GridWindow& g, InspectorType type) {
  InspectorPane* p = g.inspector;
  if (!p || !p->shown || !IsEditableType(type)) return false;
  const GridState& s = g.state();
  if (!FitsAt(type, static_cast<size_t>(std::max(s.dataLength, 0)), s.caret)) {
    ShowUserMessage(TooFewBytesText(type).c_str(), "Error", MB_OK);
    return false;
  }
  EndEdit(*p, false);
  const int32_t row = static_cast<int32_t>(type);
  p->selectedRow = row;
  p->editRow = row;
  const std::string value = InspectorRows(g)[static_cast<size_t>(row)].value;
  const RECT r = ValueRect(*p, row);
  RECT client;
  GetClientRect(p->window, &client);
  p->edit = CreateWindowExA(
      0, "EDIT", value.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, r.left, r.top,
      client.right - r.left - 2, r.bottom - r.top, p->window,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_INSPECTOR_EDIT)), g.instance, nullptr);
  if (!p->edit) {
    p->editRow = -1;
    return false;
  }
  SendMessageA(p->edit, WM_SETFONT, reinterpret_cast<WPARAM>(p->font), FALSE);
  SetWindowLongPtrA(
      p->edit, GWLP_USERDATA,
      SetWindowLongPtrA(p->edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditorProc)));
  SendMessageA(p->edit, EM_SETSEL, 0, -1);
  SetFocus(p->edit);
  InvalidateRows(*p);
  return true;
}

bool CommitInspectorEdit(GridWindow& g) {
  InspectorPane* p = g.inspector;
  if (!p || !p->edit) return false;
  const auto type = static_cast<InspectorType>(p->editRow);
  char text[256] = {};
  GetWindowTextA(p->edit, text, sizeof text);
  const EncodedValue value = EncodeInspectorValue(type, text, p->order);
  const GridState& s = g.state();
  std::string refusal = value.error;
  if (value.ok && !FitsAt(type, static_cast<size_t>(std::max(s.dataLength, 0)), s.caret))
    refusal = TooFewBytesText(type);
  if (!refusal.empty()) {
    // The message box takes the focus; the editor stays open for a corrected value.
    p->answering = true;
    ShowUserMessage(refusal.c_str(), "Error", MB_OK);
    p->answering = false;
    if (p->edit) {
      SetFocus(p->edit);
      SendMessageA(p->edit, EM_SETSEL, 0, -1);
    }
    return false;
  }
  // A typed edit of the caret cell ends here with the digits typed so far, so that a later
  // Esc in the grid cannot put the cell's old byte back over the written value.
  g.grid.EndTypedEdit();
  const bool written = g.grid.ReplaceBytes(s.caret, value.bytes, value.size);
  EndEdit(*p, true);
  return written;
}

void CancelInspectorEdit(GridWindow& g) {
  if (g.inspector) EndEdit(*g.inspector, true);
}

void PaintInspectorContent(InspectorPane& p, HDC dc, const RECT& client) {
  // The left edge, the strip of the switches, and the rows on the window colour.
  RECT edge{0, 0, kEdgeWidth, client.bottom};
  FillRect(dc, &edge, GetSysColorBrush(COLOR_BTNFACE));
  RECT line{0, 0, 1, client.bottom};
  FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
  RECT strip{kEdgeWidth, 0, client.right, p.rowsTop};
  FillRect(dc, &strip, GetSysColorBrush(COLOR_BTNFACE));
  RECT rowsArea{kEdgeWidth, p.rowsTop, client.right, client.bottom};
  FillRect(dc, &rowsArea, GetSysColorBrush(COLOR_WINDOW));

  GridWindow* g = GridOf(p);
  if (!g) return;
  const InspectorPane::Shown now = Capture(p, *g);
  if (p.paintedRows.empty() || !(now == p.paintedState)) {
    p.paintedRows = InspectorRows(*g);  // the rows depend on nothing but what Capture holds
    p.paintedState = now;
  }
  const std::vector<InspectorRow>& rows = p.paintedRows;
  const bool focused = GetFocus() == p.window;
  HGDIOBJ oldFont = SelectObject(dc, p.font);
  SetBkMode(dc, TRANSPARENT);
  for (int32_t i = 0; i < kInspectorTypeCount; ++i) {
    RECT r = InspectorRowRect(p, i);
    if (r.top >= client.bottom) break;
    COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    if (i == p.selectedRow) {
      FillRect(dc, &r, GetSysColorBrush(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
      if (focused) text = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    SetTextColor(dc, text);
    const InspectorRow& row = rows[static_cast<size_t>(i)];
    RECT name{r.left + kPad, r.top, r.left + p.nameWidth, r.bottom};
    DrawTextA(dc, InspectorTypeName(row.type), -1, &name, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (i == p.editRow) continue;  // the editor covers the value
    RECT value{r.left + p.nameWidth, r.top, r.right - kPad / 2, r.bottom};
    DrawTextA(dc, row.value.c_str(), static_cast<int>(row.value.size()), &value,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  SelectObject(dc, oldFont);
}

}  // namespace orvel
