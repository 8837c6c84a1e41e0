// Stub: grid windows (to be written).
#include "grid/grid_window.h"
namespace orvel {
UINT gridClipboardFormat = 0;
GridWindow::GridWindow(HWND gridWindow) : window(gridWindow) {}
GridWindow::~GridWindow() = default;
void GridWindow::Invalidate(const Rect*, bool) {}
void GridWindow::InvalidateHeader() {}
Rect GridWindow::ClientRect() { return {}; }
bool GridWindow::IsRectVisible(const Rect&) { return false; }
void GridWindow::SetCaretPos(int32_t, int32_t) {}
void GridWindow::HideCaret() {}
void GridWindow::ShowCaret() {}
ScrollBarInfo GridWindow::GetScrollBar() { return {}; }
void GridWindow::SetScrollBar(int32_t, int32_t, int32_t, int32_t) {}
void GridWindow::SetScrollPos(int32_t) {}
bool GridWindow::GetScrollTrackPos(int32_t*) { return false; }
void GridWindow::ScrollContent(int32_t) {}
bool GridWindow::IsShiftDown() { return false; }
bool GridWindow::IsCtrlDown() { return false; }
void GridWindow::SetStatusText(const char*) {}
void GridWindow::FocusGrid() {}
void GridWindow::CaptureMouse() {}
void GridWindow::ReleaseMouse() {}
int32_t GridWindow::StartAutoScrollTimer() { return 0; }
void GridWindow::StopAutoScrollTimer() {}
ATOM RegisterGridClasses(HINSTANCE) { return 0; }
HWND CreateGridFrame(HINSTANCE, HWND, int, int, int, int) { return nullptr; }
GridWindow* GridFromWindow(HWND) { return nullptr; }
void RebuildAtlas(GridWindow&) {}
void PaintGridContent(GridWindow&, HDC, const RECT&) {}
void PaintHeaderContent(GridWindow&, HDC) {}
void LoadGridSettings(GridWindow&) {}
void SaveGridSettings(GridWindow&) {}
bool CanPaste() { return false; }
bool CopySelection(GridWindow&) { return false; }
void CutSelection(GridWindow&) {}
void PasteClipboard(GridWindow&) {}
}  // namespace orvel
