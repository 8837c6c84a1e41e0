#!/usr/bin/env bash
# Edit > Copy as > C array of 16 bytes puts the C text on the clipboard, and Tools > Strings
# over a 4 GiB sparse file finds a string planted at 3 GiB; a click on its row selects it in
# the grid. Real keys and a real click, menus opened from the menu bar.
source "$(dirname "$0")/e2e_lib.sh"

rm -f "$settings_file"
file="$e2e_work/big.bin"
truncate -s 4G "$file"
printf '\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f' |
  dd of="$file" conv=notrunc status=none
planted=$(( 3 * 1024 * 1024 * 1024 + 5 ))
printf 'planted string' | dd of="$file" bs=1 seek="$planted" conv=notrunc status=none

start_orvel "$(winpath "$file")"
wait_for_text focus OrvelGridClass "the grid has the keyboard focus"
keys $(printf 'shift+Right %.0s' $(seq 15))
wait_for_text status "Cell adress:      F sel: 0-F" "the first 16 bytes are selected"

# The menu bar from the keyboard: Alt, then Right to Edit, its popup, down to "Copy as".
keys alt Right Down
wait_for_menu
keys Down Down Down Down Down Down Right Return
expected=$'unsigned char data[16] = {\n  0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b,\n  0x0c, 0x0d, 0x0e, 0x0f\n};'
wait_for_probe "$expected" "Copy as C array put the C text on the clipboard" clipboard

# Tools > Strings...: Find with the defaults (4 characters, ASCII, the whole file).
keys Left
keys alt Right Right Down
wait_for_menu
keys Down Down Down Down Return
wait_for_dialog "Strings"
probe press Strings "$(resource_id IDC_STR_SCAN)"
for _ in $(seq 300); do
  [ "$(probe dialogtext Strings "$(resource_id IDC_STR_STATUS)")" == "1 string" ] &&
    [ "$(probe dialog Strings)" == 1 ] && break
  sleep 0.2
done
wait_for_probe "1 string" "the planted string is the one string found" dialogtext Strings "$(resource_id IDC_STR_STATUS)"

# A click on the first row: below the list's column header.
read -r -a list <<<"$(probe dialogchild Strings "$(resource_id IDC_STR_LIST)")"
[ "${#list[@]}" -eq 4 ] || fail "the list of strings was not found"
xdotool mousemove $(( list[0] + 40 )) $(( list[1] + 30 )) click 1
sleep 0.5
wait_for_text status "$(printf 'Cell adress: %6X sel: %X-%X' "$planted" "$planted" $(( planted + 13 )))" \
  "the click selected the string in the grid"
probe press Strings 2
wait_for_no_dialog "Strings"
echo "PASS"
