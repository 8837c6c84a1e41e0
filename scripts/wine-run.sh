#!/usr/bin/env bash
# Runs a Windows program under Wine in the given prefix:
#   wine-run.sh [--unmanaged] [--dpi N] PREFIX PROGRAM [ARGS...]
# Uses the current X display, or a private Xvfb for the run when there is none.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
flags=()
while [ $# -gt 0 ]; do
  case "$1" in
    --unmanaged) flags+=(--unmanaged); shift ;;
    --dpi) flags+=(--dpi "$2"); shift 2 ;;
    *) break ;;
  esac
done
prefix="$1"; shift
bash "$here/wine-prefix.sh" "$prefix" "${flags[@]}"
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
