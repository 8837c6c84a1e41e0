/*
 * Draws a narrow picture of the whole store, one colour per pixel row, and scrolls the grid to the
 * place that is clicked or dragged to. OnSize divides the store into blocks for the strip's
 * height, and a timer then reads it in short slices, repainting after each until overview_ is
 * done. FollowStore, called by the grid's observer and by the timer, compares store generations
 * and passes the changed range to overview_, which may start the timer again. The window owns its
 * OverviewStrip and deletes it on WM_DESTROY.
 */
#include "grid/overview_strip.h"

#include <windowsx.h>

#include <algorithm>
#include <new>
#include <vector>

#include "core/editor/dpi.h"
#include "grid/grid_window.h"
#include "grid/settings_file.h"
#include "grid/window_class.h"

namespace orvel {

namespace {

constexpr char kSettingsSection[] = "Grid param";
// How long one timer slice may read the store.
constexpr double kSliceSeconds = 0.012;
// The clock is read only between steps, so a slice can run over its time by as long as one step of
// 1 MiB takes.
constexpr int64_t kStepBytes = int64_t{1} << 20;

double Seconds() {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return double(now.QuadPart) / double(frequency.QuadPart);
}

void RelayoutFrame(GridWindow& g) {
  RECT client;
  GetClientRect(g.frame, &client);
  LayoutGridFrame(g, client.right, client.bottom);
}

}  // namespace

GridWindow* OverviewStrip::grid() const { return GridFromWindow(GetParent(window_)); }

// Gives the pixel rows of the grid's view, with bottom exclusive. With firstRow 100, 16 columns
// and a page of 40 rows, the offsets are 1600 and 141 * 16 = 2256. In a large store both can fall
// on the same pixel row, so the height is kept at 3 or more and the outline stays visible.
void OverviewStrip::ViewRows(const GridWindow& g, int32_t* top, int32_t* bottom) const {
  const GridState& s = g.state();
  const int64_t first = s.firstRow * s.columns;
  const int64_t last = (s.firstRow + std::max(g.grid.PageRows(), 0) + 1) * s.columns;
  *top = overview_.RowOfOffset(first, height_);
  *bottom = std::max(overview_.RowOfOffset(last, height_), *top + 3);
}

void OverviewStrip::FollowStore(GridWindow& g) {
  const uint64_t now = g.grid.bytes().Generation();
  if (now == seenGeneration_) return;
  // The range is asked for with the old generation, so this has to come before seenGeneration_ is
  // replaced, or the changes in between would be lost.
  const ChangeLog::Range r = g.grid.ChangedRangeSince(seenGeneration_);
  seenGeneration_ = now;
  overview_.Changed(r.from, r.to, g.grid.Length());
  if (!overview_.Done() && !timerOn_) timerOn_ = SetTimer(window_, kOverviewTimerId, kOverviewTimerMs, nullptr) != 0;
}

void OverviewStrip::OnGridChanged() {
  GridWindow* g = grid();
  if (!g || !shown_) return;
  FollowStore(*g);
  int32_t top, bottom;
  ViewRows(*g, &top, &bottom);
  // Compared with what Draw last outlined. Only a moved view repaints here; changed bytes are
  // repainted by the timer as their blocks are read.
  if (top != viewTop_ || bottom != viewBottom_) InvalidateRect(window_, nullptr, FALSE);
}

void OverviewStrip::OnTimer() {
  GridWindow* g = grid();
  if (g) {
    FollowStore(*g);  // a change no observer told of (a load)
    const double start = Seconds();
    while (overview_.Step(g->grid.bytes(), kStepBytes) && Seconds() - start < kSliceSeconds) {
    }
    InvalidateRect(window_, nullptr, FALSE);
  }
  if (!g || overview_.Done()) {
    KillTimer(window_, kOverviewTimerId);
    timerOn_ = false;
  }
}

void OverviewStrip::OnSize(int height) {
  GridWindow* g = grid();
  if (!g || height == height_) return;
  height_ = height;
  // Reset starts over from the present length, so the present generation counts as seen and
  // earlier changes need no following.
  overview_.Reset(g->grid.Length(), height_);
  seenGeneration_ = g->grid.bytes().Generation();
  if (shown_ && !overview_.Done() && !timerOn_)
    timerOn_ = SetTimer(window_, kOverviewTimerId, kOverviewTimerMs, nullptr) != 0;
  InvalidateRect(window_, nullptr, FALSE);
}

void OverviewStrip::Draw(HDC dc) {
  RECT client;
  GetClientRect(window_, &client);
  const int w = client.right, h = client.bottom;
  if (w <= 0 || h <= 0) return;
  std::vector<uint32_t> pixels(size_t(w) * size_t(h));  // 0x00RRGGBB, top row first
  // A system colour has red in its low byte while the bitmap wants blue there, so the two change
  // places: 0x336699 becomes 0x996633.
  auto dib = [](Colour c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); };
  const uint32_t none = dib(GetSysColor(COLOR_BTNFACE));
  for (int y = 0; y < h; ++y) {
    const int64_t b = overview_.BlockOfRow(y, h);
    const uint32_t c = b < 0 ? none : dib(OverviewColour(overview_.Block(size_t(b))));
    std::fill_n(pixels.begin() + ptrdiff_t(y) * w, w, c);
  }
  // The rows in view, outlined.
  if (GridWindow* g = grid(); g && overview_.BlockCount() > 0) {
    ViewRows(*g, &viewTop_, &viewBottom_);
    const uint32_t o = dib(kOverviewOutline);
    // The exclusive bottom becomes the last row drawn, and both ends are kept inside the pixels:
    // with h 400, a view of 398 to 401 is outlined on rows 398 and 399.
    const int top = std::clamp(viewTop_, 0, h - 1), bottom = std::clamp(viewBottom_ - 1, 0, h - 1);
    for (int x = 0; x < w; ++x) pixels[size_t(top) * w + x] = pixels[size_t(bottom) * w + x] = o;
    for (int y = top; y <= bottom; ++y) pixels[size_t(y) * w] = pixels[size_t(y) * w + w - 1] = o;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, 0, 0, DWORD(w), DWORD(h), 0, 0, 0, UINT(h), pixels.data(), &info,
                    DIB_RGB_COLORS);
}

