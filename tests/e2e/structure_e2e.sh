#!/usr/bin/env bash
# The structure pane driven with the real keyboard and mouse: a PNG opened, its description
# chosen through Tools > Structure > Open description..., the tree walked and opened with the
# arrow keys, the IHDR width typed over and saved; then a broken description shows its file,
# line and column, and the document and its tree stay as they were. Copy path and Export as
# JSON on the way; at the end Close description, and Apply offering the descriptions folder's
# description for .png files.
: "${ORVEL_BUILD:?ORVEL_BUILD must name the Windows build tree}"
export E2E_PREFIX="${E2E_PREFIX:-$ORVEL_BUILD/structure-e2e-prefix}"
source "$(dirname "$0")/e2e_lib.sh"

# The descriptions folder holds the PNG description, for Apply.
mkdir -p "$e2e_work/descriptions"
printf '[Structure]\r\nStructurePath=%s\r\n' "$(winpath "$e2e_work/descriptions")" >"$settings_file"
# The description of the native tests, and a PNG of 16 x 9 for it.
sed -n '/kPngKsy\[\] = R"(/,/^)";/p' "$ORVEL_SOURCE/tests/core/structure_fixtures.h" |
  sed '1s/.*R"(//; $d' >"$e2e_work/png.ksy"
grep -q "id: png" "$e2e_work/png.ksy" || fail "the PNG description was not extracted"
cp "$e2e_work/png.ksy" "$e2e_work/descriptions/png_image.ksy"
printf 'meta:\n  id: broken\nseq:\n  - id: a\n    type: [u4\n' >"$e2e_work/bad.ksy"
png=(137 80 78 71 13 10 26 10  0 0 0 13 73 72 68 82  0 0 0 16 0 0 0 9  8 2 0 0 0 18 52 86 120
     0 0 0 0 73 69 78 68 174 66 96 130)
bytes_file "$e2e_work/image.png" "${png[@]}"
file="$(winpath "$e2e_work/image.png")"

# structure_item N: item N of Tools > Structure (0 Open description..., 5 Copy path, 6 Export
# as JSON...). The Tools menu has no mnemonic: it is two to the right of File; its sixth item
# is Structure, whose popup opens on its first item.
structure_item() {
  xdotool key alt+f
  wait_for_menu
  keys Right Right Down Down Down Down Down Right
  for _ in $(seq "$1"); do keys Down; done
  keys Return
}

# open_description PATH: Tools > Structure > Open description..., PATH typed into the dialog.
open_description() {
  structure_item 0
  wait_for_dialog "Open description"
  type_into_dialog "Open description" "$open_dialog_name_field" "$1"
  keys Return
}

start_orvel "$file"
wait_for_text title "Orvel - $file" "the file is loaded"
wait_for_text focus OrvelGridClass "the grid has the keyboard focus"
wait_for_text structure hidden "the pane is hidden at a first start"

open_description "$(winpath "$e2e_work/png.ksy")"
wait_for_text structure "magic: 89 50 4E 47 0D 0A 1A 0A" \
  "the description shows its tree, at the node under the caret"

read -r -a tree <<<"$(probe child "$(resource_id IDC_STRUCTURE_TREE)")"
[ "${#tree[@]}" -eq 4 ] || fail "the tree control is not there"
xdotool mousemove $(( tree[0] + 26 )) $(( tree[1] + 9 )) click 1  # on the root's name
wait_for_text focus SysTreeView32 "a click gives the tree the keyboard"
wait_for_text structure "png: " "the click selects the root"
keys Down Down Down Down
wait_for_text structure "ihdr: " "the arrow keys walk the fields"
wait_for_text status "Cell adress:     10 sel: 10-1C" "the node's bytes are selected in the grid"
keys Right Down
wait_for_text structure "ihdr.width: 16 (0x10)" "Right opens the IHDR, Down goes to its width"
keys Return
wait_for_text focus Edit "Enter opens the width's value for editing"
xdotool type --delay 60 "513"
keys Return
wait_for_text structure "ihdr.width: 513 (0x201)" "the typed width is written and evaluated again"

structure_item 5
for _ in $(seq 40); do [ "$(probe clipboard)" == "ihdr.width" ] && break; sleep 0.1; done
expect_eq "$(probe clipboard)" "ihdr.width" "Copy path puts the node's path on the clipboard"

structure_item 6
wait_for_dialog "Export as JSON"
type_into_dialog "Export as JSON" "$open_dialog_name_field" "$(winpath "$e2e_work/tree.json")"
keys Return
for _ in $(seq 40); do [ -s "$e2e_work/tree.json" ] && break; sleep 0.1; done
python3 -c 'import json,sys; t=json.load(open(sys.argv[1])); w=t["fields"][3]["fields"][0]
assert (w["name"], w["offset"], w["size"], w["value"]) == ("width", 16, 4, 513), w' "$e2e_work/tree.json" ||
  fail "the exported tree does not hold the width"
echo "ok: Export as JSON writes the tree with the edited width"
[ ! -e "$e2e_work/tree.json.part" ] || fail "the export left its part file"

menu_item f 3  # Save
expected=("${png[@]}")
expected[18]=2 expected[19]=1
bytes_file "$e2e_work/expected.bin" "${expected[@]}"
for _ in $(seq 40); do cmp -s "$e2e_work/image.png" "$e2e_work/expected.bin" && break; sleep 0.1; done
cmp -s "$e2e_work/image.png" "$e2e_work/expected.bin" ||
  fail "saved bytes: $(od -An -tx1 "$e2e_work/image.png" | tr -s ' \n' ' ')"
echo "ok: the width was saved big-endian"

# The menus answer from the tree too.
open_description "$(winpath "$e2e_work/bad.ksy")"
wait_for_dialog "Structure"
message="$(probe dialogtext Structure 65535)"
case "$message" in
  *bad.ksy:5:*) echo "ok: the broken description's message names its file and line: $message" ;;
  *) fail "the message for a broken description: '$message'" ;;
esac
keys Return
wait_for_no_dialog "Structure"
expect_eq "$(probe structure)" "ihdr.width: 513 (0x201)" "the tree applied before stays"
cmp -s "$e2e_work/image.png" "$e2e_work/expected.bin" || fail "the file changed"
expect_eq "$(probe title)" "Orvel - $file" "the document is untouched"

structure_item 3  # Close description
wait_for_text structure "" "Close description empties the pane"
structure_item 2  # Apply, whose popup opens on its first description
keys Return
wait_for_text structure "png: " "Apply offers and applies the folder's PNG description"
