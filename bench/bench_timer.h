// A small harness for the benchmarks: best of several runs of a callable, in seconds, the
// memcpy the byte benchmarks are measured against, and the same random bytes for every run.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace orvel::bench {

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Best seconds of each case over rounds in which the cases are timed in turn, prepare running
// untimed before each case: a busy machine slows all of them alike.
template <typename Prepare, typename... F>
std::vector<double> BestInTurns(int rounds, Prepare&& prepare, F&&... cases) {
  std::vector<double> best(sizeof...(cases), 1e300);
  for (int round = 0; round < rounds; ++round) {
    size_t i = 0;
    ((prepare(), best[i] = std::min(best[i], [&] {
        const auto t0 = Clock::now();
        cases();
        return SecondsSince(t0);
      }()), ++i), ...);
  }
  return best;
}

// Best of runs of f, each after an untimed setup.
template <typename Setup, typename F>
double BestAfter(int runs, Setup&& setup, F&& f) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    setup();
    const auto t0 = Clock::now();
    f();
    best = std::min(best, SecondsSince(t0));
  }
  return best;
}

template <typename F>
double BestSeconds(int runs, F&& f) {
  return BestAfter(runs, [] {}, f);
}

// Keeps the compiler from dropping a computed value.
template <typename T>
inline void Keep(const T& value) {
#if defined(_MSC_VER)
  static volatile T sink;
  sink = value;
#else
  asm volatile("" : : "r,m"(value) : "memory");
#endif
}

// Best of five memcpy of n bytes into memory already in use, or with fresh into memory
// allocated for each copy (as the history's memory for old bytes is).
inline double MemcpySeconds(size_t n, bool fresh = false) {
  std::unique_ptr<uint8_t[]> src(new uint8_t[n]), dst(new uint8_t[n]);
  std::memset(src.get(), 0x33, n);
  std::memset(dst.get(), 0x44, n);
  return BestSeconds(5, [&] {
    if (fresh) dst.reset(new uint8_t[n]);
    std::memcpy(dst.get(), src.get(), n);
    Keep(dst[n / 2]);
  });
}

// n pseudo-random bytes (xorshift), the same in every run.
inline std::vector<uint8_t> RandomBytes(size_t n) {
  std::vector<uint8_t> bytes(n);
  uint64_t x = 88172645463325252ull;
  for (uint8_t& b : bytes) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    b = static_cast<uint8_t>(x >> 24);
  }
  return bytes;
}

}  // namespace orvel::bench