void OverviewStrip::ScrollGridTo(int32_t y) {
  GridWindow* g = grid();
  if (!g || height_ <= 0 || g->grid.Length() == 0) return;
  // The row clicked comes to the middle of the view.
  const int64_t row = overview_.OffsetOfRow(y, height_) / std::max(g->state().columns, 1);
  // With 16 columns, offset 16000 is row 1000, and a page of 40 rows puts row 980 at the top. Near
  // the start the result would be negative and becomes 0.
  g->grid.ScrollToRow(std::max<int64_t>(row - std::max(g->grid.PageRows(), 0) / 2, 0));
  InvalidateRect(window_, nullptr, FALSE);
}

void OverviewStrip::OnDestroy() {
  if (timerOn_) KillTimer(window_, kOverviewTimerId);
  if (GridWindow* g = grid()) g->overview = nullptr;
  SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
  delete this;
}

LRESULT CALLBACK OverviewStrip::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* p = reinterpret_cast<OverviewStrip*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (!p) return DefWindowProcA(window, message, wParam, lParam);
  try {
    switch (message) {
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        p->Draw(dc);
        EndPaint(window, &ps);
        return 0;
      }
      case WM_PRINTCLIENT: p->Draw(reinterpret_cast<HDC>(wParam)); return 0;
      case WM_ERASEBKGND: return 1;  // the paint covers every pixel
      case WM_SIZE: p->OnSize(HIWORD(lParam)); return 0;
      case WM_TIMER: p->OnTimer(); return 0;
      case WM_LBUTTONDOWN:
        p->dragging_ = true;
        SetCapture(window);
        p->ScrollGridTo(GET_Y_LPARAM(lParam));
        return 0;
      case WM_MOUSEMOVE:
        if (p->dragging_ && (wParam & MK_LBUTTON)) p->ScrollGridTo(GET_Y_LPARAM(lParam));
        return 0;
      case WM_LBUTTONUP:
        // Releasing the capture sends WM_CAPTURECHANGED, and that alone clears dragging_, so a
        // drag also ends when another window takes the capture.
        if (p->dragging_) ReleaseCapture();
        return 0;
      case WM_CAPTURECHANGED: p->dragging_ = false; return 0;
      case WM_DESTROY: p->OnDestroy(); return 0;
      default: return DefWindowProcA(window, message, wParam, lParam);
    }
  } catch (const std::bad_alloc&) {
    return 0;  // a picture that cannot be made is not drawn this time; nothing else changes
  }
}

