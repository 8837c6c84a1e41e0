#!/usr/bin/env bash
# The text pane in UTF-8 with real input: View > Text encoding > UTF-8 from the keyboard, a
# click into the text pane, "é" typed with xdotool, and Save: the file holds C3 A9 where the
# character went.
source "$(dirname "$0")/e2e_lib.sh"

open_counting_file encoding.bin 16

# The menu bar from the keyboard: Alt, Right to View (the fifth menu), its popup, down to
# "Text encoding" (the tenth item, after Structure and Overview), its submenu, down to "UTF-8".
keys alt Right Right Right Right Down
wait_for_menu
keys Down Down Down Down Down Down Down Down Down Right
keys Down Down Down Return
for _ in $(seq 40); do grep -q 'TextCodePage=65001' "$settings_file" 2>/dev/null && break; sleep 0.1; done
grep -q 'TextCodePage=65001' "$settings_file" || fail "UTF-8 was not chosen for the text pane"
echo "ok: the text pane is in UTF-8"

# A click on the text pane's first cell (the pane starts 445 px into the grid with the
# default font and 16 columns), then the character.
read -r -a grid <<<"$(probe grid)"
[ "${#grid[@]}" -eq 4 ] || fail "grid window not found"
xdotool mousemove $(( grid[0] + 445 + 4 )) $(( grid[1] + 8 )) click 1
wait_for_text status "Cell adress:      0 sel: 0-0" "the caret is on the first cell"
xdotool type --delay 80 'é'
wait_for_text status "Cell adress:      2 sel: 2-2" "the character took two cells"

menu_item f 3
expected=(195 169 2 3 4 5 6 7 8 9 10 11 12 13 14 15)
bytes_file "$e2e_work/expected.bin" "${expected[@]}"
for _ in $(seq 40); do cmp -s "$e2e_work/encoding.bin" "$e2e_work/expected.bin" && break; sleep 0.1; done
cmp -s "$e2e_work/encoding.bin" "$e2e_work/expected.bin" ||
  fail "the file holds $(od -An -tx1 "$e2e_work/encoding.bin" | tr -s ' \n' ' ')"
echo "ok: the file holds C3 A9"
keys alt+F4
wait_exit
echo "PASS"
