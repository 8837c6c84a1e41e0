#!/usr/bin/env bash
# Builds and runs every benchmark: the native core benchmarks, and the Windows ones under
# Wine (in a prefix of their own, build/bench-win/wineprefix) when the project has them.
# Each prints its figures and ratios from one run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh bench-native
ran=0
for exe in build/bench-native/*_bench; do
  [ -x "$exe" ] || continue
  echo "== $(basename "$exe")"
  "$exe"
  ran=$((ran + 1))
done
if [ -f bench/windows.cmake ]; then
  bash scripts/build.sh bench-win
  source scripts/xserver.sh
  orvel_need_display  # one X server for all Windows benchmarks
  for exe in build/bench-win/*_bench.exe; do
    [ -f "$exe" ] || continue
    echo "== $(basename "$exe")"
    bash scripts/wine-run.sh "$PWD/build/bench-win/wineprefix" "$exe"
    ran=$((ran + 1))
  done
fi
[ "$ran" -gt 0 ] || { echo "bench: no benchmark was built" >&2; exit 1; }
