#!/usr/bin/env bash
# Builds Orvel for Windows and starts it under Wine: scripts/run.sh [file]
# Uses the current X display, or a private Xvfb when there is none.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh win
exec bash scripts/wine-run.sh "$PWD/build/win/wineprefix" build/win/Orvel.exe "$@"
