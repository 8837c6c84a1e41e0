// The data inspector pane: its window class, creation and settings, its layout inside the
// grid frame, double-buffered painting of the rows, the byte-order switches, "Copy all" and
// the drag of its left edge. The value editor is grid/inspector_editor.cpp.
#include "grid/inspector_pane.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

#include "grid/grid_window.h"
#include "grid/settings_file.h"
#include "grid/structure_pane.h"
#include "grid/user_message.h"
#include "grid/window_class.h"
#include "grid/window_dpi.h"
#include "resources/resource.h"

namespace orvel {

namespace {

constexpr char kSettingsSection[] = "Grid param";

void RelayoutFrame(GridWindow& g) {
  RECT client;
  GetClientRect(g.frame, &client);
  LayoutGridFrame(g, client.right, client.bottom);
}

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

}  // namespace

// The word is 0 while CreateWindowExA still runs, since the pointer is stored only after it
// returns, and again after OnDestroy, so Proc can meet nullptr at both ends of the window's life.
InspectorPane* InspectorPane::FromWindow(HWND window) {
  return reinterpret_cast<InspectorPane*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// Looked up through the parent at each call instead of kept, so the pane holds no pointer that
// could outlive the grid. Callers have to check for nullptr.
GridWindow* InspectorPane::grid() const { return GridFromWindow(GetParent(window_)); }

// Takes a snapshot of what the values depend on, so that comparing two of them tells whether the
// rows are stale. With the caret at 5 in a store of length 10, n is 5 and the last three bytes
// keep their zeros. A caret outside the store reads nothing, and bytes stays all zero, so the
// comparison is still well defined.
InspectorPane::Shown InspectorPane::Capture(const GridWindow& g) const {
  const GridState& s = g.grid.state();
  InspectorPane::Shown now;
  now.generation = g.grid.bytes().Generation();
  now.length = g.grid.Length();
  now.caret = s.caret;
  now.order = order_;
  if (s.caret >= 0 && s.caret < now.length) {
    const int64_t n = std::min<int64_t>(8, now.length - s.caret);
    g.grid.bytes().Read(s.caret, now.bytes, static_cast<size_t>(n));
  }
  return now;
}

RECT InspectorPane::RowsRect() const {
  RECT r;
  GetClientRect(window_, &r);
  r.top = rowsTop_;
  return r;
}

// The grid's change observer: the values are invalidated, without erase, only when the bytes
// they decode, the caret or the byte order changed. The names beside them never change.
void InspectorPane::OnGridChanged() {
  // A hidden pane may go stale: Show calls InvalidateRows when it comes back, and that takes a new
  // snapshot.
  if (!shown_) return;
  GridWindow* g = grid();
  if (!g) return;
  const InspectorPane::Shown now = Capture(*g);
  if (now == shownState_) return;
  shownState_ = now;
  RECT values = RowsRect();
  values.left = EdgeWidth() + nameWidth_;
  InvalidateRect(window_, &values, FALSE);
}

// Serves changes that the snapshot does not hold, such as the selection and the focus. The
// snapshot is renewed all the same, so the next OnGridChanged does not invalidate the same values
// a second time.
void InspectorPane::InvalidateRows() {
  if (GridWindow* g = grid()) shownState_ = Capture(*g);
  const RECT rows = RowsRect();
  InvalidateRect(window_, &rows, FALSE);
}

void InspectorPane::FreeBackBuffer() {
  if (backDc_) {
    // A bitmap cannot be deleted while it is selected into a device context, so the context's
    // first bitmap goes back in before the two are deleted.
    SelectObject(backDc_, backOld_);
    DeleteDC(backDc_);
  }
  if (backBitmap_) DeleteObject(backBitmap_);
  backDc_ = nullptr;
  backBitmap_ = nullptr;
  backSize_ = SIZE{0, 0};
}

// The off-screen picture of the pane's size, made again only when the size changed.
HDC InspectorPane::BackBuffer(HDC screen, const RECT& client) {
  if (backDc_ && backSize_.cx == client.right && backSize_.cy == client.bottom) return backDc_;
  FreeBackBuffer();
  backDc_ = CreateCompatibleDC(screen);
  // Made compatible with the screen's context and not with backDc_: a new memory context holds a
  // monochrome bitmap of one pixel, and a bitmap compatible with that would have no colours.
  backBitmap_ = CreateCompatibleBitmap(screen, client.right, client.bottom);
  if (!backDc_ || !backBitmap_) {
    FreeBackBuffer();
    return nullptr;
  }
  backOld_ = SelectObject(backDc_, backBitmap_);
  backSize_ = SIZE{client.right, client.bottom};
  return backDc_;
}

// ---- Layout -------------------------------------------------------------------------------

// The switches on the first line, "Copy all" on the second, the rows below; all measured
// with the pane's font.
void InspectorPane::Layout() {
  HDC dc = GetDC(window_);
  HGDIOBJ old = SelectObject(dc, font_);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  // With a font 13 pixels high at 96 DPI, a line is 21 pixels and a row 17. The switches then
  // cover 4 to 25, the button 29 to 50, and rowsTop_ becomes 8 + 42 + 6 = 56.
  const int lineHeight = tm.tmHeight + Px(8);
  rowHeight_ = tm.tmHeight + Px(4);
  nameWidth_ = 0;
  for (int i = 0; i < kInspectorTypeCount; ++i)
    nameWidth_ =
        std::max(nameWidth_, TextWidth(dc, InspectorTypeName(static_cast<InspectorType>(i))));
  nameWidth_ += 2 * Pad();
  const int littleWidth = TextWidth(dc, "Little endian") + Px(24);
  const int bigWidth = TextWidth(dc, "Big endian") + Px(24);
  const int copyWidth = TextWidth(dc, "Copy all") + Px(24);
  // The context's first font goes back before the release, so font_ is not left selected anywhere
  // when SetDpi or OnDestroy deletes it.
  SelectObject(dc, old);
  ReleaseDC(window_, dc);

  const int x = EdgeWidth() + Pad();
  MoveWindow(littleEndian_, x, Px(4), littleWidth, lineHeight, TRUE);
  MoveWindow(bigEndian_, x + littleWidth + Pad(), Px(4), bigWidth, lineHeight, TRUE);
  MoveWindow(copyAll_, x, Px(8) + lineHeight, copyWidth, lineHeight, TRUE);
  rowsTop_ = Px(8) + 2 * lineHeight + Px(6);
}

// The switches are plain BS_RADIOBUTTON controls, which do not change their mark when clicked. The
// state is order_ alone, and both marks are set from it.
void InspectorPane::CheckOrderSwitches() {
  SendMessageA(littleEndian_, BM_SETCHECK,
               order_ == ByteOrder::kLittle ? BST_CHECKED : BST_UNCHECKED, 0);
  SendMessageA(bigEndian_, BM_SETCHECK, order_ == ByteOrder::kBig ? BST_CHECKED : BST_UNCHECKED,
               0);
}

// Plain arithmetic, with no check of the row or of the pane's height: row 3 with rowsTop_ 56 and
// rowHeight_ 17 gives top 107 and bottom 124, even where that lies below the visible part.
RECT InspectorPane::RowRect(int32_t row) const {
  RECT client;
  GetClientRect(window_, &client);
  const int top = rowsTop_ + row * rowHeight_;
  return RECT{EdgeWidth(), top, client.right, top + rowHeight_};
}

RECT InspectorPane::ValueRect(int32_t row) const {
  RECT r = RowRect(row);
  r.left = EdgeWidth() + nameWidth_;
  return r;
}

// ---- Settings -----------------------------------------------------------------------------

void InspectorPane::LoadSettings() {
  const auto read = [](const char* key, int fallback) {
    return static_cast<int>(GetPrivateProfileIntA(kSettingsSection, key, fallback, kSettingsFile));
  };
  preferredWidth_ = StoredPaneWidth(read(kInspectorWidthKey, kDefaultPaneWidth));
  // A missing key reads as 0, which means little endian here and a hidden pane below. So does a
  // stored value other than 1.
  order_ = read(kInspectorBigEndianKey, 0) == 1 ? ByteOrder::kBig : ByteOrder::kLittle;
  shown_ = read(kInspectorShownKey, 0) == 1;
}

void InspectorPane::SaveSettings() const {
  const auto write = [](const char* key, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    WritePrivateProfileStringA(kSettingsSection, key, text, kSettingsFile);
  };
  write(kInspectorWidthKey, preferredWidth_);
  write(kInspectorBigEndianKey, order_ == ByteOrder::kBig ? 1 : 0);
  write(kInspectorShownKey, shown_ ? 1 : 0);
}

// ---- Window procedure ---------------------------------------------------------------------

void InspectorPane::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window_, &ps);
  RECT client;
  GetClientRect(window_, &client);
  if (client.right > 0 && client.bottom > 0) {
    // Drawn off screen and copied in one piece, so the rows never show half painted.
    if (HDC back = BackBuffer(dc, client)) {
      // The whole pane is drawn into the buffer but only the invalidated part is copied, so the
      // buffer stays a complete picture whatever the update region is.
      Paint(back, client);
      const RECT& u = ps.rcPaint;
      BitBlt(dc, u.left, u.top, u.right - u.left, u.bottom - u.top, back, u.left, u.top, SRCCOPY);
    } else {
      Paint(dc, client);
    }
  }
  EndPaint(window_, &ps);
}

