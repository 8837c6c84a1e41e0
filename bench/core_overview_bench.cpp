// The overview of a 1 GiB document (a strip of 1000 rows, every block computed) against one
// sequential read of the same store in 4 MiB blocks, in the same run.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_timer.h"
#include "core/overview/overview.h"
#include "core/store/piece_store.h"

using namespace orvel;
using namespace orvel::bench;

int main() {
  const size_t n = size_t{1} << 30;
  // A quarter each of zeros, random bytes, text and 0xFF, as a disk image holds them.
  std::vector<uint8_t> bytes = RandomBytes(n);
  std::fill(bytes.begin(), bytes.begin() + n / 4, uint8_t{0});
  for (size_t i = n / 2; i < n / 4 * 3; ++i) bytes[i] = uint8_t('a' + i % 26);
  std::fill(bytes.begin() + n / 4 * 3, bytes.end(), uint8_t{0xFF});
  ByteStore store;
  store.ResetToBytes(bytes.data(), bytes.size());
  std::vector<uint8_t>().swap(bytes);

  std::vector<uint8_t> block(size_t{4} << 20);
  size_t pending = 0;
  const std::vector<double> best = BestInTurns(
      3, [] {},
      [&] {
        Overview o;
        o.Reset(store.Length(), 1000);
        while (o.Step(store, int64_t{64} << 20)) {
        }
        pending += o.PendingCount();
        Keep(uint64_t(o.Block(400).kind));
      },
      [&] {
        uint64_t sum = 0;
        for (int64_t at = 0; at < store.Length(); at += int64_t(block.size())) {
          store.Read(at, block.data(), block.size());
          sum += block[size_t(at) % block.size()];
        }
        Keep(sum);
      });
  std::printf("overview of 1 GiB (1000 blocks%s): %.3f s, one sequential read %.3f s: ratio %.2f "
              "(target at most 1.25)\n", pending ? ", NOT DONE" : "", best[0], best[1],
              best[0] / best[1]);
  return 0;
}
