#!/usr/bin/env bash
# One editing session with real input, as a user works: open a file through the File menu and
# the Open dialog, type bytes, select with the mouse, fill through the context menu's dialog,
# copy and paste, save, set a bookmark with a double-click, close (answering the save
# question), check the bytes on disk, then start again and reopen the file from "Recent files".
source "$(dirname "$0")/e2e_lib.sh"

rm -f "$settings_file"
data=()
for i in $(seq 0 63); do data+=("$i"); done
bytes_file "$e2e_work/data.bin" "${data[@]}"
bytes_file "$e2e_work/other.bin" 0 0 0 0
file="$(winpath "$e2e_work/data.bin")"

# First run: no settings, no file.
start_orvel
wait_for_text title "Orvel - New file" "first run starts with an unnamed buffer"
wait_for_text focus OrvelGridClass "the grid has the keyboard focus"

# File > Open... (item 1) and the real Open dialog.
menu_item f 1
wait_for_dialog "Open file"
type_into_dialog "Open file" "$open_dialog_name_field" "$file"
keys Return
wait_for_no_dialog "Open file"
wait_for_text title "Orvel - $file" "the opened file is named in the title"
wait_for_text focus OrvelGridClass "the grid has the focus again after Open"

# Type four bytes over cells 0..3; the caret advances to cell 4.
xdotool type --delay 60 deadbeef
wait_for_text status "Cell adress:      4 sel: 4-4" "eight typed digits filled four cells"

# Drag from cell 0x10 to cell 0x13 with the left button.
read -r x1 y1 <<<"$(cell_point 16)"
read -r x2 y2 <<<"$(cell_point 18)"
read -r x3 y3 <<<"$(cell_point 19)"
xdotool mousemove "$x1" "$y1" mousedown 1
sleep 0.2
xdotool mousemove "$x2" "$y2"
sleep 0.1
xdotool mousemove "$x3" "$y3"
sleep 0.2
xdotool mouseup 1
wait_for_text status "Cell adress:     13 sel: 10-13" "the mouse drag selected 10..13"

# Right-click on the selection: the context menu; "Fill selection" is its fifth item.
xdotool click 3
wait_for_menu
keys Down Down Down Down Down Return
wait_for_dialog "Fill selection"
type_into_dialog "Fill selection" "$(resource_id IDC_FILL_VALUE)" "A5"
keys Return                    # Enter in the value field means Fill
wait_for_no_dialog "Fill selection"
wait_for_text focus OrvelGridClass "the grid has the focus again after Fill"

# Copy the filled bytes, click cell 0x28 and paste there.
keys ctrl+c
read -r x y <<<"$(cell_point 40)"
xdotool mousemove "$x" "$y" click 1
wait_for_text status "Cell adress:     28 sel: 28-28" "a click put the caret on 28"
keys ctrl+v

# File > Save (item 3) writes the buffer over the file.
menu_item f 3
expected=("${data[@]}")
expected[0]=222 expected[1]=173 expected[2]=190 expected[3]=239
for i in 16 17 18 19 40 41 42 43; do expected[i]=165; done
bytes_file "$e2e_work/expected.bin" "${expected[@]}"
for _ in $(seq 40); do cmp -s "$e2e_work/data.bin" "$e2e_work/expected.bin" && break; sleep 0.1; done
cmp -s "$e2e_work/data.bin" "$e2e_work/expected.bin" ||
  fail "saved file differs: $(cmp "$e2e_work/data.bin" "$e2e_work/expected.bin" 2>&1 || true)"
echo "ok: Save wrote the typed, filled and pasted bytes"

# A real double-click (made by the system from two clicks) sets a bookmark on 0x35; from 0x30,
# Ctrl+Down jumps there (no status text), and Right shows where the caret is.
read -r x y <<<"$(cell_point 53)"
xdotool mousemove "$x" "$y" click --repeat 2 --delay 80 1
read -r x y <<<"$(cell_point 48)"
xdotool mousemove "$x" "$y" click 1
wait_for_text status "Cell adress:     30 sel: 30-30" "a click put the caret on 30"
keys ctrl+Down Right
wait_for_text status "Cell adress:     36 sel: 36-36" "the double-clicked cell holds a bookmark"

# One more change, then Alt+F4: the program asks about it; No closes without saving.
xdotool type --delay 60 77
wait_for_text status "Cell adress:     37 sel: 37-37" "a typed cell after the save"
keys alt+F4
wait_for_dialog "Confirm"
keys n
wait_exit
echo "ok: Alt+F4 and No closed the program"
cmp -s "$e2e_work/data.bin" "$e2e_work/expected.bin" || fail "No to the save question changed the file"
echo "ok: the file on disk holds the saved bytes only"
expect_eq "$(grep -a '^FileItem0=' "$settings_file" | tr -d '\r')" "FileItem0=$file" \
  "the opened file is the first recent file in Orvel.ini"

# Second run with another file on the command line (not added to the recent files); File >
# Recent files (item 6) > its first entry reopens the first file.
start_orvel "$(winpath "$e2e_work/other.bin")"
wait_for_text title "Orvel - $(winpath "$e2e_work/other.bin")" "second run opens the command-line file"
wait_for_text focus OrvelGridClass "the grid has the keyboard focus"
xdotool key alt+f
wait_for_menu
keys Down Down Down Down Down Down Right Return
wait_for_text title "Orvel - $file" "Recent files reopened the first file"
keys End
wait_for_text status "Cell adress:      F sel: F-F" "the reopened file is in the grid"
keys alt+F4
wait_exit
echo "ok: an unchanged buffer closes without a question"
