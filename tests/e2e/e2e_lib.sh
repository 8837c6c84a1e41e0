# Shared steps of the end-to-end tests: start the real Orvel under Wine on the current X
# display, read its windows with orvel_probe, and fail with a clear line.
set -euo pipefail

: "${ORVEL_BUILD:?ORVEL_BUILD must name the Windows build tree}"
: "${ORVEL_SOURCE:?ORVEL_SOURCE must name the source tree}"
export WINEPREFIX="$ORVEL_BUILD/wineprefix" WINEDEBUG=-all
"$ORVEL_SOURCE/scripts/wine-prefix.sh" "$WINEPREFIX"

if [ -z "${DISPLAY:-}" ]; then
  # Run on a private X server when the caller has none.
  for n in $(seq 150 199); do [ -e "/tmp/.X11-unix/X$n" ] || { export DISPLAY=":$n"; break; }; done
  Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  e2e_xvfb=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${DISPLAY#:}" ] && break; sleep 0.1; done
fi

e2e_work="$(mktemp -d /tmp/orvel-e2e.XXXXXX)"
e2e_pid=""
settings_file="$WINEPREFIX/drive_c/windows/Orvel.ini"

e2e_cleanup() {
  if [ -n "$e2e_pid" ]; then kill "$e2e_pid" 2>/dev/null || true; fi
  wineserver -k 2>/dev/null || true
  if [ -n "${e2e_xvfb:-}" ]; then kill "$e2e_xvfb" 2>/dev/null || true; fi
  rm -rf "$e2e_work"
}
trap e2e_cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -n "${DISPLAY:-}" ]; then import -window root "$e2e_work/failure.png" 2>/dev/null && \
    cp "$e2e_work/failure.png" "$ORVEL_BUILD/$(basename "$0" .sh)-failure.png" && \
    echo "screenshot: $ORVEL_BUILD/$(basename "$0" .sh)-failure.png" >&2; fi
  exit 1
}

# Windows path of a Unix path (Wine maps / to Z:).
winpath() { echo "Z:${1//\//\\}"; }

probe() { wine "$ORVEL_BUILD/orvel_probe.exe" "$@" 2>/dev/null | tr -d '\r'; }

# start_orvel [args...]: starts the program and waits until its main window shows a title.
start_orvel() {
  wine "$ORVEL_BUILD/Orvel.exe" "$@" >/dev/null 2>&1 &
  e2e_pid=$!
  for _ in $(seq 100); do
    [ -n "$(probe title || true)" ] && { sleep 0.5; return 0; }
    sleep 0.2
  done
  fail "Orvel did not show its main window"
}

# wait_exit: waits until the program has ended.
wait_exit() {
  for _ in $(seq 100); do
    kill -0 "$e2e_pid" 2>/dev/null || { e2e_pid=""; return 0; }
    sleep 0.1
  done
  fail "Orvel did not end"
}

# expect_eq ACTUAL EXPECTED WHAT
expect_eq() { [ "$1" == "$2" ] || fail "$3: expected '$2', got '$1'"; echo "ok: $3"; }

# wait_for_text KIND EXPECTED WHAT: polls probe KIND until it prints EXPECTED.
wait_for_text() {
  local got=""
  for _ in $(seq 50); do
    got="$(probe "$1" || true)"
    [ "$got" == "$2" ] && { echo "ok: $3"; return 0; }
    sleep 0.1
  done
  fail "$3: expected '$2', got '$got'"
}

keys() { xdotool key --delay 60 "$@"; sleep 0.3; }
