// Inserts and deletes through the grid, each figure measured in this run against its target:
//   - 100,000 inserts and deletes at random places in a 64 GiB file, each its own undoable
//     change with everything that holds a position following it: time per change, and the
//     memory of store and history together per change;
//   - Replace all of 1,000,000 matches of 4 bytes by 5 bytes in 256 MiB (the search and the
//     replacement, as the Replace dialog runs them) against memmem finding them, and the
//     undo of that Replace all.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_files.h"
#include "bench_timer.h"
#include "core/editor/grid.h"
#include "core/editor/grid_search.h"
#include "null_host.h"

namespace orvel::bench {
namespace {

constexpr int64_t kGiB = int64_t{1} << 30;
#ifndef BOOKMARKS
#define BOOKMARKS 64
#endif

void InsertsAndDeletes() {
  constexpr int kChanges = 100000;
  NullHost host;
  Grid grid(host);
  grid.BytesForTesting().ResetToSource(std::make_unique<ComputedFile>(64 * kGiB));
  grid.SetFontMetrics(8, 15);
  grid.UpdateScrollRange();
  grid.ResetAfterLoad();
  grid.SetInsertMode(true);
  for (int64_t b = 0; b < BOOKMARKS; ++b) grid.ToggleBookmark(b * kGiB + 17);

  const size_t before = grid.bytes().AllocatedBytes() + grid.history().AllocatedBytes();
  uint64_t x = 88172645463325252ull;
  int failed = 0;
  const auto t0 = Clock::now();
  for (int i = 0; i < kChanges; ++i) {
    grid.GoToCell(int64_t(NextRandom(&x) % uint64_t(grid.Length())));
    if (i % 2 == 0) {
      const uint8_t bytes[3] = {uint8_t(i), uint8_t(i >> 8), 0x5A};
      failed += grid.InsertAtCaret(bytes, 1 + size_t(i % 3)) ? 0 : 1;
    } else {
      failed += grid.DeleteSelection() ? 0 : 1;
    }
  }
  const double seconds = SecondsSince(t0);
  const size_t after = grid.bytes().AllocatedBytes() + grid.history().AllocatedBytes();
  if (failed) std::printf("  (%d changes failed)\n", failed);
  std::printf("100,000 inserts and deletes at random places in 64 GiB, each its own step: "
              "%.2f us each (target <= 2), %.1f bytes each in store and history (target <= 64)\n",
              seconds / kChanges * 1e6, double(after - before) / kChanges);
  std::printf("  %zu pieces in the store, %zu steps, %lld bookmarks followed\n",
              grid.bytes().PieceCount(), grid.history().StepCount(),
              static_cast<long long>(grid.BookmarkCount()));
}

void ReplaceAllLonger() {
  constexpr size_t kSize = size_t{256} << 20;
  constexpr size_t kMatches = 1000000;
  const uint8_t pattern[] = {0xDE, 0xAD, 0xBE, 0xEF};
  std::vector<uint8_t> bytes(kSize);
  uint64_t x = 0x9E3779B97F4A7C15ull;
  for (size_t i = 0; i < kSize; i += 8) {
    const uint64_t r = NextRandom(&x) & 0x3F3F3F3F3F3F3F3Full;  // never 0xDE or 0xEF
    std::memcpy(bytes.data() + i, &r, 8);
  }
  const size_t stride = kSize / kMatches;
  for (size_t i = 0; i < kMatches; ++i) std::memcpy(bytes.data() + i * stride + 7, pattern, 4);

  size_t found = 0;
  const double find = BestSeconds(3, [&] { found = CountWithMemmem(bytes, pattern, 4); });

  NullHost host;
  Grid grid(host);
  grid.BytesForTesting().ResetToSource(std::make_unique<MemoryFile>(bytes.data(), int64_t(kSize)));
  grid.SetFontMetrics(8, 15);
  grid.UpdateScrollRange();
  grid.ResetAfterLoad();
  SearchPattern p, r;
  MakeSearchPattern("DE AD BE EF", PatternKind::kHex, true, &p);
  MakeReplacement("01 02 03 04 05", PatternKind::kHex, &r);
  const auto t0 = Clock::now();
  const ReplaceAllResult result = ReplaceAll(grid, p, r);
  const double replace = SecondsSince(t0);
  const int64_t grown = grid.Length() - int64_t(kSize);
  const auto t1 = Clock::now();
  const bool undone = grid.Undo();
  const double undo = SecondsSince(t1);
  if (size_t(result.replaced) != kMatches || found != kMatches || !undone ||
      grid.Length() != int64_t(kSize))
    std::printf("  (%lld replaced, %zu found, undo %d)\n", static_cast<long long>(result.replaced),
                found, undone);
  std::printf("memmem finding 1,000,000 matches in 256 MiB: %.1f ms\n", find * 1e3);
  std::printf("Replace all of them, 4 bytes by 5 (search and replace): %.1f ms, %.2fx memmem "
              "(target <= 3x); the document grew by %lld bytes\n",
              replace * 1e3, replace / find, static_cast<long long>(grown));
  std::printf("  its undo: %.3f ms (target <= 1 ms)\n", undo * 1e3);
}

}  // namespace
}  // namespace orvel::bench

int main() {
  orvel::bench::InsertsAndDeletes();
  orvel::bench::ReplaceAllLonger();
  return 0;
}
