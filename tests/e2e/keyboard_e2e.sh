#!/usr/bin/env bash
# Real key presses reach the grid through the message loop, the accelerator table and
# TranslateMessage: typing hex digits, arrows, Shift selection and Escape.
source "$(dirname "$0")/e2e_lib.sh"

rm -f "$settings_file"
counting_bytes() { for i in $(seq 0 63); do printf "\\x$(printf %02x "$i")"; done; }
counting_bytes > "$e2e_work/k.bin"
file="$(winpath "$e2e_work/k.bin")"

start_orvel "$file"
expect_eq "$(probe title)" "Orvel - $file" "title names the command-line file"

keys 4 b                      # two hex digits finish cell 0 and advance
wait_for_text status "Cell adress:      1 sel: 1-1" "typed cell advances the caret"
keys Right Right
wait_for_text status "Cell adress:      3 sel: 3-3" "arrows move the caret"
keys shift+Right shift+Right
wait_for_text status "Cell adress:      5 sel: 3-5" "Shift+Right extends the selection"
keys Escape                   # accelerator: back to the previous position (cell 4), collapsed
keys Right
wait_for_text status "Cell adress:      5 sel: 5-5" "Escape went back one position"
keys ctrl+a                   # accelerator in the grid: select all (status not rewritten)
keys shift+Right
wait_for_text status "Cell adress:      1 sel: 0-1" "Ctrl+A selected all from cell 0"
