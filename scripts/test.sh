#!/usr/bin/env bash
# Runs every test: the portable core natively with AddressSanitizer and UBSan, the Win32
# layer and the whole program under Wine, and the fuzz targets for a bounded time.
# Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh core-asan
scripts/build.sh win
scripts/wine-prefix.sh "$PWD/build/win/wineprefix"
scripts/wine-prefix.sh "$PWD/build/win/wineprefix-tests" --unmanaged

# One X server for all window tests of the run.
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 140); do [ -e "/tmp/.X11-unix/X$n" ] || { display=":$n"; break; }; done
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
  export DISPLAY="$display"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
fi

status=0
ctest --test-dir build/core-asan --output-on-failure || status=1
ctest --test-dir build/win --output-on-failure || status=1
if [ -x scripts/fuzz.sh ]; then scripts/fuzz.sh || status=1; fi
exit $status
