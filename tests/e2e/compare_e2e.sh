#!/usr/bin/env bash
# Comparing with real input: File > "Compare with..." picks the other file through the Open
# dialog and takes a start offset in its own dialog; the window splits, F6 visits each of the
# four known differences in turn with the status bar naming it (the first at offset 0, where
# the caret starts), says when there are no more, and Shift+F6 goes back through them.
source "$(dirname "$0")/e2e_lib.sh"

rm -f "$settings_file"
ours=() theirs=()
for i in $(seq 0 255); do ours+=($(( (i * 7) % 256 ))); done
theirs=("${ours[@]}")
theirs[0]=255 theirs[0x10]=0 theirs[0x40]=1 theirs[0x41]=2 theirs[0x42]=3 theirs[0xA0]=4  # four runs
bytes_file "$e2e_work/ours.bin" "${ours[@]}"
bytes_file "$e2e_work/theirs.bin" "${theirs[@]}"
file="$(winpath "$e2e_work/ours.bin")"

start_orvel "$file"
wait_for_text title "Orvel - $file" "title names the document"
wait_for_text focus OrvelGridClass "the grid has the keyboard focus"

menu_item f 7                      # File > Compare with... (after Recent files)
wait_for_dialog "Open file"
type_into_dialog "Open file" "$open_dialog_name_field" "$(winpath "$e2e_work/theirs.bin")"
keys Return
wait_for_no_dialog "Open file"
wait_for_dialog "Compare with"
type_into_dialog "Compare with" "$(resource_id IDC_COMPARE_OFFSET)" "0"
keys Return
wait_for_no_dialog "Compare with"
wait_for_probe 2 "the window shows two grids" gridcount
refocus_grid

keys F6
wait_for_text status "Cell adress:      0 sel: 0-0  Difference 1 of 4" "F6 selected the difference at the caret, offset 0"
keys F6
wait_for_text status "Cell adress:     10 sel: 10-10  Difference 2 of 4" "F6 went on to the second"
keys F6
wait_for_text status "Cell adress:     40 sel: 40-42  Difference 3 of 4" "F6 selected the third, a run of three"
keys F6
wait_for_text status "Cell adress:     A0 sel: A0-A0  Difference 4 of 4" "F6 selected the last"
keys F6
wait_for_text status "Cell adress:     A0 sel: A0-A0  No more differences" "F6 past the last one"
keys shift+F6
wait_for_text status "Cell adress:     40 sel: 40-42  Difference 3 of 4" "Shift+F6 went back to the third"
keys shift+F6
wait_for_text status "Cell adress:     10 sel: 10-10  Difference 2 of 4" "Shift+F6 went back to the second"
keys shift+F6
wait_for_text status "Cell adress:      0 sel: 0-0  Difference 1 of 4" "Shift+F6 went back to the first"
keys shift+F6
wait_for_text status "Cell adress:      0 sel: 0-0  No more differences" "Shift+F6 before the first one"
keys alt+F4
wait_exit
