#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each one, all in parallel, for FUZZ_SECONDS seconds
# (default 60) on a copy of its seed corpus in fuzz/corpus/<name>/. A crash, a broken
# invariant or a sanitizer report fails the run; the input that caused it is kept in
# build/fuzz/artifacts/. Prints each target's executions and coverage at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-60}"
bash scripts/build.sh fuzz

work="build/fuzz/run"
rm -rf "$work"
mkdir -p "$work" build/fuzz/artifacts
targets=()
pids=()
for exe in build/fuzz/*_fuzz; do
  [ -x "$exe" ] || continue
  target="$(basename "$exe")"
  name="${target%_fuzz}"
  mkdir -p "$work/$name"
  [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$work/$name/"
  "$exe" "$work/$name" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="build/fuzz/artifacts/$name-" \
    >"$work/$name.log" 2>&1 &
  targets+=("$name")
  pids+=($!)
done

if [ ${#targets[@]} -eq 0 ]; then echo "fuzz: no fuzz target was built" >&2; exit 1; fi
status=0
for i in "${!targets[@]}"; do
  name="${targets[$i]}"
  if wait "${pids[$i]}"; then result="ok"; else result="FAILED"; status=1; fi
  runs="$(grep -o 'stat::number_of_executed_units: [0-9]*' "$work/$name.log" | grep -o '[0-9]*$' || true)"
  cov="$(grep -E '^#[0-9]+' "$work/$name.log" | tail -1 | grep -oE 'cov: [0-9]+ ft: [0-9]+' || true)"
  echo "fuzz $name: $result, ${runs:-?} executions, ${cov:-no coverage line}"
  if [ "$result" = FAILED ]; then
    echo "---- $name log (tail) ----"
    tail -40 "$work/$name.log"
  fi
done
exit $status
