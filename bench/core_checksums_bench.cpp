// Checksum benchmarks: CRC-32 over 256 MiB against zlib's crc32 of the same bytes, timed in
// alternation in one run, and the other algorithms of the Checksums dialog over the same
// range for scale.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench_timer.h"
#include "core/analysis/checksums.h"

namespace orvel::bench {
namespace {

// Times the core's checksum classes and zlib over the same 256 MiB of repeatable random bytes, and
// prints speeds and ratios. ZlibCrc and Feed walk the buffer in the same 1 MiB pieces, so both
// sides make the same number of update calls. CRC-32 and zlib's crc32 take turns for five rounds
// and their values are compared; the other algorithms follow, three runs each.
constexpr size_t kBytes = size_t{256} << 20;
constexpr size_t kChunk = size_t{1} << 20;  // the piece the dialog feeds at a time

uint32_t ZlibCrc(const std::vector<uint8_t>& data) {
  // With a null buffer zlib returns the initial CRC, and each later call continues from the value
  // passed in.
  uLong crc = crc32(0L, Z_NULL, 0);
  for (size_t off = 0; off < data.size(); off += kChunk)
    crc = crc32(crc, data.data() + off, static_cast<uInt>(std::min(kChunk, data.size() - off)));
  return static_cast<uint32_t>(crc);
}

// Sum is any class with Update(pointer, length). The object is returned unfinished, so that the
// caller picks the result to read, such as Value() or Sum16().
template <typename Sum>
Sum Feed(const std::vector<uint8_t>& data) {
  Sum sum;
  for (size_t off = 0; off < data.size(); off += kChunk)
    sum.Update(data.data() + off, std::min(kChunk, data.size() - off));
  return sum;
}

}  // namespace
}  // namespace orvel::bench

int main() {
  using namespace orvel;
  using namespace orvel::bench;
  const std::vector<uint8_t> data = RandomBytes(kBytes);
  constexpr int kRounds = 5;
  double ours = 1e300, zlib = 1e300;
  uint32_t ourValue = 0, zlibValue = 0;
  for (int round = 0; round < kRounds; ++round) {  // alternation: a busy machine slows both
    // One run a round; the minimum over the rounds is kept, and 1e300 lets the first time win.
    ours = std::min(ours, BestSeconds(1, [&] { ourValue = Feed<Crc32>(data).Value(); }));
    zlib = std::min(zlib, BestSeconds(1, [&] { zlibValue = ZlibCrc(data); }));
  }
  const double mib = double(kBytes) / double(1 << 20);
  std::printf("CRC-32 over %.0f MiB: %.1f ms, %.2f GB/s (target at least 1 GB/s)\n", mib,
              ours * 1e3, double(kBytes) / ours / 1e9);
  std::printf("zlib crc32 same bytes: %.1f ms, %.2f GB/s\n", zlib * 1e3, double(kBytes) / zlib / 1e9);
  std::printf("ratio CRC-32 / zlib crc32: %.2f (target at most 1.5)%s\n", ours / zlib,
              ourValue == zlibValue ? "" : "  VALUES DIFFER");

  const double ccitt = BestSeconds(3, [&] { Keep(Feed<Crc16CcittFalse>(data).Value()); });
  const double modbus = BestSeconds(3, [&] { Keep(Feed<Crc16Modbus>(data).Value()); });
  const double adler = BestSeconds(3, [&] { Keep(Feed<Adler32>(data).Value()); });
  const double sum = BestSeconds(3, [&] { Keep(Feed<ByteSum>(data).Sum16()); });
  const double zadler = BestSeconds(3, [&] {
    uLong a = adler32(0L, Z_NULL, 0);
    // 256 MiB is exactly 256 pieces, so each has the full length and needs no min.
    for (size_t off = 0; off < data.size(); off += kChunk)
      a = adler32(a, data.data() + off, static_cast<uInt>(kChunk));
    Keep(a);
  });
  std::printf("CRC-16/CCITT-FALSE: %.2f GB/s, CRC-16/MODBUS: %.2f GB/s, byte sums: %.2f GB/s\n",
              double(kBytes) / ccitt / 1e9, double(kBytes) / modbus / 1e9, double(kBytes) / sum / 1e9);
  std::printf("Adler-32: %.2f GB/s; ratio Adler-32 / zlib adler32: %.2f\n",
              double(kBytes) / adler / 1e9, adler / zadler);
  return 0;
}
