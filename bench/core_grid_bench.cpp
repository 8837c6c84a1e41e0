// Grid core benchmarks: bookmark queries on large bookmark sets, and the in-place byte
// operations over a 256 MiB selection against one memcpy of the same size.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

#include "bench_timer.h"
#include "core/editor/grid.h"
#include "null_host.h"

namespace orvel::bench {
namespace {

void BookmarkWalks() {
  NullHost host;
  Grid grid(host);
  SetBuffer(grid, 4096, 0);  // the store takes any cell; the buffer's size plays no part
  std::mt19937 rng(1);
  std::uniform_int_distribution<int32_t> cell(0, (1 << 30) - 1);
  while (grid.BookmarkCount() < 1000000) grid.ToggleBookmark(cell(rng));

  constexpr int kCalls = 1000000;
  std::vector<int32_t> probes(kCalls);
  for (int32_t& p : probes) p = cell(rng);
  int64_t sum = 0;
  const double next = BestSeconds(3, [&] {
    for (int32_t p : probes) sum += grid.NextBookmark(p);
  });
  const double prior = BestSeconds(3, [&] {
    for (int32_t p : probes) sum += grid.PriorBookmark(p);
  });
  Keep(sum);
  std::printf("NextBookmark, 1,000,000 bookmarks:  %.3f us per call\n", next / kCalls * 1e6);
  std::printf("PriorBookmark, 1,000,000 bookmarks: %.3f us per call\n", prior / kCalls * 1e6);
}

// What painting asks per visible row: the row's bookmarked cells, none for most rows.
double RowQueries(Grid& grid, int rows) {
  int64_t cells[16];
  int64_t sum = 0;
  const auto totalRows = static_cast<int32_t>(grid.Length() / 16);
  const double t = BestSeconds(5, [&] {
    for (int32_t first = 0; first < totalRows; first += rows)
      for (int32_t r = first; r < first + rows && r < totalRows; ++r)
        sum += grid.ListRowBookmarks(r * 16, cells, 16);
  });
  Keep(sum);
  return t / totalRows;
}

void RowBookmarks() {
  NullHost host;
  Grid with(host), without(host);
  constexpr int32_t kLength = 64 << 20;
  SetBuffer(with, kLength, 0);
  SetBuffer(without, kLength, 0);
  std::mt19937 rng(2);
  std::uniform_int_distribution<int32_t> cell(0, kLength - 1);
  while (with.BookmarkCount() < 100000) with.ToggleBookmark(cell(rng));
  const double a = RowQueries(with, 60);
  const double b = RowQueries(without, 60);
  std::printf("ListRowBookmarks per row, 100,000 bookmarks: %.1f ns "
              "(no bookmarks: %.1f ns)\n", a * 1e9, b * 1e9);
}

void ByteOperations() {
  constexpr int32_t kSize = 256 << 20;
  NullHost host;
  Grid grid(host);
  SetBuffer(grid, kSize + 2, 0x5A);  // selection 1..kSize: an unaligned start
  grid.state().selStart = 1;
  grid.state().selEnd = kSize;
  const double copy = MemcpySeconds(kSize);
  std::printf("memcpy 256 MiB: %.1f ms\n", copy * 1e3);
  const struct { const char* name; BufferOp op; } ops[] = {
      {"Xor", kXor}, {"SwapBytes", kSwapBytes}, {"SwapNibbles", kSwapNibbles}};
  for (const auto& o : ops) {
    const double t = BestSeconds(5, [&] {
      grid.ApplyToSelection(0xA5, o.op);
      Keep(grid.bytes().ByteAt(kSize / 2));
    });
    std::printf("%-11s 256 MiB selection: %.1f ms, %.2fx memcpy (target <= 1.5x)\n", o.name,
                t * 1e3, t / copy);
  }
}

}  // namespace
}  // namespace orvel::bench

int main() {
  orvel::bench::BookmarkWalks();
  orvel::bench::RowBookmarks();
  orvel::bench::ByteOperations();
}
