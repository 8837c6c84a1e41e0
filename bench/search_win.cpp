// The search as the Windows program runs it (MinGW build, under Wine): a 256 MiB buffer with
// the only match at its end, against one memchr of the C library over the same buffer for a
// byte it does not hold, the fastest plain scan the platform's library offers.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/analysis/search.h"

namespace {

using namespace orvel;

template <typename F>
double Seconds(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main() {
  const size_t n = size_t{256} << 20;
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[n]);
  uint64_t x = 0x9E3779B97F4A7C15ull;
  for (size_t i = 0; i < n; ++i) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    buffer[i] = uint8_t(x) == 0xC3 ? 0x3C : uint8_t(x);
  }
  const std::span<const uint8_t> d(buffer.get(), n);
  struct Case {
    const char* name;
    const char* hex;
  } cases[] = {{"exact 1 byte", "C3"}, {"exact 8 bytes", "12 9A 00 77 F0 31 5E C3"},
               {"wildcards, 8 bytes", "12 9A ?? 77 F0 ?? 5E C3"}};
  std::printf("256 MiB buffer, only match at its end:\n");
  for (const Case& c : cases) {
    SearchPattern p;
    ParseHexPattern(c.hex, &p);
    for (size_t i = 0; i < p.size(); ++i) buffer[n - p.size() + i] = p.mask[i] ? p.value[i] : 0x11;
    double tm = 1e300, ts = 1e300;
    int64_t found = -1;
    const void* hit = nullptr;
    for (int round = 0; round < 3; ++round) {
      tm = std::min(tm, Seconds([&] { hit = std::memchr(buffer.get(), 0xC3, n - p.size()); }));
      ts = std::min(ts, Seconds([&] { found = FindWrapped(d, p, 0, SearchDirection::kForward).offset; }));
    }
    std::printf("  %-20s search %6.1f ms, memchr %6.1f ms: %.2fx memchr%s\n", c.name, ts * 1e3,
                tm * 1e3, ts / tm,
                found == int64_t(n - p.size()) && hit == nullptr ? "" : "  WRONG OFFSET");
    std::memset(buffer.get() + n - p.size(), 0x11, p.size());
  }
}
