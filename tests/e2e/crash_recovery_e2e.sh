#!/usr/bin/env bash
# A save killed with SIGKILL half way: a saver process writes a changed version of a 256 MiB
# file through the journaled save (one byte inserted at the start: a rewrite through a copy;
# every byte inverted: in place under a journal of the old bytes) and is killed at several
# moments of the write. The real program then opens the file from the command line: the file
# holds the whole old or the whole new content, never a mix, nothing is left beside it, and a
# message says so whenever the kill left anything to put in order. Then the real program
# itself is killed in the middle of its own File > Save. Last, its save is stopped by the file
# made immutable, another program changes the file, and the next open keeps that change.
source "$(dirname "$0")/e2e_lib.sh"

rm -f "$settings_file"
folder="$e2e_work/files"
mkdir -p "$folder"
file="$folder/big.bin"
old="$e2e_work/old.bin"
head -c $((256 << 20)) /dev/urandom >"$old"
python3 - "$old" "$e2e_work" <<'PY'
import sys
old = open(sys.argv[1], "rb").read()
open(sys.argv[2] + "/new-insert.bin", "wb").write(b"\xee" + old)
open(sys.argv[2] + "/new-xor.bin", "wb").write(old.translate(bytes(range(255, -1, -1))))
PY

# run_saver MODE: starts the saver on the file; waits until its save has begun.
run_saver() {
  wine "$ORVEL_BUILD/journal_saver.exe" "$(winpath "$file")" "$1" >"$e2e_work/saver.log" 2>&1 &
  saver=$!
  for _ in $(seq 100); do grep -q saving "$e2e_work/saver.log" && break; sleep 0.05; done
}

# reopen_and_check MODE WHEN FINISHED LEFT: the real program opens the file after a kill; the
# file holds the whole old or new content and nothing is left beside it.
reopen_and_check() {
  local mode="$1" when="$2" finished="$3" left="$4"
  wine "$ORVEL_BUILD/Orvel.exe" "$(winpath "$file")" >/dev/null 2>&1 &
  e2e_pid=$!
  # Recovery asks nothing: at most one message, dismissed here, before the file shows. Putting
  # 256 MiB back in order before the window shows can take a while on a busy disk.
  messages=0
  for _ in $(seq 900); do
    if [ "$(probe dialog Warning)" == "1" ]; then
      probe press Warning 1 >/dev/null || true
      messages=$((messages + 1))
      for _ in $(seq 40); do [ "$(probe dialog Warning)" == "0" ] && break; sleep 0.1; done
    fi
    [ "$(probe title || true)" == "Orvel - $(winpath "$file")" ] && break
    sleep 0.1
  done
  [ "$messages" -le 1 ] || fail "$mode, killed at $when: $messages messages"
  wait_for_text title "Orvel - $(winpath "$file")" "$mode, killed at $when: the file is open"
  if cmp -s "$file" "$old"; then got=old
  elif cmp -s "$file" "$e2e_work/new-$mode.bin"; then got=new
  else fail "$mode, killed at $when (saver finished: $finished, beside: $left): a mix of old and new bytes"
  fi
  expect_eq "$(ls "$folder")" "big.bin" "$mode, killed at $when (beside it: ${left:-nothing}): $got file, nothing beside it now"
  probe command "$(resource_id IDM_EXIT)" >/dev/null || true
  wait_exit
}

for mode in insert xor; do
  # One whole save first, to place the kills across all of its length.
  cp "$old" "$file"
  run_saver "$mode"
  start=$(date +%s.%N)
  wait "$saver" || fail "$mode: the save failed: $(cat "$e2e_work/saver.log")"
  whole=$(echo "$(date +%s.%N) - $start" | bc)
  cmp -s "$file" "$e2e_work/new-$mode.bin" || fail "$mode: the whole save did not give the new bytes"
  echo "ok: $mode: a whole save takes ${whole}s"
  # Kills while the copy or the journal is written, and kills once the journal has its name
  # (the file itself is being written then, until the commit).
  for when in 0.2 0.5 journal+0 journal+0.05 journal+0.1 journal+0.2 journal+0.4; do
    cp "$old" "$file"
    sync "$file"
    run_saver "$mode"
    case "$when" in
      journal+*)
        for _ in $(seq 2000); do [ -e "$file.orvel-journal" ] && break; sleep 0.005; done
        delay="${when#journal+}" ;;
      *) delay=$(echo "$whole * $when" | bc) ;;
    esac
    sleep "$delay"
    kill -KILL "$saver" 2>/dev/null || true
    wait "$saver" 2>/dev/null || true
    finished=no
    grep -q "^saved" "$e2e_work/saver.log" && finished=yes
    left="$(ls "$folder" | grep -v '^big.bin$' | sed 's/^big.bin.orvel-journal-....\.tmp$/unfinished-journal/; s/^big.bin.orvel-//; s/-....\.tmp$//' | tr '\n' ' ' || true)"

    reopen_and_check "$mode" "$when" "$finished" "$left"
  done
done

