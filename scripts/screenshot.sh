#!/usr/bin/env bash
# Makes the pictures of docs/: the main window with a sample file, a selection and bookmarks
# (docs/main-window.png), one picture of each dialog (docs/dialog-*.png, Statistics and
# Strings among them), the main window
# with the data inspector shown (docs/inspector.png), the window split by a comparison with
# another file (docs/compare.png), and the same window on screens at 100%, 150% and 200%
# (docs/scale-100.png, scale-150.png, scale-200.png), the main window in insert mode with
# two bytes typed in (docs/insert-mode.png), a file changed under it, with the bytes that
# can no longer be read shown as unknown (docs/unreadable.png), a PNG with its structure
# tree and colours (docs/structure-pane.png), the overview strip over a file of regions
# (docs/overview.png), and the text pane in UTF-8 (docs/encoding.png). Runs the built
# program on a private Xvfb of 1280x1024 in a Wine prefix of its own, where Wine draws the
# window frames and captions itself, as Windows would.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh win >/dev/null
export ORVEL_SOURCE="$PWD" ORVEL_BUILD="$PWD/build/win" E2E_PREFIX="$PWD/build/win/shots-prefix"
# SCREENSHOT_DISPLAY names an X server of 1280x1024 to use instead of a private one.
if [ -n "${SCREENSHOT_DISPLAY:-}" ]; then export DISPLAY="$SCREENSHOT_DISPLAY"; else unset DISPLAY; fi
source tests/e2e/e2e_lib.sh
docs="$ORVEL_SOURCE/docs"

# Frames drawn by Wine (there is no window manager on Xvfb), with Wine's Marlett font for the
# caption buttons, and a caret that does not blink, so every run gives the same pictures.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
wine reg add 'HKCU\Control Panel\Desktop' /v CursorBlinkRate /d -1 /f >/dev/null 2>&1
marlett="$WINEPREFIX/drive_c/windows/Fonts/marlett.ttf"
if [ ! -f "$marlett" ]; then
  if [ -f /usr/share/wine/fonts/marlett.ttf ]; then
    cp /usr/share/wine/fonts/marlett.ttf "$marlett"
  elif (cd "$e2e_work" && apt-get download fonts-wine >/dev/null 2>&1); then
    dpkg-deb -x "$e2e_work"/fonts-wine_*.deb "$e2e_work/fonts-wine"
    cp "$e2e_work/fonts-wine/usr/share/wine/fonts/marlett.ttf" "$marlett"
  else
    echo "screenshot: Wine's Marlett font is missing; caption buttons will show letters" >&2
  fi
fi

# A window of 700 x 600 at the top left: a WINDOWPLACEMENT stored the way the program reads it
# (little-endian words, then a checksum byte of their sum).
placement() {
  local words=(44 0 1 -1 -1 -1 -1 0 0 "$1" "$2") hex="" sum=0 w i b
  for w in "${words[@]}"; do
    for i in 0 1 2 3; do
      b=$(( (w >> (8 * i)) & 255 ))
      hex+="$(printf %02X "$b")"
      sum=$(( sum + b ))
    done
  done
  echo "$hex$(printf %02X $(( sum & 255 )))"
}
printf '[Window]\r\nPlacement=%s\r\n' "$(placement 700 600)" >"$settings_file"

