#!/usr/bin/env bash
# Runs every fuzz target of the fuzz preset for SECONDS (default 45) from its checked-in seed
# corpus, copied so the repository stays as it is. Any finding fails the run.
# Usage: bash scripts/fuzz.sh [SECONDS] [extra libFuzzer options...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-45}
shift || true
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in build/fuzz/fuzz_*; do
  [[ -x "$target" ]] || continue
  name=$(basename "$target")
  seeds=fuzz/corpus/${name#fuzz_}
  mkdir -p "$work/$name"
  [[ -d "$seeds" ]] && cp -r "$seeds/." "$work/$name/"
  echo "-- $name: ${seconds}s"
  # The stand-in host keeps its own leak accounting, checked after every run.
  status=0
  "$target" -max_total_time="$seconds" -detect_leaks=0 -print_final_stats=1 \
    -artifact_prefix="$work/" "$@" "$work/$name" >"$work/$name.log" 2>&1 || status=$?
  grep -E "^(stat::number_of_executed_units|stat::average_exec_per_sec|Done)" "$work/$name.log" || true
  if ((status != 0)); then
    echo "$name failed (exit $status):"
    tail -n 40 "$work/$name.log"
    for f in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
      [[ -f "$f" ]] && echo "input $(basename "$f"), base64:" && base64 "$f"
    done
    exit 1
  fi
done
