#!/usr/bin/env bash
# Runs a Windows program under Wine in the given prefix:
#   wine-run.sh [--unmanaged] PREFIX PROGRAM [ARGS...]
# Without an X display it starts a private Xvfb for the run.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
flag=""
if [ "${1:-}" == "--unmanaged" ]; then flag="--unmanaged"; shift; fi
prefix="$1"; shift
"$here/wine-prefix.sh" "$prefix" $flag
export WINEPREFIX="$prefix" WINEDEBUG=-all
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" wine "$@"
fi
exec wine "$@"
