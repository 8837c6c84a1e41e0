#!/usr/bin/env bash
# Real key presses reach the grid through the message loop, the accelerator table and
# TranslateMessage: typing hex digits, arrows, Home/End, the Page keys, Shift selection, Escape,
# Ctrl+A, and the bookmark and digit moves with F9 and Ctrl.
source "$(dirname "$0")/e2e_lib.sh"

open_counting_file k.bin 64

keys 4 b                      # two hex digits finish cell 0 and advance
wait_for_text status "Cell adress:      1 sel: 1-1" "typed cell advances the caret"
keys Right Right
wait_for_text status "Cell adress:      3 sel: 3-3" "arrows move the caret"
keys shift+Right shift+Right
wait_for_text status "Cell adress:      5 sel: 3-5" "Shift+Right extends the selection"
keys Escape                   # accelerator: back to the previous position (cell 4), collapsed
keys Right
wait_for_text status "Cell adress:      5 sel: 5-5" "Escape went back one position"
keys ctrl+a                   # accelerator in the grid: select all
keys shift+Right
wait_for_text status "Cell adress:      1 sel: 0-1" "Ctrl+A selected all from cell 0"
keys End                      # end of the caret's row, collapsed
wait_for_text status "Cell adress:      F sel: F-F" "End went to the row's last cell"
keys Down Home
wait_for_text status "Cell adress:     10 sel: 10-10" "Down then Home reached the next row's start"
keys shift+End
wait_for_text status "Cell adress:     1F sel: 10-1F" "Shift+End selected the rest of the row"
keys F9 Home                  # accelerator: bookmark on 1F; then back to 10
keys ctrl+Down Right          # next bookmark (status not rewritten), then one step right
wait_for_text status "Cell adress:     20 sel: 20-20" "F9 and Ctrl+Down jumped to the bookmark"
keys ctrl+Right ctrl+Right    # digit by digit: second digit of 20, then the next cell
wait_for_text status "Cell adress:     21 sel: 21-21" "two Ctrl+Right moved one cell"
keys Next                     # Page Down clamps to the last cell of the 64 bytes
wait_for_text status "Cell adress:     3F sel: 3F-3F" "Page Down stopped at the last cell"
keys shift+Up
wait_for_text status "Cell adress:     2F sel: 2F-3F" "Shift+Up selected a row back"
keys ctrl+Prior Right         # first cell, then one step right
wait_for_text status "Cell adress:      1 sel: 1-1" "Ctrl+Page Up went to the first cell"
keys Escape Escape Right      # Escape twice comes back to cell 1
wait_for_text status "Cell adress:      2 sel: 2-2" "Escape twice returned to where it started"
