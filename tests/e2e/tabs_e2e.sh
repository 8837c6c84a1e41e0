#!/usr/bin/env bash
# Tabs with real input: a second start hands its file to the running window (a second tab);
# typing goes into each document, Ctrl+Tab switches between them, Ctrl+Z undoes in each its
# own last step; one is saved, the other closed with Ctrl+W answering No; the bytes on disk
# are then exactly the saved ones, and the next start's list holds the document left open.
: "${ORVEL_BUILD:?ORVEL_BUILD must name the Windows build tree}"
export E2E_PREFIX="${E2E_PREFIX:-$ORVEL_BUILD/wineprefix-tabs-e2e}"  # never the Run prefix
source "$(dirname "$0")/e2e_lib.sh"

rm -f "$settings_file"
one=() two=()
for i in $(seq 0 31); do one+=("$i"); two+=($(( 128 + i ))); done
bytes_file "$e2e_work/one.bin" "${one[@]}"
bytes_file "$e2e_work/two.bin" "${two[@]}"
cp "$e2e_work/two.bin" "$e2e_work/two-before.bin"
file1="$(winpath "$e2e_work/one.bin")"
file2="$(winpath "$e2e_work/two.bin")"
status() { printf 'Cell adress: %6X sel: %X-%X' "$1" "$1" "$1"; }

start_orvel "$file1"
wait_for_text title "Orvel - $file1" "the first file is open"
wine "$ORVEL_BUILD/Orvel.exe" "$file2" >/dev/null 2>&1 || fail "the second start failed"
echo "ok: the second start ended"
wait_for_text title "Orvel - $file2" "the second start handed its file over"
refocus_grid

# Two typing steps in the second file: cells 0-1, then cell 3.
xdotool type --delay 60 4142
keys Right
xdotool type --delay 60 43
wait_for_text status "$(status 4)" "typed into the second file"
keys ctrl+Tab
wait_for_text title "Orvel - $file1" "Ctrl+Tab shows the first file"
wait_for_text status "$(status 0)" "the first file's caret is its own"
xdotool type --delay 60 5152
keys Right
xdotool type --delay 60 61
wait_for_text status "$(status 4)" "typed into the first file"
keys ctrl+z
wait_for_text status "$(status 3)" "Ctrl+Z undid the first file's last step"
keys ctrl+Tab
wait_for_text title "Orvel - $file2" "Ctrl+Tab goes back to the second file"
wait_for_text status "$(status 4)" "the second file kept its caret"
keys ctrl+z
wait_for_text status "$(status 3)" "Ctrl+Z undid the second file's last step"

# Save the first file (File > Save), then close the second with Ctrl+W, answering No.
keys ctrl+Tab
wait_for_text title "Orvel - $file1" "back on the first file"
menu_item f 3
refocus_grid
keys ctrl+Tab
wait_for_text title "Orvel - $file2" "on the second file again"
keys ctrl+w
wait_for_dialog "Confirm - $file2"
keys n
wait_for_text title "Orvel - $file1" "Ctrl+W and No closed the second file"

expected=(81 82 "${one[@]:2}")
cmp -s "$e2e_work/one.bin" <(printf "$(printf '\\x%02x' "${expected[@]}")") ||
  fail "the first file does not hold its saved bytes: $(od -An -tx1 "$e2e_work/one.bin" | head -1)"
echo "ok: the first file holds 51 52 and its old bytes after"
cmp -s "$e2e_work/two.bin" "$e2e_work/two-before.bin" || fail "the second file changed"
echo "ok: the second file is unchanged"

keys alt+F4
for _ in $(seq 30); do
  [ "$(probe dialog Confirm || true)" == 1 ] && fail "closing asked whether to save"
  kill -0 "$e2e_pid" 2>/dev/null || break
  sleep 0.1
done
wait_exit
expect_eq "$(grep -a '^File0=' "$settings_file" | tr -d '\r')" "File0=$file1" \
  "the next start's list holds the document left open"
