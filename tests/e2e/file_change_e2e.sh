#!/usr/bin/env bash
# Another program changes the open file with real writes (native Linux calls, which the
# sharing does not stop), and the user goes on with real keys:
#   - a Find whose scan meets a page that can no longer be read asks at once whether to reload
#     the file, with the Find dialog still open;
#   - a file deleted while open is told as deleted when the window is activated again, and
#     Save As writes its bytes, the typed one included, to a new file.
source "$(dirname "$0")/e2e_lib.sh"

rm -f "$settings_file"
watched="$e2e_work/watched.bin"
head -c $(( 4 << 20 )) /dev/zero | tr '\0' 'a' >"$watched"
touch -d '2020-01-01' "$watched"
file="$(winpath "$watched")"

start_orvel "$file"
wait_for_text title "Orvel - $file" "title names the document"
wait_for_text focus OrvelGridClass "the grid has the keyboard focus"
printf 'changed' | dd of="$watched" bs=1 seek=0 conv=notrunc status=none
keys ctrl+f
wait_for_dialog "Find"
type_into_dialog "Find" "$(resource_id IDC_FIND_WHAT)" "62"
keys Return
wait_for_dialog "Confirm"
expect_eq "$(probe dialogtext Confirm 65535)" "The file was changed by another program.Reload it?" \
  "the stopped Find asked about the changed file"
expect_eq "$(probe dialog Find)" 1 "the question came with the Find dialog still open"
keys n
wait_for_no_dialog "Confirm"
probe command "$(resource_id IDM_EXIT)" >/dev/null
wait_exit

# The deleted file: 256 KiB, so that most of it is read through the handle after the deletion.
gone="$e2e_work/gone.bin"
for _ in $(seq 1024); do printf '%s' "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+/"; done >"$gone"
for _ in 1 2; do cat "$gone"; done >"$e2e_work/twice.bin" && mv "$e2e_work/twice.bin" "$gone"
touch -d '2020-01-01' "$gone"
{ printf 'B'; tail -c +2 "$gone"; } >"$e2e_work/expected.bin"
file="$(winpath "$gone")"
start_orvel "$file"
wait_for_text title "Orvel - $file" "the file to delete is loaded"
wait_for_text focus OrvelGridClass "the grid has the keyboard focus"
keys 4 2
wait_for_text status "Cell adress:      1 sel: 1-1" "a byte typed over the first one"
rm -f "$gone"
keys ctrl+g                        # a dialog closed gives the main window back its activation
wait_for_dialog "Go to"
keys Escape
wait_for_dialog "Warning"
expect_eq "$(probe dialogtext Warning 65535)" \
  "The file was deleted by another program.Its bytes are still open here: Save or Save As writes them to a file again." \
  "the activation told the file was deleted"
keys Return
wait_for_no_dialog "Warning"
refocus_grid
rescued="$e2e_work/rescued.bin"
menu_item f 4                      # File > SaveAs...
wait_for_dialog "Save as file"
type_into_dialog "Save as file" "$open_dialog_name_field" "$(winpath "$rescued")"
keys Return
wait_for_no_dialog "Save as file"
wait_for_text title "Orvel - $(winpath "$rescued")" "the buffer now belongs to the rescued file"
cmp -s "$rescued" "$e2e_work/expected.bin" || fail "Save As did not write the deleted file's bytes"
echo "ok: Save As wrote the deleted file's bytes and the typed one"
probe command "$(resource_id IDM_EXIT)" >/dev/null
wait_exit
