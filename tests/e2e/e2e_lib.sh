# Shared steps of the end-to-end tests: start the real Orvel under Wine on the current X
# display, read its windows with orvel_probe, and fail with a clear line.
set -euo pipefail

: "${ORVEL_BUILD:?ORVEL_BUILD must name the Windows build tree}"
: "${ORVEL_SOURCE:?ORVEL_SOURCE must name the source tree}"
# The end-to-end tests run in a Wine prefix of their own, never in build/win/wineprefix, the one
# scripts/run.sh starts the program in: the settings they leave behind must not reach the user.
# E2E_PREFIX may name another one (the screenshot script keeps its own).
export WINEPREFIX="${E2E_PREFIX:-$ORVEL_BUILD/wineprefix-e2e}" WINEDEBUG=-all
case "$WINEPREFIX" in
  */build/win/wineprefix | */build/win/wineprefix/) echo "FAIL: tests must not use the run prefix $WINEPREFIX" >&2; exit 1 ;;
esac
bash "$ORVEL_SOURCE/scripts/wine-prefix.sh" "$WINEPREFIX"

# The caller's X display, or a private Xvfb that the cleanup below ends.
source "$ORVEL_SOURCE/scripts/xserver.sh"
orvel_need_display --no-trap

e2e_work="$(mktemp -d /tmp/orvel-e2e.XXXXXX)"
e2e_pid=""
settings_file="$WINEPREFIX/drive_c/windows/Orvel.ini"

e2e_cleanup() {
  if [ -n "$e2e_pid" ]; then kill "$e2e_pid" 2>/dev/null || true; fi
  wineserver -k 2>/dev/null || true  # the server of this prefix only
  orvel_stop_display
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

# resource_id NAME: the value of an id of src/resources/resource.h (commands, dialogs,
# controls), so that no script types a number by hand.
resource_id() {
  local value
  value="$(awk -v name="$1" '$1 == "#define" && $2 == name { print $3; exit }' \
    "$ORVEL_SOURCE/src/resources/resource.h")"
  [ -n "$value" ] || fail "resource.h defines no $1"
  echo $(( value ))
}

# The file-name field of the common Open and Save dialogs (cmb13 of the platform's <dlgs.h>).
open_dialog_name_field=1148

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

# wait_for_probe EXPECTED WHAT PROBE-ARGS...: polls the probe until it prints EXPECTED.
# Each probe is a Wine process start (a few tenths of a second), so 40 polls are ample.
wait_for_probe() {
  local expected="$1" what="$2" got=""
  shift 2
  for _ in $(seq 40); do
    got="$(probe "$@" || true)"
    [ "$got" == "$expected" ] && { echo "ok: $what"; return 0; }
    sleep 0.1
  done
  fail "$what: expected '$expected', got '$got'"
}

# wait_for_text KIND EXPECTED WHAT: polls probe KIND (title, status, focus) until it prints EXPECTED.
wait_for_text() { wait_for_probe "$2" "$3" "$1"; }

# wait_for_dialog TITLE: waits until a window with that caption is up and holds the keyboard focus
# (keys typed before that would go elsewhere or be lost while it builds its controls).
wait_for_dialog() {
  wait_for_probe 1 "dialog \"$1\" is open" dialog "$1"
  for _ in $(seq 40); do
    case "$(probe focus)" in "" | OrvelGridClass) sleep 0.1 ;; *) return 0 ;; esac
  done
  fail "dialog \"$1\" never took the keyboard focus"
}

# refocus_grid: after dialogs have closed under a bare Xvfb the X focus does not come back to
# the main window by itself: give it back from outside until the grid has the keyboard focus.
refocus_grid() {
  for _ in $(seq 20); do
    [ "$(probe focus)" == OrvelGridClass ] && return 0
    xdotool windowfocus "$(xdotool search --name "Orvel - " | head -1)" 2>/dev/null || true
    sleep 0.2
  done
  fail "the grid never got the keyboard focus back"
}

wait_for_no_dialog() { wait_for_probe 0 "dialog \"$1\" is closed" dialog "$1"; }

keys() { xdotool key --delay 60 "$@"; sleep 0.3; }

# type_into_dialog TITLE ID TEXT: types TEXT with the real keyboard into the focused field of the
# dialog and checks that control ID holds exactly that text; a field that lost keys is cleared
# and typed again.
type_into_dialog() {
  local got=""
  for _ in 1 2 3; do
    xdotool type --delay 40 "$3"
    sleep 0.2
    got="$(probe dialogtext "$1" "$2" || true)"
    [ "$got" == "$3" ] && return 0
    xdotool key --delay 30 End $(printf 'BackSpace %.0s' $(seq $(( ${#got} + 1 ))))
  done
  fail "typing into \"$1\": the field holds '$got', not '$3'"
}

# menu_item MENU-KEY N: opens a popup of the menu bar with Alt+MENU-KEY and chooses its item N
# (0-based, separators skipped) with the arrow keys and Enter.
menu_item() {
  local moves=()
  for _ in $(seq "$2"); do moves+=(Down); done
  xdotool key "alt+$1"
  wait_for_menu
  keys "${moves[@]}" Return
}

# wait_for_menu: waits until a popup menu is open, so the arrow keys reach it and not the grid.
wait_for_menu() { wait_for_probe 1 "a menu is open" menu; }

# Screen position of a cell's first digit in Hex mode with the default font and 16 columns:
# the address column is 56 px wide, cells 24 px, rows 17 px, in the grid's client area.
cell_point() {
  local grid
  read -r -a grid <<<"$(probe grid)"
  [ "${#grid[@]}" -eq 4 ] || fail "grid window not found"
  echo "$(( grid[0] + 56 + ($1 % 16) * 24 + 6 )) $(( grid[1] + ($1 / 16) * 17 + 8 ))"
}

# bytes_file PATH BYTE...: writes the bytes (decimal values) to PATH.
bytes_file() {
  local path="$1" b out=""
  shift
  for b in "$@"; do out+="$(printf '\\x%02x' "$b")"; done
  printf "$out" >"$path"
}

# open_counting_file NAME COUNT: a first start (no settings file) on the file NAME of the work
# folder, which holds the bytes 0, 1, ... COUNT - 1; sets data to those bytes and file to the
# file's Windows path, and waits until the grid has the keyboard focus.
open_counting_file() {
  local i
  rm -f "$settings_file"
  data=()
  for i in $(seq 0 $(( $2 - 1 ))); do data+=("$i"); done
  bytes_file "$e2e_work/$1" "${data[@]}"
  file="$(winpath "$e2e_work/$1")"
  start_orvel "$file"
  wait_for_text title "Orvel - $file" "the file is open"
  wait_for_text focus OrvelGridClass "the grid has the keyboard focus"
}

# skip_test REASON: ends a test that cannot run on this machine. A developer's run shows it as
# skipped (exit code 77, ctest's SKIP_RETURN_CODE); a CI run (CI=true) fails it, so that a
# test that never ran cannot pass there.
skip_test() {
  if [ "${CI:-}" == true ]; then
    echo "FAIL: $(basename "$0" .sh) could not run (CI=true): $*" >&2
    exit 1
  fi
  echo "SKIPPED: $(basename "$0" .sh): $*" >&2
  exit 77
}
