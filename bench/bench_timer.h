// A small timing harness for the benchmarks: best of several runs of a callable, in seconds.
#pragma once

#include <algorithm>
#include <chrono>

namespace orvel::bench {

template <typename F>
double BestSeconds(int runs, F&& f) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
  }
  return best;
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

}  // namespace orvel::bench
