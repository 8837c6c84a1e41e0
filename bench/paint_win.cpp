// Paint benchmark: the full client area of a 1920 x 1080 grid window painted off screen
// (PaintGridContent into a memory DC) in Hex, Dec and Bin mode, against one BitBlt of the same
// area from a memory DC, and with 100,000 bookmarks spread over the file against none; and
// with the data inspector pane: caret moves repainted through the real windows with the pane
// shown against hidden, and the pane's own full paint against the grid's.
// The cases of a comparison are timed in alternation, round after round, and each keeps its
// best time, so that a busy machine slows all of them alike.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_window.h"
#include "grid/grid_window.h"
#include "grid/inspector_pane.h"
#include "grid/text_encoding.h"
#include "resources/resource.h"

namespace {

using orvel::GridWindow;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kRounds = 60;
constexpr RECT kAll{0, 0, kWidth, kHeight};

struct MemoryDc {
  MemoryDc(int w, int h) {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, w, h, WHITENESS);
  }
  ~MemoryDc() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

template <typename F>
double Seconds(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  GdiFlush();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Best seconds of each case, timed in alternation.
template <typename... F>
std::vector<double> Compare(F&&... cases) {
  std::vector<double> best(sizeof...(cases), 1e300);
  for (int round = 0; round < kRounds; ++round) {
    size_t i = 0;
    ((best[i] = std::min(best[i], Seconds(cases)), ++i), ...);
  }
  return best;
}

// A hidden parent with a grid frame whose grid window has a 1920 x 1080 client area: the
// frame's client edge takes 2 pixels a side, the header rowHeight + 1 (18 with the reference
// font) of which the grid window gives one back, and the scroll bar its width.
GridWindow* CreateBenchGrid(HINSTANCE instance) {
  HWND parent = CreateBenchParent(instance, 2200, 1300);
  const int frameWidth = kWidth + GetSystemMetrics(SM_CXVSCROLL) + 4;
  const int frameHeight = kHeight + 17 + 4;
  return orvel::GridFromWindow(
      orvel::CreateGridFrame(instance, parent, 0, 0, frameWidth, frameHeight));
}

// The grid drawn for a screen at dpi, its grid window's client area the 1920 x 1080 one scaled.
void ScaleBenchGrid(GridWindow& g, int dpi) {
  orvel::ApplyGridDpi(g, dpi);
  const int width = orvel::ScaleToDpi(kWidth, dpi) + GetSystemMetrics(SM_CXVSCROLL) + 4;
  const int height = orvel::ScaleToDpi(kHeight, dpi) + g.state().rowHeight + 4;
  MoveWindow(g.frame, 0, 0, width, height, FALSE);
}

}  // namespace

// With a resolution as its argument (paint_win.exe 192), the full repaints alone are timed
// with the grids drawn for it, against one BitBlt of the larger area.
int main(int argc, char** argv) {
  const int dpi = argc > 1 ? std::atoi(argv[1]) : orvel::kBaseDpi;
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  GridWindow* hex = CreateBenchGrid(instance);
  GridWindow* dec = CreateBenchGrid(instance);
  GridWindow* bin = CreateBenchGrid(instance);
  if (!hex || !dec || !bin) {
    std::printf("could not create the grids\n");
    return 1;
  }
  SendMessageA(dec->window, WM_COMMAND, IDM_DEC_MODE, 0);
  SendMessageA(bin->window, WM_COMMAND, IDM_BIN_MODE, 0);
  if (dpi != orvel::kBaseDpi) {
    ScaleBenchGrid(*hex, dpi);
    ScaleBenchGrid(*dec, dpi);
    ScaleBenchGrid(*bin, dpi);
  }
  RECT client;
  GetClientRect(hex->window, &client);
  std::printf("%d DPI: grid client area %ld x %ld, charWidth %d, rowHeight %d, %d rounds\n",
              dpi, client.right, client.bottom, hex->state().charWidth, hex->state().rowHeight,
              kRounds);

  const int areaWidth = orvel::ScaleToDpi(kWidth, dpi);
  const int areaHeight = orvel::ScaleToDpi(kHeight, dpi);
  const RECT area{0, 0, areaWidth, areaHeight};
  MemoryDc target(areaWidth, areaHeight);
  MemoryDc source(areaWidth, areaHeight);
  const std::vector<double> t = Compare(
      [&] { BitBlt(target.dc, 0, 0, areaWidth, areaHeight, source.dc, 0, 0, SRCCOPY); },
      [&] { orvel::PaintGridContent(*hex, target.dc, area); },
      [&] { orvel::PaintGridContent(*dec, target.dc, area); },
      [&] { orvel::PaintGridContent(*bin, target.dc, area); });
  std::printf("one BitBlt of %d x %d:  %7.3f ms\n", areaWidth, areaHeight, t[0] * 1e3);
  const char* modes[3] = {"Hex", "Dec", "Bin"};
  for (int m = 0; m < 3; ++m)
    std::printf("full repaint, %s:        %7.3f ms  = %5.2f x BitBlt (target <= 3)\n", modes[m],
                t[1 + m] * 1e3, t[1 + m] / t[0]);
  if (dpi != orvel::kBaseDpi) return 0;

  // The text pane in UTF-8 against ASCII over the same text: mostly ASCII with an accented
  // letter, a dash or a euro sign every few characters, as a UTF-8 document holds them.
  {
    GridWindow* ascii = CreateBenchGrid(instance);
    GridWindow* utf8 = CreateBenchGrid(instance);
    const char sample[] = "Gr\xC3\xBC\xC3\x9F" "e, caf\xC3\xA9 \xE2\x80\x94 na\xC3\xAFve \xE2\x82\xAC" "5; ";
    std::vector<uint8_t> text(32768);
    for (size_t i = 0; i < text.size(); ++i) text[i] = uint8_t(sample[i % (sizeof sample - 1)]);
    for (GridWindow* g : {ascii, utf8}) {
      g->grid.ResizeBuffer(text.size());
      g->grid.ReplaceBytes(0, text.data(), text.size());
      g->grid.GoToCell(0);
    }
    orvel::SetTextEncoding(*utf8, orvel::kCodePageUtf8);
    const std::vector<double> e = Compare([&] { orvel::PaintGridContent(*ascii, target.dc, kAll); },
                                          [&] { orvel::PaintGridContent(*utf8, target.dc, kAll); });
    std::printf("full repaint of UTF-8 text: %7.3f ms in ASCII, %7.3f ms in UTF-8: ratio %.3f "
                "(target <= 1.2)\n", e[0] * 1e3, e[1] * 1e3, e[1] / e[0]);
  }

  // 100,000 bookmarks spread evenly over a 1,600,000-byte buffer: one in every Hex row (every
  // second Bin row), at a different column from row to row. The same buffer without them.
  constexpr int32_t kBookmarks = 100000;
  constexpr int32_t kStride = 16;
  hex->grid.ResizeBuffer(uint64_t{kBookmarks} * kStride);
  GridWindow* plain = CreateBenchGrid(instance);
  plain->grid.ResizeBuffer(uint64_t{kBookmarks} * kStride);
  for (int32_t i = 0; i < kBookmarks; ++i) hex->grid.ToggleBookmark(i * kStride + i % 16);
  std::printf("%lld bookmarks:\n", static_cast<long long>(hex->grid.BookmarkCount()));
  const char* places[2] = {"top of the file", "middle of the file"};
  for (int place = 0; place < 2; ++place) {
    const int32_t firstRow = place == 0 ? 0 : kBookmarks / 2;
    hex->grid.state().firstRow = plain->grid.state().firstRow = firstRow;
    const std::vector<double> b = Compare([&] { orvel::PaintGridContent(*plain, target.dc, kAll); },
                                          [&] { orvel::PaintGridContent(*hex, target.dc, kAll); });
    std::printf("  %-19s %7.3f ms without, %7.3f ms with: ratio %.3f (target <= 1.2)\n",
                places[place], b[0] * 1e3, b[1] * 1e3, b[1] / b[0]);
  }

  // The data inspector. Two grids of the same size, one above the other in one shown window
  // that fits on the screen (pixels off the screen would not be painted), one with the pane
  // shown (its frame wider by the pane), one without; each sample is 50 caret moves, every
  // one repainted at once through WM_PAINT of the grid window (and the pane).
  HWND shownParent = CreateBenchParent(instance, 1000, 960);
  ShowWindow(shownParent, SW_SHOWNOACTIVATE);
  GridWindow* plainGrid = orvel::GridFromWindow(
      orvel::CreateGridFrame(instance, shownParent, 0, 0, 600, 440));
  GridWindow* paneGrid = orvel::GridFromWindow(orvel::CreateGridFrame(
      instance, shownParent, 0, 450, 600 + orvel::kDefaultPaneWidth, 440));
  if (!plainGrid || !paneGrid || !paneGrid->inspector) {
    std::printf("could not create the inspector grids\n");
    return 1;
  }
  orvel::ShowInspector(*paneGrid, true);
  RedrawWindow(shownParent, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  // Per sample: the time of the grid window's repaints and of the pane's, apart.
  struct Split {
    double grid = 1e300, pane = 1e300;
  } hidden, shown;
  auto moves = [](GridWindow& g, Split& best) {
    double gridSeconds = 0, paneSeconds = 0;
    for (int i = 0; i < 50; ++i) {
      g.grid.OnKeyDown(i % 16 == 15 ? orvel::kKeyDown : orvel::kKeyRight);
      gridSeconds += Seconds([&] { UpdateWindow(g.window); });
      if (orvel::IsInspectorShown(g))
        paneSeconds += Seconds([&] { UpdateWindow(g.inspector->window()); });
    }
    best.grid = std::min(best.grid, gridSeconds);
    best.pane = std::min(best.pane, paneSeconds);
  };
  for (int round = 0; round < kRounds; ++round) {
    moves(*plainGrid, hidden);
    moves(*paneGrid, shown);
  }
  std::printf("data inspector, 50 caret moves each repainted at once:\n");
  std::printf("  grid window's repaints: pane hidden %7.3f ms, shown %7.3f ms: ratio %.3f\n",
              hidden.grid * 1e3, shown.grid * 1e3, shown.grid / hidden.grid);
  std::printf("  pane's own repaints (values of every row): %7.3f ms, %.2f x the grid's\n",
              shown.pane * 1e3, shown.pane / shown.grid);
  RECT paneClient;
  GetClientRect(paneGrid->inspector->window(), &paneClient);
  const std::vector<double> p =
      Compare([&] { orvel::PaintGridContent(*hex, target.dc, kAll); },
              [&] { paneGrid->inspector->Paint(target.dc, paneClient); });
  std::printf("  pane's full paint (%ld x %ld) %7.3f ms against the grid's full repaint %7.3f ms: "
              "ratio %.3f\n", paneClient.right, paneClient.bottom, p[1] * 1e3, p[0] * 1e3,
              p[1] / p[0]);
  return 0;
}