void InspectorPane::SelectRow(int32_t row) {
  // The range check lets OnKeyDown pass selectedRow_ - 1 and + 1 as they come: the up key on row 0
  // asks for -1 and nothing happens. Choosing the selected row again causes no repaint.
  if (row < 0 || row >= kInspectorTypeCount || row == selectedRow_) return;
  selectedRow_ = row;
  InvalidateRows();
}

void InspectorPane::OnKeyDown(WPARAM key) {
  switch (key) {
    case VK_UP: SelectRow(selectedRow_ - 1); break;
    case VK_DOWN: SelectRow(selectedRow_ + 1); break;
    case VK_HOME: SelectRow(0); break;
    case VK_END: SelectRow(kInspectorTypeCount - 1); break;
    case VK_F2:
    case VK_RETURN:
      if (GridWindow* g = grid()) editor_.Begin(*g, static_cast<InspectorType>(selectedRow_));
      break;
    default: break;
  }
}

void InspectorPane::OnButtonDown(int x, int y) {
  // A press on the edge belongs to the resize, so it neither selects a row nor takes the focus.
  if (edge_.OnButtonDown(window_, x, EdgeWidth())) return;
  SelectRow(RowAt(y, rowsTop_, rowHeight_, kInspectorTypeCount));
  SetFocus(window_);
}

