// GridWindow: the GridHost of the core Grid, carried out with the real calls on the grid
// window, and the lookup of a grid from any of its three windows.
#include "grid/grid_window.h"

#include <commctrl.h>

#include "grid/user_message.h"
#include "resources/resource.h"

namespace orvel {

namespace {

// Carries out the core grid's requests as Win32 calls on the record's window and turns the answers
// back into core types. Control also runs the other way: the auto-scroll timer's callback finds
// the record with GridFromWindow and ticks the grid. Calls that place the caret, invalidate cells,
// set the scroll bar or scroll the content end in NotifyChanged, after the platform call, so an
// observer sees the new state; hiding or showing the caret and invalidating the header tell
// nobody.
RECT ToRect(const Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// A tick is given no record, so it looks one up; once word 0 of the window is cleared the lookup
// yields nullptr and the tick does nothing.
void CALLBACK AutoScrollTimerProc(HWND window, UINT, UINT_PTR, DWORD) {
  if (GridWindow* g = GridFromWindow(window)) g->grid.AutoScrollTick();
}

}  // namespace

GridWindow::GridWindow(HWND gridWindow) : window(gridWindow) {}

GridWindow::~GridWindow() {
  // The DC goes first so that neither the bitmap nor the font is still selected anywhere.
  if (atlasDc) DeleteDC(atlasDc);
  // Each handle is tested because a record whose creation failed half way is destroyed here too,
  // with no atlas yet.
  if (atlasBitmap) DeleteObject(atlasBitmap);
  if (font) DeleteObject(font);
}

GridWindow* GridFromWindow(HWND anyGridWindow) {
  if (!anyGridWindow) return nullptr;
  char name[32];
  if (!GetClassNameA(anyGridWindow, name, sizeof name)) return nullptr;
  // Word 0 means a GridWindow only in these three classes, so the class is checked before it is
  // read. A class name too long for the buffer arrives cut to 31 characters and cannot match, the
  // longest of the three having 19.
  if (lstrcmpA(name, kGridClass) != 0 && lstrcmpA(name, kGridFrameClass) != 0 &&
      lstrcmpA(name, kGridTitleClass) != 0)
    return nullptr;
  return reinterpret_cast<GridWindow*>(GetWindowLongPtrA(anyGridWindow, 0));
}

void GridWindow::Invalidate(const Rect* area, bool erase) {
  if (area) {
    const RECT r = ToRect(*area);
    InvalidateRect(window, &r, erase);
  } else {
    InvalidateRect(window, nullptr, erase);
  }
  NotifyChanged();
}

void GridWindow::InvalidateHeader() {
  // InvalidateRect takes a null window as a request to redraw all windows.
  if (header) InvalidateRect(header, nullptr, TRUE);
}

void GridWindow::AddressColumnResized() { RedrawAtlasAddressBand(*this); }

Rect GridWindow::ClientRect() {
  RECT r{};
  GetClientRect(window, &r);
  return Rect{r.left, r.top, r.right, r.bottom};
}

bool GridWindow::IsRectVisible(const Rect& r) {
  HDC dc = GetDC(window);
  if (!dc) return false;
  const RECT rc = ToRect(r);
  const bool visible = RectVisible(dc, &rc) != FALSE;
  ReleaseDC(window, dc);
  return visible;
}

void GridWindow::SetCaretPos(int32_t x, int32_t y) {
  ::SetCaretPos(x, y);
  NotifyChanged();
}
void GridWindow::HideCaret() { ::HideCaret(window); }
void GridWindow::ShowCaret() { ::ShowCaret(window); }

ScrollBarInfo GridWindow::GetScrollBar() {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ScrollBarInfo info;
  if (GetScrollInfo(window, SB_VERT, &si)) {
    info.nMin = si.nMin;
    info.nMax = si.nMax;
    info.nPage = static_cast<int32_t>(si.nPage);
    info.nPos = si.nPos;
  }
  return info;
}

void GridWindow::SetScrollBar(int32_t nMin, int32_t nMax, int32_t nPage, int32_t nPos) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  // SIF_DISABLENOSCROLL grays the bar when everything fits instead of removing it, so the client
  // width does not jump.
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  si.nMin = nMin;
  si.nMax = nMax;
  si.nPage = static_cast<UINT>(nPage);  // a negative page is taken as unsigned and clamped
  si.nPos = nPos;
  SetScrollInfo(window, SB_VERT, &si, TRUE);
  NotifyChanged();
}

void GridWindow::SetScrollPos(int32_t pos) {
  ::SetScrollPos(window, SB_VERT, pos, TRUE);
  NotifyChanged();
}

bool GridWindow::GetScrollTrackPos(int32_t* pos) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_TRACKPOS;
  if (!GetScrollInfo(window, SB_VERT, &si)) return false;
  *pos = si.nTrackPos;
  return true;
}

void GridWindow::ScrollContent(int32_t dy) {
  ScrollWindow(window, 0, dy, nullptr, nullptr);
  NotifyChanged();
}

void GridWindow::NotifyChanged() {
  if (onGridChanged) onGridChanged();
  if (afterGridChanged) afterGridChanged();
}

bool GridWindow::IsShiftDown() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }
bool GridWindow::IsCtrlDown() { return (GetKeyState(VK_CONTROL) & 0x8000) != 0; }

void GridWindow::SetStatusText(const char* text) {
  if (HWND bar = GetDlgItem(GetParent(frame), IDC_STATUS_BAR)) SetWindowTextA(bar, text);
}

void GridWindow::SetEditModeText(const char* text) {
  HWND bar = GetDlgItem(GetParent(frame), IDC_STATUS_BAR);
  if (!bar) return;
  const int parts = static_cast<int>(SendMessageA(bar, SB_GETPARTS, 0, 0));
  // The last part has index parts - 1, so 3 parts give 2. With a single part that would be part 0,
  // where SetStatusText writes, so nothing is sent.
  if (parts > 1) SendMessageA(bar, SB_SETTEXTA, parts - 1, reinterpret_cast<LPARAM>(text));
}

void GridWindow::FocusGrid() {
  if (GetFocus() != window) SetFocus(window);
}

void GridWindow::CaptureMouse() { SetCapture(window); }
void GridWindow::ReleaseMouse() { ReleaseCapture(); }

int32_t GridWindow::StartAutoScrollTimer() {
  // The platform raises a period under 10 ms to 10. A second start under the same id replaces the
  // running timer.
  return static_cast<int32_t>(
      SetTimer(window, kAutoScrollTimerId, kAutoScrollPeriodMs, AutoScrollTimerProc));
}

void GridWindow::StopAutoScrollTimer() { KillTimer(window, kAutoScrollTimerId); }

bool GridWindow::ConfirmChangeWithoutUndo() {
  return ShowUserMessage("This change is too large to be undone. Make it anyway?", "Undo",
                         MB_YESNO) == IDYES;
}

}  // namespace orvel
