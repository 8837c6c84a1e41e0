// Structure pane benchmark. (1) The full client area of a 1920 x 1080 grid window painted off
// screen over a file of small fields (records of a u4, two u2, four u1 and a bytes field), with
// the description's colours against the same grid without a description: as a repaint of the
// same view (the shades cached) and after a scroll (the leaves walked again). (2) Selecting the
// node at the caret in the pane, as the Right key moves the caret 2,000 times through a
// 1,000,000-element array, against the same moves over a tree with no fields.
// The cases are timed in alternation, round after round, each keeping its best time.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_window.h"
#include "core/structure_pane/structure_session.h"
#include "grid/grid_window.h"
#include "grid/structure_pane.h"

namespace {

using orvel::GridWindow;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kRounds = 40;
constexpr RECT kAll{0, 0, kWidth, kHeight};

template <typename F>
double Seconds(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  GdiFlush();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

template <typename... F>
std::vector<double> Compare(int rounds, F&&... cases) {
  std::vector<double> best(sizeof...(cases), 1e300);
  for (int round = 0; round < rounds; ++round) {
    size_t i = 0;
    ((best[i] = std::min(best[i], Seconds(cases)), ++i), ...);
  }
  return best;
}

class TextFiles final : public orvel::ksy::DescriptionFiles {
 public:
  std::string text;
  bool Read(const std::string&, std::string* out, std::string*) override {
    *out = text;
    return true;
  }
  bool Exists(const std::string&) override { return true; }
};

GridWindow* CreateBenchGrid(HINSTANCE instance, int extraWidth) {
  HWND parent = CreateBenchParent(instance, 2200 + extraWidth, 1300);
  const int frameWidth = kWidth + GetSystemMetrics(SM_CXVSCROLL) + 4 + extraWidth;
  const int frameHeight = kHeight + 17 + 4;
  return orvel::GridFromWindow(
      orvel::CreateGridFrame(instance, parent, 0, 0, frameWidth, frameHeight));
}

// A session with the description over the grid's bytes, shown in a pane of the grid.
bool Apply(GridWindow& g, orvel::ksy::StructureSession& session, const char* ksy, bool shown) {
  TextFiles files;
  files.text = ksy;
  orvel::ksy::LoadError error;
  if (!session.Load("bench.ksy", files, "", &error)) {
    std::printf("description: %s\n", error.Text().c_str());
    return false;
  }
  orvel::StructurePane* pane = orvel::CreateStructurePane(g);
  if (!pane) return false;
  pane->Show(shown);
  pane->SetSession(&session);
  return session.tree() != nullptr;
}

struct MemoryDc {
  MemoryDc(int w, int h) {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bitmap);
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

}  // namespace

int main() {
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  constexpr int64_t kRecords = 100000, kRecordSize = 16;
  const char* records =
      "meta:\n  id: records\n  endian: le\nseq:\n  - id: records\n    type: record\n"
      "    repeat: eos\ntypes:\n  record:\n    seq:\n      - id: a\n        type: u4\n"
      "      - id: b\n        type: u2\n      - id: c\n        type: u2\n      - id: d\n"
      "        type: u1\n      - id: e\n        type: u1\n      - id: f\n        type: u1\n"
      "      - id: g\n        type: u1\n      - id: h\n        size: 4\n";
  GridWindow* plain = CreateBenchGrid(instance, 0);
  GridWindow* coloured = CreateBenchGrid(instance, 0);
  if (!plain || !coloured) return 1;
  plain->grid.ResizeBuffer(kRecords * kRecordSize);
  coloured->grid.ResizeBuffer(kRecords * kRecordSize);
  orvel::ksy::StructureSession recordSession;
  if (!Apply(*coloured, recordSession, records, false)) return 1;
  MemoryDc target(kWidth, kHeight);
  const int64_t middle = kRecords * kRecordSize / 16 / 2;
  plain->grid.state().firstRow = coloured->grid.state().firstRow = middle;
  int64_t scroll = 0;
  const std::vector<double> t = Compare(
      kRounds, [&] { orvel::PaintGridContent(*plain, target.dc, kAll); },
      [&] { orvel::PaintGridContent(*coloured, target.dc, kAll); },
      [&] {
        // A view not painted before: the visible leaves are walked again.
        coloured->grid.state().firstRow = middle + 64 * (++scroll % 500);
        orvel::PaintGridContent(*coloured, target.dc, kAll);
        coloured->grid.state().firstRow = middle;
      });
  std::printf("full repaint 1920 x 1080 (%lld records of 8 fields), %d rounds:\n",
              static_cast<long long>(kRecords), kRounds);
  std::printf("  without a description %7.3f ms\n", t[0] * 1e3);
  std::printf("  with its colours      %7.3f ms: ratio %.3f (target <= 1.2)\n", t[1] * 1e3,
              t[1] / t[0]);
  std::printf("  after a scroll        %7.3f ms: ratio %.3f (the leaves of the view walked)\n",
              t[2] * 1e3, t[2] / t[0]);

  // The node at the caret: 2,000 caret moves through the middle of a million u1 elements, the
  // pane selecting each one (its group opened on the way), against a tree with no fields.
  const char* many = "meta:\n  id: many\nseq:\n  - id: items\n    type: u1\n    repeat: expr\n"
                     "    repeat-expr: 1000000\n";
  const char* empty = "meta:\n  id: empty\n";
  GridWindow* arrayGrid = CreateBenchGrid(instance, 600);
  GridWindow* emptyGrid = CreateBenchGrid(instance, 600);
  if (!arrayGrid || !emptyGrid) return 1;
  arrayGrid->grid.ResizeBuffer(1000000);
  emptyGrid->grid.ResizeBuffer(1000000);
  orvel::ksy::StructureSession arraySession, emptySession;
  if (!Apply(*arrayGrid, arraySession, many, true) || !Apply(*emptyGrid, emptySession, empty, true))
    return 1;
  int64_t start = 400000;
  auto moves = [](GridWindow& g, int64_t from) {
    g.grid.MoveCaret(from);
    for (int i = 0; i < 2000; ++i) g.grid.OnKeyDown(orvel::kKeyRight);
  };
  const std::vector<double> s = Compare(
      10, [&] { moves(*emptyGrid, start); },
      [&] {
        moves(*arrayGrid, start);
        start += 7919;  // other elements, other groups each round
      });
  const orvel::ksy::Node* selected = arrayGrid->structure->SelectedNode();
  std::printf("selecting the node at the caret, 2,000 Right keys (last: %s):\n",
              selected ? arraySession.tree()->Path(*selected).c_str() : "none");
  std::printf("  empty tree              %7.3f ms\n", s[0] * 1e3);
  std::printf("  1,000,000-element array %7.3f ms: ratio %.3f (target <= 2)\n", s[1] * 1e3,
              s[1] / s[0]);
  return 0;
}