# The sample: a paragraph of text, the 256 byte values in order, then 2.5 KiB of varied bytes
# from a fixed pseudo-random sequence.
sample_dir="$WINEPREFIX/drive_c/samples"
mkdir -p "$sample_dir"
sample=(); text="Orvel shows every byte of a file: its address, its value in hex, decimal or binary, \
and its character. Move with the arrow keys, select with Shift or the mouse, type over bytes, \
fill a selection, copy and paste, and mark places with bookmarks (F9, Ctrl+Up, Ctrl+Down). "
for ((i = 0; i < ${#text}; i++)); do sample+=("$(printf %d "'${text:i:1}")"); done
for i in $(seq 0 255); do sample+=("$i"); done
x=12345
for _ in $(seq 2560); do x=$(( (x * 1103515245 + 12345) & 0x7fffffff )); sample+=($(( x >> 16 & 255 ))); done
bytes_file "$sample_dir/sample.bin" "${sample[@]}"

# shoot NAME [TITLE]: saves the main window, or the window with that caption, as docs/NAME.png.
shoot() {
  local rect
  read -r -a rect <<<"$(probe window "${@:2}")"
  [ "${#rect[@]}" -eq 4 ] || fail "no window to photograph for $1"
  sleep 0.5
  import -window root "$e2e_work/root.png"
  convert "$e2e_work/root.png" -crop "${rect[2]}x${rect[3]}+${rect[0]}+${rect[1]}" +repage \
    -strip "$docs/$1.png"
  echo "wrote docs/$1.png"
}

start_orvel 'C:\samples\sample.bin'
wait_for_text title 'Orvel - C:\samples\sample.bin' "the sample is loaded"
wait_for_text focus OrvelGridClass "the grid has the keyboard focus"
# Bookmarks on 0x20 and 0x25, then a selection from 0x45 over a row and a half.
keys Down Down F9 Right Right Right Right Right F9 Down Down
keys shift+Down shift+Down shift+Right shift+Right shift+Right shift+Right
wait_for_text status "Cell adress:     69 sel: 45-69" "selection made"
shoot main-window

# dialog NAME TITLE COMMAND-KIND ID: opens a dialog by its command, photographs it, closes it.
dialog() {
  probe "$3" "$4"
  wait_for_dialog "$2"
  shoot "$1" "$2"
  keys Escape
  wait_for_no_dialog "$2"
}
dialog dialog-about "About" command "$(resource_id IDM_ABOUT)"
dialog dialog-settings "Dialog" command "$(resource_id IDM_SETTINGS)"
dialog dialog-fill "Fill selection" gridcommand "$(resource_id IDM_FILL_SELECTION)"
dialog dialog-new-size "Set new file size" command "$(resource_id IDM_NEW)"
# Find (Ctrl+F) with a pattern typed in, over the grid it searches.
keys ctrl+f
wait_for_dialog "Find"
type_into_dialog "Find" "$(resource_id IDC_FIND_WHAT)" "4F 72 ?? 65 6C"
shoot dialog-find "Find"
keys Escape
wait_for_no_dialog "Find"
dialog dialog-checksums "Checksums" command "$(resource_id IDM_CHECKSUMS)"
dialog dialog-statistics "Statistics" command "$(resource_id IDM_STATISTICS)"
# Strings of the sample with the defaults (4 characters, ASCII).
probe command "$(resource_id IDM_STRINGS)"
wait_for_dialog "Strings"
probe press Strings "$(resource_id IDC_STR_SCAN)"
sleep 1
shoot dialog-strings "Strings"
keys Escape
wait_for_no_dialog "Strings"
keys alt+F4
wait_exit

# The data inspector: a wider window, the pane shown (as a stored setting), the caret on 0x10.
printf '[Window]\r\nPlacement=%s\r\n[Grid param]\r\nInspectorShown=1\r\n' "$(placement 1000 600)" \
  >"$settings_file"
start_orvel 'C:\samples\sample.bin'
wait_for_text title 'Orvel - C:\samples\sample.bin' "the sample is loaded again"
wait_for_probe 1 "the data inspector is shown" inspector
wait_for_text focus OrvelGridClass "the grid has the keyboard focus"
keys Down
wait_for_text status "Cell adress:     10 sel: 10-10" "caret on 0x10"
shoot inspector
keys alt+F4
wait_exit

# The structure pane: a small PNG with the PNG description of the tests, applied from the
# command line; the caret on the IHDR's height, which the tree follows, opening the IHDR.
sed -n '/kPngKsy\[\] = R"(/,/^)";/p' tests/core/structure_fixtures.h | sed '1s/.*R"(//; $d' \
  >"$sample_dir/png.ksy"
python3 - "$sample_dir/image.png" <<'PY'
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
rows = b"".join(b"\0" + bytes((x * 16, y * 16, 160)) * 16 for y in range(16) for x in range(1))
with open(sys.argv[1], "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 16, 16, 8, 2, 0, 0, 0))
            + chunk(b"tEXt", b"Comment\0a picture for the structure pane")
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
PY
printf '[Window]\r\nPlacement=%s\r\n' "$(placement 1060 600)" >"$settings_file"
start_orvel '-ksy:C:\samples\png.ksy' 'C:\samples\image.png'
wait_for_text title 'Orvel - C:\samples\image.png' "the PNG is loaded"
wait_for_text structure "magic: 89 50 4E 47 0D 0A 1A 0A" "the structure pane shows the PNG's tree"
wait_for_text focus OrvelGridClass "the grid has the keyboard focus"
keys Down Right Right Right Right
wait_for_text structure "ihdr.height: 16 (0x10)" "the tree follows the caret to the IHDR's height"
shoot structure-pane
keys alt+F4
wait_exit

# A comparison: the sample against a copy with a few bytes changed, the second difference
# selected with F6 F6.
printf '[Window]\r\nPlacement=%s\r\n' "$(placement 700 640)" >"$settings_file"
changed=("${sample[@]}")
changed[0x23]=$(( changed[0x23] ^ 0x20 )) changed[0x5A]=0 changed[0x5B]=0 changed[0x5C]=0
changed[0xB7]=$(( changed[0xB7] ^ 0x01 ))
bytes_file "$sample_dir/sample-changed.bin" "${changed[@]}"
start_orvel 'C:\samples\sample.bin'
wait_for_text title 'Orvel - C:\samples\sample.bin' "the sample is loaded for the comparison"
wait_for_text focus OrvelGridClass "the grid has the keyboard focus"
menu_item f 7
wait_for_dialog "Open file"
type_into_dialog "Open file" "$open_dialog_name_field" 'C:\samples\sample-changed.bin'
keys Return
wait_for_no_dialog "Open file"
wait_for_dialog "Compare with"
keys Return
wait_for_no_dialog "Compare with"
wait_for_probe 2 "the window shows two grids" gridcount
refocus_grid
keys F6 F6
wait_for_text status "Cell adress:     5A sel: 5A-5C  Difference 2 of 3" "the second difference selected"
shoot compare
keys alt+F4
wait_exit

# The same window at 100%, 150% and 200%: the prefix's resolution (LogPixels, read when a
# program starts) set for each start, the window's stored size about scaled with it (wide
# enough for a whole row: the font's characters are not exactly scaled), the same selection
# and bookmarks. The prefix is left at 96 DPI.
for shot in "100 640 380" "150 990 570" "200 1260 760"; do
  read -r scale width height <<<"$shot"
  dpi=$(( 96 * scale / 100 ))
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  printf '[Window]\r\nPlacement=%s\r\n' "$(placement "$width" "$height")" \
    >"$settings_file"
  start_orvel 'C:\samples\sample.bin'
  wait_for_text title 'Orvel - C:\samples\sample.bin' "the sample is loaded at $scale%"
  wait_for_text focus OrvelGridClass "the grid has the keyboard focus at $scale%"
  # The X focus may have stayed where the last window closed: give it to this one.
  xdotool search --name 'Orvel - C:' | head -n 1 | xargs -r xdotool windowfocus
  sleep 0.3
  keys Down Down F9 Right Right Right Right Right F9 Down Down
  keys shift+Down shift+Down shift+Right shift+Right shift+Right shift+Right
  wait_for_text status "Cell adress:     69 sel: 45-69" "selection made at $scale%"
  shoot "scale-$scale"
  keys alt+F4
  wait_exit
done
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1

# Insert mode: Ins, then two bytes typed in before 0x10; the status bar shows INS. The typing
# is undone before closing, so no question is asked.
printf '[Window]\r\nPlacement=%s\r\n' "$(placement 700 600)" >"$settings_file"
start_orvel 'C:\samples\sample.bin'
wait_for_text title 'Orvel - C:\samples\sample.bin' "the sample is loaded for insert mode"
wait_for_text focus OrvelGridClass "the grid has the keyboard focus"
keys Down Insert
xdotool type --delay 60 4f4b
wait_for_text status "Cell adress:     12 sel: 12-12" "two bytes typed in"
shoot insert-mode
keys ctrl+z
keys alt+F4
wait_exit

# Tabs: the sample and two more files, the second start handing its file to the first; the
# sample changed (its tab marked). The change is undone before closing, so no question is
# asked.
printf '[Window]\r\nPlacement=%s\r\n' "$(placement 700 600)" >"$settings_file"
cp "$sample_dir/sample.bin" "$sample_dir/firmware.bin"
bytes_file "$sample_dir/map.bin" $(seq 64 127)
start_orvel 'C:\samples\sample.bin'
wait_for_text title 'Orvel - C:\samples\sample.bin' "the sample is loaded for tabs"
wine "$ORVEL_BUILD/Orvel.exe" 'C:\samples\firmware.bin' >/dev/null 2>&1
wine "$ORVEL_BUILD/Orvel.exe" 'C:\samples\map.bin' >/dev/null 2>&1
wait_for_text title 'Orvel - C:\samples\map.bin' "two files handed over"
refocus_grid
keys ctrl+1
wait_for_text title 'Orvel - C:\samples\sample.bin' "the sample's tab"
xdotool type --delay 60 58
wait_for_text status "Cell adress:      1 sel: 1-1" "a byte typed into the sample"
shoot tabs
keys ctrl+z
keys alt+F4
wait_exit

# A file changed by another program while it is open: the rows first needed after the change
# cannot be read and show as unknown on grey, beside two bytes typed over them. The change is a
# native write, which the sharing cannot stop; No to the question keeps the buffer.
for _ in $(seq 48); do cat "$sample_dir/sample.bin"; done >"$sample_dir/changing.bin"
touch -d '2020-01-01' "$sample_dir/changing.bin"
start_orvel 'C:\samples\changing.bin'
wait_for_text title 'Orvel - C:\samples\changing.bin' "the file to change is loaded"
wait_for_text focus OrvelGridClass "the grid has the keyboard focus"
printf 'changed' | dd of="$sample_dir/changing.bin" bs=1 seek=4096 conv=notrunc status=none
keys ctrl+g
wait_for_dialog "Go to"
type_into_dialog "Go to" "$(resource_id IDC_GOTO_ADDRESS)" "20000"
keys Return
wait_for_no_dialog "Go to"
wait_for_dialog "Confirm"
keys n
wait_for_no_dialog "Confirm"
refocus_grid
keys Up Up Up Home Right Right
xdotool type --delay 60 4f4b
shoot unreadable
keys alt+F4
wait_for_dialog "Confirm"
keys n
# The overview strip (as a stored setting) over a file of regions: zeros, text, random bytes,
# 0xFF and bytes of few values, scrolled a third of the way down by a click on the strip.
printf '[Window]\r\nPlacement=%s\r\n[Grid param]\r\nOverviewShown=1\r\n' "$(placement 700 600)" \
  >"$settings_file"
python3 - "$sample_dir/regions.bin" <<'PY'
import random, sys
random.seed(7)
k = 1024
text = (b"The quick brown fox jumps over the lazy dog. " * 4000)[:96 * k]
parts = [bytes(64 * k), text, random.randbytes(160 * k), b"\xff" * (48 * k),
         bytes(random.choice((0, 1, 2, 3, 0x80)) for _ in range(64 * k)), bytes(32 * k),
         random.randbytes(48 * k)]
open(sys.argv[1], "wb").write(b"".join(parts))
PY
start_orvel 'C:\samples\regions.bin'
wait_for_text title 'Orvel - C:\samples\regions.bin' "the regions file is loaded"
wait_for_text focus OrvelGridClass "the grid has the keyboard focus"
read -r -a strip <<<"$(probe window)"
sleep 1
xdotool mousemove $(( strip[0] + strip[2] - 12 )) $(( strip[1] + strip[3] / 3 )) click 1
sleep 0.5
shoot overview
keys alt+F4
wait_exit

# The text pane in UTF-8 (as a stored setting) over a text of accented letters, Greek and the
# euro sign, whose three bytes are selected.
printf '[Window]\r\nPlacement=%s\r\n[Grid param]\r\nTextCodePage=65001\r\n' "$(placement 700 360)" \
  >"$settings_file"
python3 - "$sample_dir/utf8.txt" <<'PY'
import sys
text = ("Grüße aus Köln: 5 € für zwei Brötchen. Ελληνικά γράμματα, naïve café, "
        "½ + ¼ = ¾. Ça coûte 3 £. ") * 6
open(sys.argv[1], "wb").write(text.encode("utf-8"))
PY
start_orvel 'C:\samples\utf8.txt'
wait_for_text title 'Orvel - C:\samples\utf8.txt' "the UTF-8 text is loaded"
wait_for_text focus OrvelGridClass "the grid has the keyboard focus"
# A click on the text pane gives the window the keyboard; the euro sign's bytes selected.
read -r -a grid <<<"$(probe grid)"
xdotool mousemove $(( grid[0] + 445 + 8 * 5 + 4 )) $(( grid[1] + 17 + 8 )) click 1
keys shift+Right shift+Right
shoot encoding
keys alt+F4
wait_exit
