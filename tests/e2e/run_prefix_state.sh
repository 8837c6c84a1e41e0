#!/usr/bin/env bash
# Guards the Wine prefix of scripts/run.sh (build/win/wineprefix) during the test suite:
#   run_prefix_state.sh record FILE   writes the prefix's state to FILE
#   run_prefix_state.sh check FILE    fails when the prefix's state differs from FILE
# The state: whether the prefix exists, the checksum of its Orvel.ini, and a checksum of the
# listing of every file in it with size and modification time. No test may create, change or
# remove anything there; the suite records the state before its first test and checks it
# after its last.
set -euo pipefail
: "${ORVEL_SOURCE:?ORVEL_SOURCE must name the source tree}"
prefix="$ORVEL_SOURCE/build/win/wineprefix"

state() {
  if [ ! -e "$prefix" ]; then echo "prefix: absent"; return; fi
  echo "prefix: present"
  local ini="$prefix/drive_c/windows/Orvel.ini"
  if [ -f "$ini" ]; then echo "Orvel.ini: $(sha256sum <"$ini" | cut -d' ' -f1)"; else echo "Orvel.ini: absent"; fi
  echo "listing: $(cd "$prefix" && find . -printf '%p %y %s %T@\n' | LC_ALL=C sort | sha256sum | cut -d' ' -f1)"
}

case "${1:-}" in
  record)
    state >"$2"
    echo "run prefix before the suite:"; cat "$2"
    ;;
  check)
    [ -f "$2" ] || { echo "FAIL: no record of the run prefix from before the suite ($2)" >&2; exit 1; }
    after="$(state)"
    if [ "$after" != "$(cat "$2")" ]; then
      echo "FAIL: the tests changed the prefix of scripts/run.sh ($prefix)" >&2
      echo "before:" >&2; cat "$2" >&2
      echo "after:" >&2; echo "$after" >&2
      exit 1
    fi
    echo "ok: the prefix of scripts/run.sh is as it was before the suite"; echo "$after"
    ;;
  *) echo "usage: run_prefix_state.sh record|check FILE" >&2; exit 2 ;;
esac
