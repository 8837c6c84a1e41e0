// Comparison benchmarks, all measured in one run:
//  - counting the differences of two 1 GiB stores (1,000 scattered differences) against
//    memcmp of two equal 1 GiB buffers in memory (target <= 1.5x);
//  - the next difference (F6) over a 1 GiB pair that differs only in its last byte, against
//    the same memcmp (the walk should run at the speed of the count).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_timer.h"
#include "core/store/piece_store.h"
#include "core/analysis/compare.h"

namespace orvel::bench {
namespace {

constexpr size_t kBytes = size_t{1} << 30;
constexpr int kDifferences = 1000;
// Called through a volatile pointer, so that the compiler cannot merge the repeated calls.
int (*volatile memcmpCall)(const void*, const void*, size_t) = std::memcmp;

std::unique_ptr<uint8_t[]> Block(const std::vector<uint8_t>& pattern) {
  std::unique_ptr<uint8_t[]> b(new uint8_t[kBytes]);
  for (size_t i = 0; i < kBytes; i += pattern.size())
    std::memcpy(b.get() + i, pattern.data(), std::min(pattern.size(), kBytes - i));
  return b;
}

void Run() {
  const std::vector<uint8_t> pattern = RandomBytes(size_t{1} << 20);
  // The baseline's two equal buffers.
  const std::unique_ptr<uint8_t[]> a = Block(pattern), b = Block(pattern);

  ByteStore ours, theirs;
  std::unique_ptr<uint8_t[]> other = Block(pattern);
  for (int i = 0; i < kDifferences; ++i) other[size_t(i) * (kBytes / kDifferences) + 12345] ^= 0x5A;
  ours.ResetToBlock(Block(pattern), kBytes);
  theirs.ResetToBlock(std::move(other), kBytes);
  const DiffSides sides(ours, theirs);

  int equal = 1;
  uint64_t runs = 0;
  double tm = 1e300, tc = 1e300;
  for (int round = 0; round < 3; ++round) {  // in alternation, so that load hits both alike
    tm = std::min(tm, BestSeconds(1, [&] { equal = memcmpCall(a.get(), b.get(), kBytes) == 0; }));
    tc = std::min(tc, BestSeconds(1, [&] {
      DiffCounter counter(sides);
      while (!counter.Step(INT64_MAX)) {
      }
      runs = counter.Runs();
    }));
  }
  std::printf("1 GiB pair, %d differences:\n", kDifferences);
  std::printf("  count %7.1f ms, memcmp %7.1f ms: %.2fx memcmp (target <= 1.50x)%s\n", tc * 1e3,
              tm * 1e3, tc / tm, runs == uint64_t(kDifferences) && equal ? "" : "  WRONG COUNT");

  // Only the last byte differs: F6 from the start reads both sides whole.
  ByteStore last;
  std::unique_ptr<uint8_t[]> lastBlock = Block(pattern);
  lastBlock[kBytes - 1] ^= 1;
  last.ResetToBlock(std::move(lastBlock), kBytes);
  const DiffSides lastSides(ours, last);
  DiffFind found;
  double tn = 1e300;
  for (int round = 0; round < 3; ++round) {
    tm = std::min(tm, BestSeconds(1, [&] { equal = memcmpCall(a.get(), b.get(), kBytes) == 0; }));
    tn = std::min(tn, BestSeconds(1, [&] { found = lastSides.NextRun(0); }));
  }
  std::printf("1 GiB pair differing in its last byte:\n");
  std::printf("  next difference %7.1f ms, memcmp %7.1f ms: %.2fx memcmp, %.2fx the count%s\n",
              tn * 1e3, tm * 1e3, tn / tm, tn / tc,
              found.run.start == int64_t(kBytes - 1) && found.run.length == 1 ? "" : "  WRONG RUN");
}

}  // namespace
}  // namespace orvel::bench

int main() {
  orvel::bench::Run();
  return 0;
}
