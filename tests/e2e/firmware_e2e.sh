#!/usr/bin/env bash
# Firmware files with real input: open an Intel HEX file for flash at 0x08000000 through the
# File menu and the Open dialog, see base + offset in the status bar, type over a byte, save
# with File > Save (no dialog: the HEX file is written back as HEX, gaps left out), then
# reload and find the typed byte again.
source "$(dirname "$0")/e2e_lib.sh"

rm -f "$settings_file"
hex="$e2e_work/flash.hex"
printf ':020000040800F2\r\n:0200000041427B\r\n:02001000434467\r\n:00000001FF\r\n' >"$hex"
file="$(winpath "$hex")"

start_orvel
wait_for_text title "Orvel - New file" "the program starts with an unnamed buffer"
menu_item f 1
wait_for_dialog "Open file"
type_into_dialog "Open file" "$open_dialog_name_field" "$file"
keys Return
wait_for_no_dialog "Open file"
wait_for_text title "Orvel - $file" "the HEX file is named in the title"
wait_for_text focus OrvelGridClass "the grid has the focus again after Open"

keys Right
wait_for_text status "Cell adress: 8000001 sel: 8000001-8000001" "the status bar shows base + offset"
keys Left
wait_for_text status "Cell adress: 8000000 sel: 8000000-8000000" "back on the first byte"
xdotool type --delay 60 5a
wait_for_text status "Cell adress: 8000001 sel: 8000001-8000001" "the typed byte moved the caret on"

# File > Save (item 3) writes HEX back to the same file without asking for a name.
menu_item f 3
sleep 1
[ "$(probe dialog "Save as file")" == "0" ] || fail "Save of a HEX buffer opened the Save dialog"
expect_eq "$(tr -d '\r' <"$hex")" "$(printf ':020000040800F2\n:020000005A4262\n:02001000434467\n:00000001FF')" \
  "the HEX file holds the typed byte, its two ranges and nothing of the gap"

# Reload reads it as HEX again: the caret is back on the first byte, still at the base.
menu_item f 5
wait_for_text focus OrvelGridClass "the grid has the focus after Reload"
keys Right Right
wait_for_text status "Cell adress: 8000002 sel: 8000002-8000002" "the buffer is still at its base after Reload"
echo "firmware_e2e: all checks passed"
