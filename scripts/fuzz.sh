#!/usr/bin/env bash
# Runs every fuzz target of the fuzz (x86_64) and fuzz32 (i386) presets, whichever are built,
# for SECONDS (default 45) from its checked-in seed corpus, copied so the repository stays as it
# is. The runs go side by side, so both word sizes take the time of one. Any finding fails.
# Usage: bash scripts/fuzz.sh [SECONDS] [extra libFuzzer options...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-45}
shift || true
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

runs=()
for target in build/fuzz/fuzz_* build/fuzz32/fuzz_*; do
  [[ -x "$target" ]] || continue
  name=$(basename "$target")
  run=$(basename "$(dirname "$target")")-$name
  seeds=fuzz/corpus/${name#fuzz_}
  mkdir -p "$work/$run/corpus" "$work/$run/artifacts"
  [[ -d "$seeds" ]] && cp -r "$seeds/." "$work/$run/corpus/"
  echo "-- $run: ${seconds}s"
  # The stand-in host keeps its own leak accounting, checked after every run.
  ( status=0
    "$target" -max_total_time="$seconds" -detect_leaks=0 -print_final_stats=1 \
      -artifact_prefix="$work/$run/artifacts/" "$@" "$work/$run/corpus" \
      >"$work/$run/log" 2>&1 || status=$?
    echo "$status" >"$work/$run/status" ) &
  runs+=("$run")
done
wait

failed=0
for run in "${runs[@]}"; do
  status=$(cat "$work/$run/status")
  echo "-- $run"
  grep -E "^(stat::number_of_executed_units|stat::average_exec_per_sec|Done)" "$work/$run/log" || true
  if ((status != 0)); then
    failed=1
    echo "$run failed (exit $status):"
    tail -n 40 "$work/$run/log"
    for f in "$work/$run/artifacts"/*; do
      [[ -f "$f" ]] && echo "input $(basename "$f"), base64:" && base64 "$f"
    done
  fi
done
exit "$failed"
