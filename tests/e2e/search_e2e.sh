#!/usr/bin/env bash
# Find and Go to with real keys: Ctrl+F opens Find, Ctrl+A selects what was typed into its
# field so that the next text replaces it, a typed hex pattern and Enter select the first
# match, F3 the next one and then, wrapping, the first again; Esc closes the dialog and typing
# reaches the grid; Ctrl+G with a typed address moves the caret there.
source "$(dirname "$0")/e2e_lib.sh"

rm -f "$settings_file"
data=()
for i in $(seq 0 1023); do data+=($(( i % 7 ))); done
data[0x100]=222 data[0x101]=173 data[0x102]=190   # DE AD BE at 0x100
data[0x2F0]=222 data[0x2F1]=173 data[0x2F2]=0     # DE AD 00 at 0x2F0
bytes_file "$e2e_work/find.bin" "${data[@]}"
file="$(winpath "$e2e_work/find.bin")"

start_orvel "$file"
wait_for_text title "Orvel - $file" "title names the file"
wait_for_text focus OrvelGridClass "the grid has the keyboard focus"

keys ctrl+f
wait_for_dialog "Find"
find_what="$(resource_id IDC_FIND_WHAT)"
type_into_dialog "Find" "$find_what" "zz 00"
keys ctrl+a
xdotool type --delay 40 "de ad ??"
wait_for_probe "de ad ??" "Ctrl+A selected the field's text and the typed text replaced it" \
  dialogtext "Find" "$find_what"
keys Return                        # Find next, the default button
wait_for_text status "Cell adress:    100 sel: 100-102" "Enter selected the first match"
wait_for_probe 1 "the Find dialog stays open" dialog "Find"
keys F3
wait_for_text status "Cell adress:    2F0 sel: 2F0-2F2" "F3 selected the next match"
keys F3
wait_for_text status "Cell adress:    100 sel: 100-102  (search wrapped)" "F3 wrapped to the first match"
keys Escape
wait_for_no_dialog "Find"
wait_for_text focus OrvelGridClass "closing Find gave the grid the focus"
keys shift+F3                      # the last search, backward from the caret: wraps to the end
wait_for_text status "Cell adress:    2F0 sel: 2F0-2F2  (search wrapped)" "Shift+F3 in the grid searched back"

keys ctrl+g
wait_for_dialog "Go to"
type_into_dialog "Go to" "$(resource_id IDC_GOTO_ADDRESS)" "3A0"
keys Return
wait_for_no_dialog "Go to"
wait_for_text status "Cell adress:    3A0 sel: 3A0-3A0" "Go to moved the caret to 3A0"
wait_for_text focus OrvelGridClass "the grid has the focus after Go to"
keys 4 2                           # typing goes on at the new caret
wait_for_text status "Cell adress:    3A1 sel: 3A1-3A1" "typing after Go to filled cell 3A0"
keys alt+F4
wait_for_dialog "Confirm"          # the typed cell is an unsaved change; No drops it
keys n
wait_exit
