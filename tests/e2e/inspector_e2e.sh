#!/usr/bin/env bash
# The data inspector driven with the real keyboard and mouse: Ctrl+I shows it, the arrow keys
# move the caret it follows, "Copy all" is read back from the clipboard, and a value typed
# into the int32 row is written at the caret and saved. Runs in a Wine prefix of its own.
: "${ORVEL_BUILD:?ORVEL_BUILD must name the Windows build tree}"
export E2E_PREFIX="${E2E_PREFIX:-$ORVEL_BUILD/inspector-e2e-prefix}"
source "$(dirname "$0")/e2e_lib.sh"

rm -f "$settings_file"
# From offset 1 on: 42 as every integer, "*" as a character.
data=(0 42 0 0 0 0 0 0 0 0 0 0 0 0 0 0 77 77 77 77)
bytes_file "$e2e_work/data.bin" "${data[@]}"
file="$(winpath "$e2e_work/data.bin")"

start_orvel "$file"
wait_for_text title "Orvel - $file" "the file is loaded"
wait_for_text focus OrvelGridClass "the grid has the keyboard focus"
wait_for_probe 0 "the pane is hidden at a first start" inspector
keys ctrl+i
wait_for_probe 1 "Ctrl+I shows the data inspector" inspector
wait_for_text focus OrvelGridClass "the keys stay with the grid"
keys Right
wait_for_text status "Cell adress:      1 sel: 1-1" "Right moves the caret to 1"

# click_child ID: a click in the middle of the control with that id.
click_child() {
  local r
  read -r -a r <<<"$(probe child "$1")"
  [ "${#r[@]}" -eq 4 ] || fail "control $1 not found"
  xdotool mousemove $(( r[0] + r[2] / 2 )) $(( r[1] + r[3] / 2 )) click 1
  sleep 0.3
}
# copied_row NAME: the line of row NAME in the clipboard's text.
copied_row() { probe clipboard | grep "^$1: " || true; }
wait_for_row() {
  local got=""
  for _ in $(seq 40); do
    got="$(copied_row "$1")"
    [ "$got" == "$2" ] && { echo "ok: $3"; return 0; }
    sleep 0.1
  done
  fail "$3: expected '$2', got '$got'"
}

copy_all="$(resource_id IDC_INSPECTOR_COPY)"
click_child "$copy_all"
wait_for_row int32 "int32: 42" "Copy all puts the rows at the caret on the clipboard"
copied="$(probe clipboard)"
expect_eq "$(echo "$copied" | wc -l)" 17 "one line per row"
expect_eq "$(echo "$copied" | head -1)" "binary: 00101010" "the rows in the order shown"
expect_eq "$(echo "$copied" | grep '^character: ')" "character: '*'" "the character row"
expect_eq "$(echo "$copied" | grep '^Unix time (32 bit): ')" \
  "Unix time (32 bit): 1970-01-01 00:00:42 UTC" "the Unix time row"

# The int32 row: a double-click opens the editor over its value; Enter writes it.
read -r -a point <<<"$(probe inspectorrow 5)"
[ "${#point[@]}" -eq 2 ] || fail "int32 row not found"
xdotool mousemove "${point[0]}" "${point[1]}" click --repeat 2 --delay 80 1
wait_for_text focus Edit "a double-click on the int32 row opens its editor"
xdotool type --delay 60 -- "-2"
keys Return
wait_for_text focus OrvelInspectorClass "Enter closes the editor"
click_child "$copy_all"
wait_for_row int32 "int32: -2" "the typed value is in the buffer at the caret"
wait_for_row uint8 "uint8: 254" "its low byte first (little endian)"

menu_item f 3  # Save
expected=("${data[@]}")
expected[1]=254 expected[2]=255 expected[3]=255 expected[4]=255
bytes_file "$e2e_work/expected.bin" "${expected[@]}"
for _ in $(seq 40); do cmp -s "$e2e_work/data.bin" "$e2e_work/expected.bin" && break; sleep 0.1; done
cmp -s "$e2e_work/data.bin" "$e2e_work/expected.bin" ||
  fail "saved bytes: $(od -An -tx1 "$e2e_work/data.bin" | tr -s ' \n' ' ')"
echo "ok: the written value was saved"
