#include "grid/pane_edge.h"

#include "core/editor/dpi.h"
#include "core/shell/side_pane.h"
#include "grid/grid_window.h"
#include "grid/inspector_pane.h"
#include "grid/structure_pane.h"

namespace orvel {

bool PaneEdge::OnButtonDown(HWND pane, int x, int edgeWidth) {
  if (x >= edgeWidth) return false;
  dragging_ = true;
  SetCapture(pane);
  return true;
}

void PaneEdge::OnMouseMove(HWND pane, GridWindow& g, int x, int32_t dpi) const {
  if (!dragging_) return;
  POINT pt{x, 0};
  MapWindowPoints(pane, g.frame, &pt, 1);
  RECT frame;
  GetClientRect(g.frame, &frame);
  const int32_t width = ScaleFromDpi(PaneWidthForEdge(frame.right, pt.x), dpi);
  if (IsInspectorShown(g)) SetInspectorPreferredWidth(g, width);
  if (IsStructureShown(g)) SetStructurePreferredWidth(g, width);
}

bool PaneEdge::OnSetCursor(HWND pane, LPARAM lParam, int edgeWidth) const {
  if (LOWORD(lParam) != HTCLIENT) return false;
  POINT pt;
  GetCursorPos(&pt);
  ScreenToClient(pane, &pt);
  if (pt.x >= edgeWidth && !dragging_) return false;
  SetCursor(LoadCursorA(nullptr, IDC_SIZEWE));
  return true;
}

}  // namespace orvel
