#!/usr/bin/env bash
# Builds and runs every benchmark: the native core benchmarks, and the Windows ones under
# Wine (in a prefix of their own, build/bench-win/wineprefix) when the project has them.
# Each prints its figures and ratios from one run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

# The checksum benchmark writes its bytes to a file and prints its SHA-256 time; sha256sum
# is timed over the same file here (best of three, like the benchmark) and the ratio printed.
checksums_bench() {
  local data="$PWD/build/bench-win/checksums-data.bin"
  local out
  out="$(bash scripts/wine-run.sh "$PWD/build/bench-win/wineprefix" "$1" "Z:${data//\//\\}")"
  echo "$out"
  python3 - "$data" "$out" <<'PY'
import subprocess, sys, time
path, out = sys.argv[1], sys.argv[2]
line = next(l for l in out.splitlines() if l.startswith("cng-sha256-seconds:"))
cng, cng_digest = float(line.split()[1]), line.split()[2]
best, digest = 1e300, ""
for _ in range(3):
    t0 = time.perf_counter()
    digest = subprocess.run(["sha256sum", path], capture_output=True, text=True, check=True).stdout.split()[0]
    best = min(best, time.perf_counter() - t0)
print("sha256sum same bytes: %.3f s" % best)
print("ratio CNG SHA-256 / sha256sum: %.2f (target at most 1.5)%s"
      % (cng / best, "" if digest == cng_digest else "  DIGESTS DIFFER"))
PY
  rm -f "$data"
}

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
    if [ "$(basename "$exe")" == checksums_win_bench.exe ]; then
      checksums_bench "$exe"
    elif [ "$(basename "$exe")" == startup_win_bench.exe ]; then
      # A prefix of its own, whose windows Wine manages itself: the settings the starts write
      # stay out of the other benchmarks' prefix, and under a bare Xvfb a closed window (the
      # splash) goes at once instead of after the two seconds spent waiting for a window manager.
      bash scripts/wine-run.sh --unmanaged "$PWD/build/bench-win/wineprefix-startup" "$exe"
    elif [ "$(basename "$exe")" == paint_win_bench.exe ]; then
      # At 96 DPI, then the full repaints again with the grid drawn for 192 DPI.
      bash scripts/wine-run.sh "$PWD/build/bench-win/wineprefix" "$exe"
      bash scripts/wine-run.sh "$PWD/build/bench-win/wineprefix" "$exe" 192
    else
      bash scripts/wine-run.sh "$PWD/build/bench-win/wineprefix" "$exe"
    fi
    ran=$((ran + 1))
  done
fi
[ "$ran" -gt 0 ] || { echo "bench: no benchmark was built" >&2; exit 1; }
