#!/usr/bin/env bash
# Builds and runs every benchmark: the native core benchmarks, and the Windows ones under
# Wine when the project has them. Each prints its figures and ratios from one run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh bench-native
for exe in build/bench-native/*_bench; do
  [ -x "$exe" ] || continue
  echo "== $(basename "$exe")"
  "$exe"
done
if [ -f bench/windows.cmake ]; then
  scripts/build.sh bench-win
  for exe in build/bench-win/*_bench.exe; do
    [ -f "$exe" ] || continue
    echo "== $(basename "$exe")"
    scripts/wine-run.sh "$PWD/build/bench-win/wineprefix" "$exe"
  done
fi