OverviewStrip* CreateOverviewStrip(GridWindow& g) {
  RegisterWindowClass(g.instance, kOverviewClass, &OverviewStrip::Proc, 0, 0, nullptr);
  auto* p = new (std::nothrow) OverviewStrip;
  if (!p) return nullptr;
  p->window_ = CreateWindowExA(0, kOverviewClass, "", WS_CHILD, 0, 0, 0, 0, g.frame, nullptr,
                               g.instance, nullptr);
  if (!p->window_) {
    delete p;
    return nullptr;
  }
  SetWindowLongPtrA(p->window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(p));
  g.overview = p;
  // After the observer before it (the data inspector); it finds the strip through the grid,
  // so the chain holds nothing of a strip that is gone.
  GridWindow* gp = &g;
  // The earlier observer is moved into the lambda before the member is assigned, so it is kept and
  // runs first.
  g.onGridChanged = [before = std::move(g.onGridChanged), gp] {
    if (before) before();
    if (gp->overview) gp->overview->OnGridChanged();
  };
  if (GetPrivateProfileIntA(kSettingsSection, kOverviewShownKey, 0, kSettingsFile) == 1) {
    p->shown_ = true;
    ShowWindow(p->window_, SW_SHOWNA);
  }
  return p;
}

bool IsOverviewShown(const GridWindow& g) { return g.overview && g.overview->shown(); }

void ShowOverview(GridWindow& g, bool show) {
  OverviewStrip* p = g.overview;
  if (!p || p->shown_ == show) return;
  // Set before the layout, because OverviewStripWidth gives 0 for a strip that is not shown.
  p->shown_ = show;
  if (g.keepsSettings)
    WritePrivateProfileStringA(kSettingsSection, kOverviewShownKey, show ? "1" : "0",
                               kSettingsFile);
  ShowWindow(p->window_, show ? SW_SHOWNA : SW_HIDE);
  RelayoutFrame(g);
  if (show) {
    // OnGridChanged ignores changes while the strip is hidden, and OnSize returns early for an
    // unchanged height. No client height is -1, so OnSize is made to reset the blocks and start
    // the timer.
    p->height_ = -1;  // blocks anew for today's bytes and size
    RECT client;
    GetClientRect(p->window_, &client);
    p->OnSize(client.bottom);
  } else if (p->timerOn_) {
    KillTimer(p->window_, kOverviewTimerId);
    p->timerOn_ = false;
  }
}

int32_t OverviewStripWidth(const GridWindow& g) {
  return IsOverviewShown(g) ? ScaleToDpi(kOverviewWidth, g.grid.Dpi()) : 0;
}

void PlaceOverview(GridWindow& g, int left, int top, int height) {
  if (g.overview)
    MoveWindow(g.overview->window(), left, top, OverviewStripWidth(g), std::max(height, 0), TRUE);
}

}  // namespace orvel