void InspectorPane::OnDoubleClick(int x, int y) {
  const int32_t row = RowAt(y, rowsTop_, rowHeight_, kInspectorTypeCount);
  if (x < EdgeWidth() || row < 0) return;
  SelectRow(row);
  const auto type = static_cast<InspectorType>(row);
  if (GridWindow* g = grid(); g && IsEditableType(type)) editor_.Begin(*g, type);
}

// Commands from the switches and the button, and the accelerators' commands while the pane
// has the focus: Ctrl+C copies all rows, Esc goes back to the grid, Ctrl+I goes to the main
// window, every other command to the grid as if it had the focus.
void InspectorPane::OnCommand(WPARAM wParam, LPARAM lParam) {
  GridWindow* g = grid();
  if (!g) return;
  const WORD id = LOWORD(wParam);
  // A control puts its window handle in lParam, while menu and accelerator commands have 0 there.
  // Notifications from controls end in this branch, so none is passed on to the grid as if it were
  // a command.
  if (lParam != 0) {
    if (HIWORD(wParam) != BN_CLICKED) return;
    if (id == IDC_INSPECTOR_LITTLE) SetByteOrder(ByteOrder::kLittle);
    if (id == IDC_INSPECTOR_BIG) SetByteOrder(ByteOrder::kBig);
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

LRESULT InspectorPane::OnRowPoint(WPARAM row) const {
  // The comparison is unsigned, so a negative row converted to WPARAM is refused as well.
  if (row >= static_cast<WPARAM>(kInspectorTypeCount)) return 0;
  const RECT r = ValueRect(static_cast<int32_t>(row));
  return MAKELRESULT((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// The window owns the object once creation has succeeded, and this is where the object ends. The
// grid's pointer and its observer both lead back here, so they are cleared before the delete. When
// grid() gives nullptr there is nothing left to unhook.
void InspectorPane::OnDestroy() {
  SaveSettings();
  FreeBackBuffer();
  if (ownFont_) DeleteObject(ownFont_);
  if (GridWindow* g = grid()) {
    g->inspector = nullptr;
    g->onGridChanged = nullptr;
  }
  // Messages still arrive after WM_DESTROY, such as WM_NCDESTROY. With the word at 0, Proc hands
  // them to DefWindowProcA instead of calling into a deleted object.
  SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
  delete this;
}

LRESULT InspectorPane::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: OnPaint(); return 0;
    case WM_ERASEBKGND: return 1;  // the paint covers every pixel
    // Layout places the controls and rows by font and resolution, not by the pane's size, so a new
    // size needs a repaint but no new layout.
    case WM_SIZE: InvalidateRect(window_, nullptr, FALSE); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRows(); return 0;
    case WM_KEYDOWN: OnKeyDown(wParam); return 0;
    case WM_LBUTTONDOWN: OnButtonDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_LBUTTONDBLCLK: OnDoubleClick(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_MOUSEMOVE:
      if (GridWindow* g = grid()) edge_.OnMouseMove(window_, *g, GET_X_LPARAM(lParam), dpi_);
      return 0;
    case WM_LBUTTONUP: edge_.OnButtonUp(); return 0;
    case WM_CAPTURECHANGED: edge_.OnCaptureChanged(); return 0;
    case WM_SETCURSOR:
      if (edge_.OnSetCursor(window_, lParam, EdgeWidth())) return TRUE;
      return DefWindowProcA(window_, message, wParam, lParam);
    case WM_COMMAND: OnCommand(wParam, lParam); return 0;
    case kInspectorEndEditMessage: editor_.OnFocusSettled(reinterpret_cast<HWND>(lParam)); return 0;
    case kInspectorRowPointMessage: return OnRowPoint(wParam);
    case WM_DESTROY: OnDestroy(); return 0;  // the pane is gone after it
    default: return DefWindowProcA(window_, message, wParam, lParam);
  }
}

LRESULT CALLBACK InspectorPane::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  InspectorPane* p = FromWindow(window);
  if (!p) return DefWindowProcA(window, message, wParam, lParam);
  // An exception must not leave a window procedure, because the callers above it belong to the
  // system.
  try {
    return p->HandleMessage(message, wParam, lParam);
  } catch (const std::bad_alloc&) {
    // The rows, their text or the editor's value could not be made: nothing was written.
    ShowUserMessage(kInspectorNoMemory, "Error", MB_OK);
    return 0;
  }
}

bool IsAnsiCharacter(uint8_t byte) {
  if (IsDBCSLeadByte(byte)) return false;  // half of a character of a double-byte code page
  wchar_t wide = 0;
  const char narrow = static_cast<char>(byte);
  // The byte has to convert on its own. Under code page 1252, 0xE9 does. Where the ANSI code page
  // is UTF-8 the same byte is an incomplete sequence, and MB_ERR_INVALID_CHARS makes the call
  // return 0 instead of giving a replacement character.
  return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &narrow, 1, &wide, 1) == 1;
}

InspectorPane* CreateInspectorPane(GridWindow& g) {
  // Without CS_DBLCLKS the second press would come as another WM_LBUTTONDOWN, and OnDoubleClick
  // would not run.
  RegisterWindowClass(g.instance, kInspectorClass, &InspectorPane::Proc, CS_DBLCLKS, 0, nullptr);
  auto* p = new (std::nothrow) InspectorPane;
  if (!p) return nullptr;
  p->LoadSettings();
  p->window_ = CreateWindowExA(0, kInspectorClass, "", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 0, 0,
                               g.frame, nullptr, g.instance, nullptr);
  if (!p->window_) {
    // The window does not know the object yet, so OnDestroy cannot have deleted it and it is freed
    // here.
    delete p;
    return nullptr;
  }
  SetWindowLongPtrA(p->window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(p));
  p->font_ = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  p->littleEndian_ = MakeChild(p->window_, "BUTTON", "Little endian", BS_RADIOBUTTON,
                               IDC_INSPECTOR_LITTLE, p->font_);
  p->bigEndian_ =
      MakeChild(p->window_, "BUTTON", "Big endian", BS_RADIOBUTTON, IDC_INSPECTOR_BIG, p->font_);
  p->copyAll_ =
      MakeChild(p->window_, "BUTTON", "Copy all", BS_PUSHBUTTON, IDC_INSPECTOR_COPY, p->font_);
  // SetDpi sends its font to the three controls and calls Layout to place them, so it has to come
  // after they are made. They have zero size until then.
  p->SetDpi(g.grid.Dpi());
  p->CheckOrderSwitches();
  g.inspector = p;
  // The lambda holds the pane by raw pointer, which is why OnDestroy empties onGridChanged. The
  // assignment replaces an observer that is already there, so one that chains onto it, as
  // CreateOverviewStrip does, has to be installed after this pane.
  g.onGridChanged = [p] { p->OnGridChanged(); };
  // Show would return at once here, because LoadSettings has already set shown_. SW_SHOWNA makes
  // the pane visible without activating it.
  if (p->shown_) ShowWindow(p->window_, SW_SHOWNA);
  return p;
}

bool IsInspectorShown(const GridWindow& g) { return g.inspector && g.inspector->shown(); }

int32_t InspectorPreferredWidth(const GridWindow& g) {
  return g.inspector ? ScaleToDpi(g.inspector->preferredWidth(), g.inspector->dpi())
                     : ScaleToDpi(kDefaultPaneWidth, g.grid.Dpi());
}

void InspectorPane::Show(bool show) {
  if (shown_ == show) return;
  GridWindow* g = grid();
  if (!show) {
    // Asked before the edit ends and the window is hidden, since either can move the focus. A
    // focused child, such as one of the switches, counts as the pane having it.
    const HWND focus = GetFocus();
    const bool hadFocus = focus && (focus == window_ || IsChild(window_, focus));
    editor_.End(false);
    if (hadFocus && g) SetFocus(g->window);
  }
  shown_ = show;
  ShowWindow(window_, show ? SW_SHOWNA : SW_HIDE);
  if (g) RelayoutFrame(*g);
  if (show) InvalidateRows();
}

void ShowInspector(GridWindow& g, bool show) {
  if (g.inspector) g.inspector->Show(show);
}

void InspectorPane::SetPreferredWidth(int32_t width) {
  preferredWidth_ = std::clamp(width, kMinPaneWidth, kMaxPaneWidth);
  if (GridWindow* g = grid()) RelayoutFrame(*g);
}

void SetInspectorPreferredWidth(GridWindow& g, int32_t width) {
  if (g.inspector) g.inspector->SetPreferredWidth(width);
}

void InspectorPane::SetDpi(int32_t dpi) {
  dpi_ = SaneDpi(dpi);
  HFONT made = MakeGuiFontForDpi(dpi_);
  font_ = made ? made : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  // The controls keep the font handle they are sent, so they get the new font before the old one
  // is deleted below; otherwise they would draw with a deleted font. Windows that do not exist are
  // skipped.
  for (HWND child : {littleEndian_, bigEndian_, copyAll_, editor_.window()})
    if (child) SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  if (ownFont_) DeleteObject(ownFont_);
  // Holds only a font made here, and nullptr while the stock font is in use, so the stock font is
  // not passed to DeleteObject.
  ownFont_ = made;
  Layout();
  InvalidateRect(window_, nullptr, FALSE);
}

void InspectorPane::SetByteOrder(ByteOrder order) {
  order_ = order;
  CheckOrderSwitches();
  // The byte order is part of the snapshot, so a real change repaints the values and choosing the
  // order already in force repaints nothing.
  OnGridChanged();
}

void SetInspectorByteOrder(GridWindow& g, ByteOrder order) {
  if (g.inspector) g.inspector->SetByteOrder(order);
}

void InspectorPane::Place(const FrameSplit& split, int height) {
  editor_.Place(split.paneWidth);  // the editor stays over its row
  MoveWindow(window_, split.paneLeft, 0, split.paneWidth, height, TRUE);
}

int32_t InspectorContentHeight(const GridWindow& g) {
  return g.inspector ? g.inspector->ContentHeight() : 0;
}

void PlaceInspector(GridWindow& g, const FrameSplit& split, int height) {
  if (g.inspector) g.inspector->Place(split, height);
}

std::vector<InspectorRow> InspectorRows(GridWindow& g) {
  const GridState& s = g.state();
  const ByteOrder order = g.inspector ? g.inspector->order() : ByteOrder::kLittle;
  // The rows decode at most the 8 bytes from the caret on.
  uint8_t bytes[8] = {};
  const int64_t length = g.grid.Length();
  // An empty store or a caret at its end gives n = 0 and no read, and the rows are then made from
  // no bytes. Capture has the same limit. Whatever else the rows come to depend on has to be added
  // to Shown too, or Paint would go on drawing old rows.
  const int64_t n = s.caret >= 0 && s.caret < length ? std::min<int64_t>(8, length - s.caret) : 0;
  if (n > 0) g.grid.bytes().Read(s.caret, bytes, static_cast<size_t>(n));
  return InspectBytes(bytes, static_cast<size_t>(n), 0, order, &IsAnsiCharacter);
}

std::string InspectorText(GridWindow& g) { return InspectorCopyText(InspectorRows(g)); }

bool CopyInspectorText(GridWindow& g) {
  const std::string text = InspectorText(g);
  HWND owner = g.inspector ? g.inspector->window() : g.window;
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

void InspectorPane::Paint(HDC dc, const RECT& client) {
  // The left edge, the strip of the switches, and the rows on the window colour.
  RECT edge{0, 0, EdgeWidth(), client.bottom};
  FillRect(dc, &edge, GetSysColorBrush(COLOR_BTNFACE));
  RECT line{0, 0, LineWidthAtDpi(dpi_), client.bottom};
  FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
  RECT strip{EdgeWidth(), 0, client.right, rowsTop_};
  FillRect(dc, &strip, GetSysColorBrush(COLOR_BTNFACE));
  RECT rowsArea{EdgeWidth(), rowsTop_, client.right, client.bottom};
  FillRect(dc, &rowsArea, GetSysColorBrush(COLOR_WINDOW));

  GridWindow* g = grid();
  if (!g) return;
  const InspectorPane::Shown now = Capture(*g);
  // Repaints for the selection or the focus leave the snapshot equal and reuse paintedRows_; the
  // empty test covers the first paint. Rows and state are replaced together: when InspectorRows
  // throws, the old rows stay paired with the old state.
  if (paintedRows_.empty() || !(now == paintedState_)) {
    try {
      paintedRows_ = InspectorRows(*g);  // the rows depend on nothing but what Capture holds
    } catch (const std::bad_alloc&) {
      // No message box from a paint: the pane says it in place of the rows, and the next
      // paint reads them again.
      RECT note{EdgeWidth() + Pad(), rowsTop_, client.right, client.bottom};
      HGDIOBJ old = SelectObject(dc, font_);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      DrawTextA(dc, kInspectorNoMemory, -1, &note, DT_WORDBREAK | DT_NOPREFIX);
      SelectObject(dc, old);
      return;
    }
    paintedState_ = now;
  }
  const std::vector<InspectorRow>& rows = paintedRows_;
  const bool focused = GetFocus() == window_;
  HGDIOBJ oldFont = SelectObject(dc, font_);
  SetBkMode(dc, TRANSPARENT);
  for (int32_t i = 0; i < kInspectorTypeCount; ++i) {
    RECT r = RowRect(i);
    if (r.top >= client.bottom) break;
    COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    if (i == selectedRow_) {
      FillRect(dc, &r, GetSysColorBrush(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
      if (focused) text = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    SetTextColor(dc, text);
    // Rows are indexed by type, so InspectorRows has to give at least kInspectorTypeCount of them,
    // in the order of InspectorType, even when there are no bytes at the caret.
    const InspectorRow& row = rows[static_cast<size_t>(i)];
    RECT name{r.left + Pad(), r.top, r.left + nameWidth_, r.bottom};
    DrawTextA(dc, InspectorTypeName(row.type), -1, &name, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (i == editor_.row()) continue;  // the editor covers the value
    RECT value{r.left + nameWidth_, r.top, r.right - Pad() / 2, r.bottom};
    DrawTextA(dc, row.value.c_str(), static_cast<int>(row.value.size()), &value,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  SelectObject(dc, oldFont);
}

}  // namespace orvel
