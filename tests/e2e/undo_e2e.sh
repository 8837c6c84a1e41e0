#!/usr/bin/env bash
# Undo and redo with real keys: type two cells, fill a selection through the context menu's
# dialog, copy and paste it, then Ctrl+Z back step by step to the file as it is on disk (each
# undo selects what it restored); Ctrl+Y and Ctrl+Shift+Z redo on the way. Afterwards the
# buffer holds the file's bytes and closing asks no question.
: "${ORVEL_BUILD:?ORVEL_BUILD must name the Windows build tree}"
export E2E_PREFIX="${E2E_PREFIX:-$ORVEL_BUILD/wineprefix-undo-e2e}"  # never the Run prefix
source "$(dirname "$0")/e2e_lib.sh"

open_counting_file undo.bin 32

# Type two cells at 0 and 1.
xdotool type --delay 60 4142
wait_for_text status "Cell adress:      2 sel: 2-2" "four typed digits filled two cells"

# Select 4..7 and fill it with A5 through the context menu's "Fill selection" (fifth item).
keys Right Right shift+Right shift+Right shift+Right
wait_for_text status "Cell adress:      7 sel: 4-7" "cells 4..7 selected"
read -r x y <<<"$(cell_point 5)"
xdotool mousemove "$x" "$y" click 3
wait_for_menu
keys Down Down Down Down Down Return
wait_for_dialog "Fill selection"
type_into_dialog "Fill selection" 1004 "A5"
keys Return
wait_for_no_dialog "Fill selection"
wait_for_text focus OrvelGridClass "the grid has the focus again after Fill"

# Copy the filled bytes and paste them at 0x17.
keys ctrl+c
wait_for_probe "A5A5A5A5" "the filled bytes are on the clipboard" gridclipboard
keys Down
wait_for_text status "Cell adress:     17 sel: 17-17" "caret on 17"
keys ctrl+v

# Undo the paste, then the fill: each selects the range it restored.
keys ctrl+z
wait_for_text status "Cell adress:     17 sel: 17-1A" "Ctrl+Z undid the paste"
keys ctrl+z
wait_for_text status "Cell adress:      4 sel: 4-7" "Ctrl+Z undid the fill"
keys ctrl+c
wait_for_probe "04050607" "the fill's range holds its old bytes" gridclipboard
keys ctrl+y ctrl+c
wait_for_probe "A5A5A5A5" "Ctrl+Y redid the fill and selected it" gridclipboard
keys ctrl+z ctrl+z
wait_for_text status "Cell adress:      0 sel: 0-1" "Ctrl+Z undid the typing in one step"
keys ctrl+shift+z ctrl+c
wait_for_probe "4142" "Ctrl+Shift+Z redid the typing and selected it" gridclipboard
keys ctrl+z

# The buffer holds the file's bytes again: copy all of it and read it off the clipboard.
keys ctrl+a ctrl+c
expected="$(printf '%02X' "${data[@]}")"
wait_for_probe "$expected" "after the undos the buffer holds the bytes on disk" gridclipboard

# Closing asks nothing: the buffer is back at the state that was loaded.
keys alt+F4
for _ in $(seq 30); do
  [ "$(probe dialog Confirm || true)" == 1 ] && fail "closing asked whether to save"
  kill -0 "$e2e_pid" 2>/dev/null || break
  sleep 0.1
done
wait_exit
echo "ok: closing asked no question"
cmp -s "$e2e_work/undo.bin" <(printf "$(printf '\\x%02x' "${data[@]}")") || fail "the file changed"
echo "ok: the file on disk is unchanged"
