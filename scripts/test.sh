#!/usr/bin/env bash
# Runs every test: the portable core natively with AddressSanitizer and UBSan, the Win32
# layer and the whole program under Wine, and the fuzz targets for a bounded time.
# Exits non-zero on any failure, also when a step cannot run at all. The tests use Wine
# prefixes of their own under build/; the one scripts/run.sh uses is never touched.
set -euo pipefail
cd "$(dirname "$0")/.."
# Every step is started with bash, so a script that lost its run bit still runs.
bash scripts/setup.sh
bash scripts/build.sh core-asan
bash scripts/build.sh win
bash scripts/wine-prefix.sh "$PWD/build/win/wineprefix-tests" --unmanaged

# One X server for all window tests of the run: the caller's, or a private one.
source scripts/xserver.sh
orvel_need_display

status=0
# A test tree without tests is a failure too, not an empty success.
ctest --test-dir build/core-asan --output-on-failure --no-tests=error || status=1
ctest --test-dir build/win --output-on-failure --no-tests=error || status=1
bash scripts/fuzz.sh || status=1
exit $status
