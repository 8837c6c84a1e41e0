#!/usr/bin/env bash
# A save onto a full disk: a small volume of its own (an 8 MiB tmpfs, mounted here; the test
# is skipped where this machine does not let it mount one, and fails there on CI) holds a 3 MiB file and a filler.
# With no room for the journal, a one-byte change in place is refused; with room for the
# journal but not for the copy, a byte inserted at the start (a rewrite) is refused too.
# Each time the real program says "Can not save file." with the system's reason, the file
# keeps its old bytes, nothing is left beside it, and the edit is still in the buffer: once
# there is room, Save writes it.
source "$(dirname "$0")/e2e_lib.sh"

volume="$e2e_work/volume"
mkdir -p "$volume"
mount -t tmpfs -o size=8m tmpfs "$volume" 2>/dev/null ||
  skip_test "this machine cannot mount a small volume here"
trap 'e2e_cleanup_volume' EXIT
e2e_cleanup_volume() {
  if [ -n "$e2e_pid" ]; then kill "$e2e_pid" 2>/dev/null || true; e2e_pid=""; fi
  wineserver -k 2>/dev/null || true
  umount "$volume" 2>/dev/null || true
  e2e_cleanup
}

rm -f "$settings_file"
file="$volume/data.bin"
head -c $((3 << 20)) /dev/urandom >"$file"
cp "$file" "$e2e_work/old.bin"
# fill_volume KIB: leaves about KIB KiB free on the volume.
fill_volume() {
  rm -f "$volume/filler"
  local free
  free=$(df --output=avail -k "$volume" | tail -1)
  if [ "$free" -gt "$1" ]; then head -c $(( (free - $1) * 1024 )) /dev/zero >"$volume/filler" 2>/dev/null || true; fi
}
# expect_refused WHAT: the save's message, then the file and its folder as they were.
expect_refused() {
  wait_for_probe 1 "$1: a message" dialog Error
  local text
  text="$(probe dialogtext Error 65535)"
  case "$text" in
    "Can not save file."?*) echo "ok: $1: the message says why: ${text//$'\n'/ | }" ;;
    *) fail "$1: the message is '$text'" ;;
  esac
  probe press Error 1 >/dev/null
  wait_for_no_dialog Error
  cmp -s "$file" "$e2e_work/old.bin" || fail "$1: the file changed"
  expect_eq "$(ls "$volume" | tr '\n' ' ')" "data.bin filler " "$1: nothing beside the file"
  refocus_grid
}

start_orvel "$(winpath "$file")"
wait_for_text title "Orvel - $(winpath "$file")" "the file is open"
wait_for_text focus OrvelGridClass "the grid has the keyboard focus"

# No room even for the journal of one changed byte.
fill_volume 0
xdotool type --delay 60 41
menu_item f 3  # File > Save
expect_refused "one byte changed on a full disk"

# Room for the journal, not for a copy of the file: a byte inserted at the start.
fill_volume 2048
keys Home Insert
xdotool type --delay 60 ee
menu_item f 3
expect_refused "a byte inserted, with no room for the copy"

# With room, the same edits are saved.
rm -f "$volume/filler"
menu_item f 3
python3 - "$e2e_work/old.bin" "$e2e_work/new.bin" <<'PY'
import sys
old = bytearray(open(sys.argv[1], "rb").read())
old[0] = 0x41
open(sys.argv[2], "wb").write(b"\xee" + bytes(old))
PY
for _ in $(seq 50); do cmp -s "$file" "$e2e_work/new.bin" && break; sleep 0.1; done
cmp -s "$file" "$e2e_work/new.bin" || fail "the save with room did not write the edits"
expect_eq "$(ls "$volume" | tr '\n' ' ')" "data.bin " "saved with room: nothing beside the file"
probe command "$(resource_id IDM_EXIT)" >/dev/null || true
wait_exit
echo "full_disk_e2e: all checks passed"
