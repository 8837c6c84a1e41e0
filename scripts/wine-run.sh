#!/usr/bin/env bash
# Runs a Windows program under Wine in the given prefix:
#   wine-run.sh [--unmanaged] PREFIX PROGRAM [ARGS...]
# Uses the current X display, or a private Xvfb for the run when there is none.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
flag=""
if [ "${1:-}" == "--unmanaged" ]; then flag="--unmanaged"; shift; fi
prefix="$1"; shift
bash "$here/wine-prefix.sh" "$prefix" $flag
export WINEPREFIX="$prefix" WINEDEBUG=-all
source "$here/xserver.sh"
if [ -n "${DISPLAY:-}" ]; then
  orvel_need_display  # fails loudly when the display does not answer
  exec wine "$@"
fi
orvel_need_display  # a private server, ended when the program has ended
status=0
wine "$@" || status=$?
exit $status
