// Undo history benchmarks: what recording a Fill over 256 MiB adds to the Fill and what
// undoing it costs, both against one memcpy of 256 MiB; and 100,000 typed cells, each its own
// step: history bytes per cell and the time to undo them one step at a time.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_timer.h"
#include "core/byte_ops.h"
#include "core/grid.h"
#include "null_host.h"

namespace orvel::bench {
namespace {

void FillOverQuarterGiB() {
  constexpr int32_t kSize = 256 << 20;
  NullHost host;
  Grid grid(host);
  SetBuffer(grid, kSize + 2, 0x5A);  // selection 1..kSize: an unaligned start
  // One memcpy of 256 MiB into memory already in use, and into memory just allocated (the
  // history keeps the old bytes in memory of its own, which the system hands out fresh).
  const double copy = MemcpySeconds(kSize);
  const double freshCopy = MemcpySeconds(kSize, true);
  // The plain fill runs over memory of the same size already in use, as the grid's bytes are.
  std::vector<uint8_t> plain(size_t(kSize) + 2, 0x5A);
  uint8_t* data = plain.data();
  uint8_t value = 0;
  const double plainFill = BestSeconds(5, [&] {
    ApplyByteOp(data + 1, kSize, ++value, kFill);
    Keep(data[kSize / 2]);
  });
  auto select = [&] {
    grid.state().selStart = 1;
    grid.state().selEnd = kSize;
  };
  // The first recorded Fill takes fresh memory for the old bytes. Each later one, after an
  // undo, reuses the memory of the step it discards, as a Fill after an undo does in use.
  select();
  const auto t0 = Clock::now();
  grid.ApplyToSelection(++value, kFill);
  const double firstFill = SecondsSince(t0);
  const double recordedFill = BestAfter(
      5, [&] { grid.Undo(); select(); },
      [&] {
        grid.ApplyToSelection(++value, kFill);
        Keep(grid.bytes().ByteAt(kSize / 2));
      });
  const double undo = BestAfter(
      5, [&] { grid.Undo(); select(); grid.ApplyToSelection(++value, kFill); },
      [&] {
        grid.Undo();
        Keep(grid.bytes().ByteAt(kSize / 2));
      });
  const double added = recordedFill - plainFill;
  std::printf("memcpy 256 MiB: %.1f ms (into freshly allocated memory: %.1f ms)\n", copy * 1e3,
              freshCopy * 1e3);
  std::printf("Fill 256 MiB (unaligned start): %.1f ms without history, %.1f ms recorded\n",
              plainFill * 1e3, recordedFill * 1e3);
  std::printf("  recording adds %.1f ms: %.2fx memcpy (target <= 1.0x)\n", added * 1e3, added / copy);
  std::printf("  the first recorded Fill, into fresh memory, adds %.1f ms: %.2fx a memcpy into fresh "
              "memory\n", (firstFill - plainFill) * 1e3, (firstFill - plainFill) / freshCopy);
  std::printf("Undo of that Fill: %.1f ms, %.2fx memcpy (target <= 1.5x)\n", undo * 1e3, undo / copy);
}

void TypedCells() {
  constexpr int kCells = 100000;
  NullHost host;
  Grid grid(host);
  SetBuffer(grid, 1 << 20, 0);
  grid.SetViewMode(kChar);
  const auto t0 = Clock::now();
  for (int i = 0; i < kCells; ++i) {
    grid.GoToCell(i);  // a caret move: every cell a step of its own
    grid.OnChar('A' + i % 26);
  }
  const double typing = SecondsSince(t0);
  const History& h = grid.history();
  const double perCell = double(h.MemoryUsed()) / kCells;
  const auto t1 = Clock::now();
  int undone = 0;
  while (grid.Undo()) ++undone;
  const double undoing = SecondsSince(t1);
  std::printf("100,000 typed cells, one step each: %.1f history bytes per cell (target <= 64), "
              "%.2f us per typed cell\n", perCell, typing / kCells * 1e6);
  std::printf("  undone one step at a time: %d steps, %.2f us per step\n", undone,
              undoing / undone * 1e6);

  // Typing that joins one step: one kept byte per cell.
  grid.history().Clear(1 << 20, true);
  grid.GoToCell(0);
  for (int i = 0; i < kCells; ++i) grid.OnChar('a');
  std::printf("100,000 cells typed in one run: %zu step, %.2f history bytes per cell\n",
              grid.history().StepCount(), double(grid.history().MemoryUsed()) / kCells);
}

}  // namespace
}  // namespace orvel::bench

int main() {
  orvel::bench::FillOverQuarterGiB();
  orvel::bench::TypedCells();
}
