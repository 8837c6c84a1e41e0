#!/usr/bin/env bash
# Bytes copied in one running Orvel are pasted into a second one: both register the same
# private clipboard format, so the second reads the block the first published.
source "$(dirname "$0")/e2e_lib.sh"

rm -f "$settings_file"
# Two instances: a second start must not hand its file to the first.
printf '[Window]\r\nSingleInstance=0\r\n' >"$settings_file"
counting=()
for i in $(seq 0 31); do counting+=("$i"); done
bytes_file "$e2e_work/a.bin" "${counting[@]}"
blank=()
for i in $(seq 0 31); do blank+=(238); done
bytes_file "$e2e_work/b.bin" "${blank[@]}"
a="$(winpath "$e2e_work/a.bin")"
b="$(winpath "$e2e_work/b.bin")"

# First instance: select 2..5 and copy.
export ORVEL_PROBE_TITLE="Orvel - $a"
start_orvel "$a"
wait_for_text title "Orvel - $a" "first instance is up"
wait_for_text focus OrvelGridClass "the first grid has the keyboard focus"
keys Right Right shift+Right shift+Right shift+Right
wait_for_text status "Cell adress:      5 sel: 2-5" "four bytes selected in the first instance"
keys ctrl+c
first_pid="$e2e_pid"

# Second instance, while the first still runs: paste at 0x10, save, compare.
export ORVEL_PROBE_TITLE="Orvel - $b"
start_orvel "$b"
wait_for_text title "Orvel - $b" "second instance is up"
wait_for_text focus OrvelGridClass "the second grid has the keyboard focus"
keys Down
wait_for_text status "Cell adress:     10 sel: 10-10" "caret on 10 in the second instance"
keys ctrl+v
menu_item f 3
expected=("${blank[@]}")
expected[16]=2 expected[17]=3 expected[18]=4 expected[19]=5
bytes_file "$e2e_work/expected.bin" "${expected[@]}"
for _ in $(seq 40); do cmp -s "$e2e_work/b.bin" "$e2e_work/expected.bin" && break; sleep 0.1; done
cmp -s "$e2e_work/b.bin" "$e2e_work/expected.bin" ||
  fail "second instance saved other bytes: $(od -An -tx1 "$e2e_work/b.bin" | tr -s ' \n' ' ')"
echo "ok: bytes copied in one instance were pasted and saved by the other"
kill -0 "$first_pid" 2>/dev/null || fail "the first instance ended"
echo "ok: the first instance still runs"