# The real program killed in its own Save: a byte inserted at the start with the keys makes the
# save a rewrite through a copy; it is killed while the copy is written and while the file
# itself is rewritten.
mode=insert
for when in copy+0.1 journal+0.02 journal+0.12; do
  cp "$old" "$file"
  sync "$file"
  start_orvel "$(winpath "$file")"
  wait_for_text title "Orvel - $(winpath "$file")" "real, $when: the file is open"
  wait_for_text focus OrvelGridClass "real, $when: the grid has the keyboard focus"
  keys Insert
  xdotool type --delay 60 ee
  menu_item f 3  # File > Save
  pattern="$file.orvel-journal"
  [ "${when%%+*}" == copy ] && pattern="$file.orvel-copy-"
  for _ in $(seq 4000); do compgen -G "$pattern*" >/dev/null && break; sleep 0.005; done
  sleep "${when#*+}"
  kill -KILL "$e2e_pid" 2>/dev/null || true
  wait "$e2e_pid" 2>/dev/null || true
  e2e_pid=""
  left="$(ls "$folder" | grep -v '^big.bin$' | tr '\n' ' ' || true)"
  reopen_and_check insert "$when in the real program" "no" "$left"
done
# A save stopped by the file made immutable while the real program saves it (the journal and
# the copy stay, and the message says so), the buffer closed without saving, and another
# program's write of 29 bytes at 1000 with the file's times set back (os.utime) before the
# next open: that open keeps the other program's bytes, sets the journal and the copy aside
# (the copy holds what the save was writing) and says so.
probe_flag="$e2e_work/flag-probe"
touch "$probe_flag"
if chattr +i "$probe_flag" 2>/dev/null && chattr -i "$probe_flag"; then
  cp "$old" "$file"
  sync "$file"
  start_orvel "$(winpath "$file")"
  wait_for_text title "Orvel - $(winpath "$file")" "immutable: the file is open"
  wait_for_text focus OrvelGridClass "immutable: the grid has the keyboard focus"
  keys Insert
  xdotool type --delay 60 77
  wait_for_text status "Cell adress:      1 sel: 1-1" "immutable: the typed byte is in the buffer"
  probe command "$(resource_id IDM_SAVE)" >/dev/null
  # The save holds the file open for writing before it makes its copy: made immutable while
  # the copy is written, the file refuses the save's first write into it, after the journal.
  copying=no
  for _ in $(seq 4000); do
    compgen -G "$file.orvel-copy-*" >/dev/null && { copying=yes; break; }
    sleep 0.005
  done
  [ "$copying" == yes ] || fail "immutable: the save never began its copy"
  chattr +i "$file"
  trap 'chattr -i "$file" 2>/dev/null; e2e_cleanup' EXIT
  wait_for_probe 1 "immutable: the save's message" dialog Error
  text="$(probe dialogtext Error 65535)"
  case "$text" in
    "Error saving file."*"$(winpath "$file").orvel-journal"*) echo "ok: immutable: the save names its journal" ;;
    *) fail "immutable: the save's message is '$text'" ;;
  esac
  probe press Error 1 >/dev/null
  wait_for_no_dialog Error
  chattr -i "$file"
  probe command "$(resource_id IDM_EXIT)" >/dev/null || true
  wait_for_probe 1 "immutable: closing asks about the unsaved change" dialog Confirm
  probe press Confirm 7 >/dev/null  # No
  wait_exit
  python3 - "$file" <<'PY'
import os, sys
path = sys.argv[1]
st = os.stat(path)
with open(path, "r+b") as f:
    f.seek(1000)
    f.write(b"Z" * 29)
os.utime(path, ns=(st.st_atime_ns, st.st_mtime_ns))
PY
  cp "$file" "$e2e_work/changed.bin"
  wine "$ORVEL_BUILD/Orvel.exe" "$(winpath "$file")" >/dev/null 2>&1 &
  e2e_pid=$!
  for _ in $(seq 300); do [ "$(probe dialog Warning)" == "1" ] && break; sleep 0.1; done
  text="$(probe dialogtext Warning 65535)"
  case "$text" in
    *"so the save was not applied"*"orvel-set-aside-1.journal"*"orvel-set-aside-1.copy"*)
      echo "ok: immutable: the open says the save was not applied and names what it set aside" ;;
    *) fail "immutable: the open's message is '$text'" ;;
  esac
  probe press Warning 1 >/dev/null
  wait_for_text title "Orvel - $(winpath "$file")" "immutable: the file is open again"
  cmp -s "$file" "$e2e_work/changed.bin" || fail "immutable: the open changed the file"
  echo "ok: immutable: the other program's bytes stay"
  { printf '\x77'; cat "$old"; } | cmp -s - "$file.orvel-set-aside-1.copy" ||
    fail "immutable: the copy set aside is not what the save was writing"
  echo "ok: immutable: the copy set aside holds what the save was writing"
  expect_eq "$(ls "$folder" | tr '\n' ' ')" \
    "big.bin big.bin.orvel-set-aside-1.copy big.bin.orvel-set-aside-1.journal " \
    "immutable: the journal and the copy set aside, nothing else beside the file"
  probe command "$(resource_id IDM_EXIT)" >/dev/null || true
  wait_exit
  rm -f "$folder"/big.bin.orvel-set-aside-1.*
else
  echo "crash_recovery_e2e: the immutable file case skipped: this machine has no immutable flag here"
fi
rm -f "$probe_flag"
echo "crash_recovery_e2e: all checks passed"
