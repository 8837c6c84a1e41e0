#!/usr/bin/env bash
# Insert mode with real keys: Insert switches the mode, typed digits insert new bytes before
# the caret, Delete and Backspace remove bytes, a copied pair is pasted in as new bytes; Save
# writes the longer file byte for byte; Ctrl+Z then goes back across the save to the file's
# old bytes, and Save writes those again.
: "${ORVEL_BUILD:?ORVEL_BUILD must name the Windows build tree}"
export E2E_PREFIX="${E2E_PREFIX:-$ORVEL_BUILD/wineprefix-insert-e2e}"  # never the Run prefix
source "$(dirname "$0")/e2e_lib.sh"

open_counting_file insert.bin 16

# Hex bytes as the grid's clipboard probe prints them.
hex() { local b out=""; for b in "$@"; do out+="$(printf '%02X' "$b")"; done; echo "$out"; }
expect_file() {
  local what="$1"
  shift
  bytes_file "$e2e_work/expected.bin" "$@"
  for _ in $(seq 40); do cmp -s "$e2e_work/insert.bin" "$e2e_work/expected.bin" && break; sleep 0.1; done
  cmp -s "$e2e_work/insert.bin" "$e2e_work/expected.bin" ||
    fail "$what: the file holds $(od -An -tx1 "$e2e_work/insert.bin" | tr -s ' \n' ' ')"
  echo "ok: $what"
}

# Insert: typed digits insert before the caret's cell; each finished cell moves the caret on
# to the byte that was under it.
keys Insert
xdotool type --delay 60 41
wait_for_text status "Cell adress:      1 sel: 1-1" "41 went in before 00, the caret on 00"
xdotool type --delay 60 4243
wait_for_text status "Cell adress:      3 sel: 3-3" "42 and 43 went in too"

# Delete removes the caret's cell (00); Backspace the one before it (43).
keys Delete BackSpace
wait_for_text status "Cell adress:      2 sel: 2-2" "Delete and Backspace each removed a cell"

# Copy 01 02 and paste them in after them: the caret lands after the pasted bytes.
keys shift+Right ctrl+c
wait_for_probe "0102" "01 02 are on the clipboard" gridclipboard
keys Right ctrl+v
wait_for_text status "Cell adress:      6 sel: 6-6" "the paste went in before 03"
edited=(65 66 1 2 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15)
keys ctrl+a ctrl+c
wait_for_probe "$(hex "${edited[@]}")" "the buffer holds the inserted, deleted and pasted bytes" gridclipboard

# Save writes the longer file byte for byte.
menu_item f 3
expect_file "Save wrote the 19 bytes" "${edited[@]}"

# Undo goes back across the save: paste, Backspace, Delete, the typing, one step each.
keys ctrl+z ctrl+z ctrl+z ctrl+z
keys ctrl+a ctrl+c
wait_for_probe "$(hex "${data[@]}")" "four undos gave the bytes the file had at the start" gridclipboard
menu_item f 3
expect_file "Save wrote the old 16 bytes again" "${data[@]}"

keys alt+F4
wait_exit
