#!/usr/bin/env bash
# Compares Orvel's structure export with the reference Kaitai Struct compiler's, for every
# description in tests/structure/descriptions and each of its fixture files.
#
#   run_oracle.sh KSY_JSON WORK_DIR [FILTER]
#
# KSY_JSON is Orvel's command-line export; WORK_DIR (in the build tree) receives the fixtures
# (written by make_fixtures.py) and both JSON trees of every pair. FILTER, a description's
# name, limits the run to it. Prints one line per pair, with the first differences of those
# that differ, and exits 1 when any differs; 77 (skipped) when Node.js, the npm packages or
# KSY_JSON are missing (1 for missing packages when CI is true).
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
ksy_json="$1"
work="$2"
filter="${3:-}"

if ! command -v node >/dev/null || [ ! -d "$here/node_modules/kaitai-struct-compiler" ]; then
  echo "structure oracle: the npm packages are missing (run scripts/setup.sh)"
  # CI must not pass the comparison unjudged.
  [ "${CI:-}" = "true" ] && exit 1
  exit 77
fi
if [ ! -x "$ksy_json" ]; then
  echo "structure oracle: skipped, $ksy_json is not built"
  exit 77
fi

rm -rf "$work"
mkdir -p "$work"
python3 "$here/make_fixtures.py" "$work/fixtures" || { echo "structure oracle: the fixtures could not be written"; exit 1; }

pairs=0
differ=0
for desc in "$here"/descriptions/*.ksy; do
  name="$(basename "$desc" .ksy)"
  [ -z "$filter" ] || [ "$filter" = "$name" ] || continue
  if [ ! -d "$work/fixtures/$name" ]; then
    echo "no fixture: $name"
    continue
  fi
  for data in "$work/fixtures/$name"/*; do
    pair="$name/$(basename "$data")"
    out="$work/json/$name"
    mkdir -p "$out"
    mine="$out/$(basename "$data").orvel.json"
    theirs="$out/$(basename "$data").reference.json"
    pairs=$((pairs + 1))
    if ! node "$here/reference_json.js" "$desc" "$data" "$theirs" 2>"$out/reference.log"; then
      echo "DIFFER $pair: the reference failed: $(head -c 400 "$theirs" "$out/reference.log")"
      differ=$((differ + 1))
      continue
    fi
    "$ksy_json" "$desc" "$data" "$mine" >"$out/orvel.log" 2>&1
    if report="$(node "$here/compare_json.js" "$mine" "$theirs" 2>&1)"; then
      echo "match  $pair"
    else
      echo "DIFFER $pair"
      # The first differences (after the count line), or the comparator's complaint.
      if printf '%s\n' "$report" | head -1 | grep -q 'difference(s)'; then
        printf '%s\n' "$report" | sed -n '2,9p'
      else
        printf '  %s\n' "$report" | head -5
      fi
      differ=$((differ + 1))
    fi
  done
done
# The comparator itself: a tree matches itself, and one changed value is a difference.
sample="$(find "$work/json" -name '*.reference.json' | sort | head -1)"
if [ -n "$sample" ]; then
  node -e 'const fs = require("fs"); const t = fs.readFileSync(process.argv[1], "utf8");
    fs.writeFileSync(process.argv[2], t.replace(/"value": (\d+)/, (m, n) => "\"value\": " + (Number(n) + 1)));' \
    "$sample" "$work/changed.json"
  if ! node "$here/compare_json.js" "$sample" "$sample" >/dev/null ||
     node "$here/compare_json.js" "$work/changed.json" "$sample" >/dev/null; then
    echo "structure oracle: the comparator does not tell a changed tree from its original"
    differ=$((differ + 1))
  fi
fi
echo "structure oracle: $((pairs - differ)) of $pairs pairs match"
[ "$differ" -eq 0 ]
