#!/usr/bin/env bash
# Configures and builds one tree: build.sh win|core|core-asan|bench-native|bench-win|fuzz
set -euo pipefail
cd "$(dirname "$0")/.."
kind="$1"
jobs="${ORVEL_JOBS:-$(nproc)}"  # ORVEL_JOBS caps parallel compiles on a shared machine
case "$kind" in
  win)          cmake -S . -B build/win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null ;;
  core)         cmake -S . -B build/core -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null ;;
  core-asan)    cmake -S . -B build/core-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVEL_SANITIZE=ON >/dev/null ;;
  bench-native) cmake -S . -B build/bench-native -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVEL_TESTS=OFF -DORVEL_BENCH=ON >/dev/null ;;
  bench-win)    cmake -S . -B build/bench-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release -DORVEL_TESTS=OFF -DORVEL_BENCH=ON >/dev/null ;;
  fuzz)         CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEL_FUZZ=ON >/dev/null ;;
  *) echo "unknown build kind: $kind" >&2; exit 2 ;;
esac
cmake --build "build/$kind" -j "$jobs"
