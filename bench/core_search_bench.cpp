// Search benchmarks against glibc memmem over the same buffer, all measured in one run:
//  - a 1 GiB buffer with the only match in its last KiB: exact patterns of 1 to 16 bytes
//    (target <= 1.25x memmem), a pattern with wildcards and case-insensitive text (<= 3x);
//  - a 256 MiB buffer with 1,000,000 matches: Count and Replace all (through the grid, as
//    Replace all runs in the program) against memmem finding them all (<= 3x).
// The buffers hold pseudo-random bytes without 0xC3; most patterns end in 0xC3, the others are
// 8 or 16 bytes long (or a case-folded word), so no match occurs by chance before the planted one.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_timer.h"
#include "null_host.h"
#include "core/editor/grid.h"
#include "core/editor/grid_search.h"
#include "core/analysis/search.h"

namespace orvel::bench {
namespace {

constexpr uint8_t kAbsent = 0xC3;

void FillRandom(uint8_t* p, size_t n) {
  uint64_t x = 0x9E3779B97F4A7C15ull;
  for (size_t i = 0; i < n; i += 8) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    uint64_t w = x;
    for (size_t k = 0; k < 8 && i + k < n; ++k, w >>= 8) {
      const uint8_t b = uint8_t(w);
      p[i + k] = b == kAbsent ? 0x3C : b;
    }
  }
}

int64_t MemmemFirst(const uint8_t* d, size_t n, const std::vector<uint8_t>& needle) {
  const void* hit = memmem(d, n, needle.data(), needle.size());
  return hit ? static_cast<const uint8_t*>(hit) - d : -1;
}

struct Case {
  std::string name;
  SearchPattern pattern;
  std::vector<uint8_t> planted;  // the bytes placed in the buffer, memmem's needle
  double target;
};

void LastKilobyte() {
  const size_t n = size_t{1} << 30;
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[n]);
  FillRandom(buffer.get(), n);
  const std::span<const uint8_t> d(buffer.get(), n);
  const size_t at = n - 700;

  std::vector<Case> cases;
  for (size_t m : {1, 2, 3, 4, 8, 12, 16}) {
    std::vector<uint8_t> bytes(m);
    FillRandom(bytes.data(), m);
    bytes[m - 1] = kAbsent;
    cases.push_back({"exact " + std::to_string(m) + " bytes", {bytes, std::vector<uint8_t>(m, kExactMask)}, bytes, 1.25});
  }
  for (size_t m : {8, 16}) {  // only bytes the buffer holds everywhere else too
    std::vector<uint8_t> bytes(m);
    FillRandom(bytes.data(), m);
    std::reverse(bytes.begin(), bytes.end());
    cases.push_back({"exact " + std::to_string(m) + ", common bytes", {bytes, std::vector<uint8_t>(m, kExactMask)}, bytes, 1.25});
  }
  {
    SearchPattern p;
    ParseHexPattern("4F 72 ?? 65 6C ?? 2E C3", &p);
    cases.push_back({"wildcards, 8 bytes", p, {0x4F, 0x72, 0x11, 0x65, 0x6C, 0x22, 0x2E, kAbsent}, 3.0});
  }
  {
    const std::string word = "oRVELxYZfIRMware";
    cases.push_back({"text, either case, 16", TextPattern("OrvelXyzFirmWARE", false),
                     std::vector<uint8_t>(word.begin(), word.end()), 3.0});
  }

  std::printf("1 GiB buffer, only match at offset %zu (last KiB):\n", at);
  for (const Case& c : cases) {
    std::vector<uint8_t> saved(buffer.get() + at, buffer.get() + at + c.planted.size());
    std::memcpy(buffer.get() + at, c.planted.data(), c.planted.size());
    int64_t ours = -1, theirs = -1;
    double tm = 1e300, to = 1e300;
    for (int round = 0; round < 3; ++round) {  // in alternation, so that load hits both alike
      tm = std::min(tm, BestSeconds(1, [&] { theirs = MemmemFirst(buffer.get(), n, c.planted); }));
      to = std::min(to, BestSeconds(1, [&] {
        ours = FindWrapped(d, c.pattern, 0, SearchDirection::kForward).offset;
      }));
    }
    std::printf("  %-24s search %6.1f ms, memmem %6.1f ms: %.2fx memmem (target <= %.2fx)%s\n",
                c.name.c_str(), to * 1e3, tm * 1e3, to / tm, c.target,
                ours == int64_t(at) && theirs == int64_t(at) ? "" : "  WRONG OFFSET");
    std::memcpy(buffer.get() + at, saved.data(), saved.size());
  }
}

void ManyMatches() {
  const int32_t n = 256 << 20;
  constexpr int kMatches = 1000000;
  NullHost host;
  Grid grid(host);
  std::unique_ptr<uint8_t[]> block(new uint8_t[size_t(n)]);
  uint8_t* p = block.get();
  FillRandom(p, size_t(n));
  const std::vector<uint8_t> needle = {0x12, 0x9A, 0x00, 0x77, 0xF0, 0x31, 0x5E, kAbsent};
  const int64_t spacing = int64_t(n) / kMatches;
  for (int i = 0; i < kMatches; ++i) std::memcpy(p + i * spacing + (i * 37) % 200, needle.data(), 8);
  // The memmem baseline reads its own copy; the grid's store gets the same bytes.
  std::vector<uint8_t> copy(p, p + n);
  p = copy.data();
  grid.SetFontMetrics(8, 15);
  grid.ReplaceBuffer(std::move(block), size_t(n));

  const SearchPattern pattern{needle, std::vector<uint8_t>(8, kExactMask)};
  SearchPattern replacement;  // keeps the bytes, so every run finds the same matches
  ParseHexPattern("?? 9A 00 77 F0 31 5E C3", &replacement);

  int64_t found = 0, counted = 0, replaced = 0;
  const double tm = BestSeconds(3, [&] {
    found = 0;
    for (int64_t at = MemmemFirst(p, size_t(n), needle); at >= 0;) {
      ++found;
      const int64_t next = at + 8;
      const int64_t r = MemmemFirst(p + next, size_t(n - next), needle);
      at = r < 0 ? -1 : next + r;
    }
  });
  const double tc = BestSeconds(3, [&] { counted = CountMatches(grid.bytes(), pattern).count; });
  const double tr = BestSeconds(3, [&] { replaced = ReplaceAll(grid, pattern, replacement).replaced; });
  std::printf("256 MiB buffer, %d matches: memmem finds them in %.1f ms\n", kMatches, tm * 1e3);
  std::printf("  Count        %6.1f ms: %.2fx memmem (target <= 3x)%s\n", tc * 1e3, tc / tm,
              counted == found && found == kMatches ? "" : "  WRONG COUNT");
  std::printf("  Replace all  %6.1f ms: %.2fx memmem (target <= 3x)%s\n", tr * 1e3, tr / tm,
              replaced == kMatches ? "" : "  WRONG COUNT");
}

}  // namespace
}  // namespace orvel::bench

int main() {
  orvel::bench::LastKilobyte();
  orvel::bench::ManyMatches();
}
