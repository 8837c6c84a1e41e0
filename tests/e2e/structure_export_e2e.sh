#!/usr/bin/env bash
# The command line's structure export, with the real program: -ksy:DESC -json:OUT FILE writes
# the JSON tree and ends with 0 without a window; a description that does not load, a file
# that does not open and a missing -ksy: each give {"error": ...} in OUT and a non-zero exit;
# a tree cut short by a bound is written and ends with 3.
# Absolute imports come from the -ksy-path: folder; paths may hold spaces.
source "$(dirname "$0")/e2e_lib.sh"

mkdir -p "$e2e_work/lib/common" "$e2e_work/my descriptions"
cat >"$e2e_work/my descriptions/tiny.ksy" <<'KSY'
meta:
  id: tiny
  endian: le
  imports:
    - /common/item
seq:
  - id: magic
    contents: [0x54, 0x49]
  - id: count
    type: u2
  - id: items
    type: item
    repeat: expr
    repeat-expr: count
instances:
  total:
    value: items[0].value + items[1].value
KSY
cat >"$e2e_work/lib/common/item.ksy" <<'KSY'
meta:
  id: item
seq:
  - id: value
    type: u1
KSY
printf 'meta:\n  id: bad\nseq: [\n' >"$e2e_work/bad.ksy"
printf 'TI\x02\x00\x07\x09' >"$e2e_work/data.bin"
echo "old content" >"$e2e_work/out.json"

# export DESC OUT FILE [more args]: runs the export; prints the exit code.
export_json() {
  local desc="$1" out="$2" file="$3"
  shift 3
  local rc=0
  timeout 60 wine "$ORVEL_BUILD/Orvel.exe" "-ksy:$(winpath "$desc")" "-json:$(winpath "$out")" \
    "$@" "$(winpath "$file")" >/dev/null 2>&1 || rc=$?
  echo "$rc"
}

# json_get FILE EXPR: a Python expression over the parsed JSON as j.
json_get() { python3 -c "import json,sys; j=json.load(open(sys.argv[1])); print($2)" "$1"; }

rc="$(export_json "$e2e_work/my descriptions/tiny.ksy" "$e2e_work/out.json" "$e2e_work/data.bin" \
  "-ksy-path:$(winpath "$e2e_work/lib")")"
expect_eq "$rc" 0 "a good export ends with 0"
expect_eq "$(json_get "$e2e_work/out.json" "j['name'], j['size'], [f['name'] for f in j['fields']]")" \
  "tiny 6 ['magic', 'count', 'items', 'total']" "the root and its fields, seq then instances"
expect_eq "$(json_get "$e2e_work/out.json" "[i['fields'][0]['value'] for i in j['fields'][2]['items']]")" \
  "[7, 9]" "the elements of the imported type"
expect_eq "$(json_get "$e2e_work/out.json" "j['fields'][3]['value']")" "16" "the value instance"
expect_eq "$(ls "$e2e_work" | grep -c partial || true)" 0 "no partial file is left beside OUT"

# Without the descriptions folder the absolute import is looked for above the description.
rc="$(export_json "$e2e_work/my descriptions/tiny.ksy" "$e2e_work/noimport.json" "$e2e_work/data.bin")"
[ "$rc" != 0 ] || fail "an import that cannot be found must fail the export"
grep -q "item" "$e2e_work/noimport.json" || fail "the error names the missing import: $(cat "$e2e_work/noimport.json")"
echo "ok: a missing import is an error"

rc="$(export_json "$e2e_work/bad.ksy" "$e2e_work/bad.json" "$e2e_work/data.bin")"
expect_eq "$rc" 1 "a description that does not parse ends with 1"
error="$(json_get "$e2e_work/bad.json" "j['error']")"
case "$error" in
  *bad.ksy:3:*) echo "ok: the error names the description's file and line" ;;
  *) fail "error without file:line:column: $error" ;;
esac
expect_eq "$(json_get "$e2e_work/bad.json" "list(j.keys())")" "['error']" "the error object holds only the error"

# A description that nests without end is written up to the bound, which its error names,
# and the exit code says the tree is incomplete.
printf 'meta:\n  id: deep\nseq:\n  - id: inner\n    type: deep\n' >"$e2e_work/deep.ksy"
rc="$(export_json "$e2e_work/deep.ksy" "$e2e_work/deep.json" "$e2e_work/data.bin")"
expect_eq "$rc" 3 "a tree cut short by a bound ends with 3"
grep -q "(maxDepth)" "$e2e_work/deep.json" || fail "the tree does not name the bound: $(head -c 300 "$e2e_work/deep.json")"
expect_eq "$(json_get "$e2e_work/deep.json" "j['name']")" "deep" "the tree cut short is still written"

rc="$(export_json "$e2e_work/my descriptions/tiny.ksy" "$e2e_work/missing.json" "$e2e_work/nothing.bin")"
expect_eq "$rc" 1 "a file that does not open ends with 1"
case "$(json_get "$e2e_work/missing.json" "j['error']")" in
  *nothing.bin*) echo "ok: the error names the file" ;;
  *) fail "the error does not name the missing file: $(cat "$e2e_work/missing.json")" ;;
esac

rc=0
timeout 60 wine "$ORVEL_BUILD/Orvel.exe" "-json:$(winpath "$e2e_work/nodesc.json")" \
  "$(winpath "$e2e_work/data.bin")" >/dev/null 2>&1 || rc=$?
expect_eq "$rc" 1 "-json: without -ksy: ends with 1"
grep -q -- "-ksy:" "$e2e_work/nodesc.json" || fail "the error does not say what is missing"
echo "ok: -json: without a description says so"

# OUT naming the file read (or the description) leaves it alone: nothing is written.
cp "$e2e_work/data.bin" "$e2e_work/keep.bin"
rc="$(export_json "$e2e_work/my descriptions/tiny.ksy" "$e2e_work/keep.bin" "$e2e_work/keep.bin")"
expect_eq "$rc" 2 "OUT naming the file read ends with 2"
cmp -s "$e2e_work/data.bin" "$e2e_work/keep.bin" || fail "the file read was overwritten"
echo "ok: the file read is left as it was"
