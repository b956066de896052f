#!/usr/bin/env bash
# Runs every fuzz target of the fuzz (x86_64) and fuzz32 (i386) presets, whichever are built,
# for SECONDS (default 45) from its checked-in seed corpus, copied so the repository stays as it
# is. The runs go side by side, so both word sizes take the time of one. Any finding fails.
# Each run works in a folder of its own, build/fuzz-runs/<preset>-<target>/ (emptied first, kept
# after): the grown corpus, the findings (artifacts/), libFuzzer's output (log) and, with
# -jobs=N, the fuzz-<job>.log files libFuzzer writes into the folder it runs in.
# Usage: bash scripts/fuzz.sh [SECONDS] [extra libFuzzer options...]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-45}
shift || true
runs_dir=$root/build/fuzz-runs

runs=()
for target in build/fuzz/fuzz_* build/fuzz32/fuzz_*; do
  [[ -x "$target" ]] || continue
  name=$(basename "$target")
  run=$(basename "$(dirname "$target")")-$name
  work=$runs_dir/$run
  seeds=fuzz/corpus/${name#fuzz_}
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/artifacts"
  [[ -d "$seeds" ]] && cp -r "$seeds/." "$work/corpus/"
  echo "-- $run: ${seconds}s in $work"
  # The stand-in host keeps its own leak accounting, checked after every run.
  ( cd "$work"
    status=0
    "$root/$target" -max_total_time="$seconds" -detect_leaks=0 -print_final_stats=1 \
      -artifact_prefix="$work/artifacts/" "$@" corpus >log 2>&1 || status=$?
    echo "$status" >status ) &
  runs+=("$run")
done
wait

# One line of figures for a libFuzzer log: its runs and executions a second.
figures() {
  awk '/^stat::number_of_executed_units:/ {runs = $2}
       /^stat::average_exec_per_sec:/ {rate = $2}
       END {if (runs == "") print "no figures (it stopped early)";
            else printf "%s runs, %s a second\n", runs, rate}' "$1"
}

failed=0
for run in "${runs[@]}"; do
  work=$runs_dir/$run
  status=$(cat "$work/status")
  findings=("$work"/artifacts/*)
  [[ -e ${findings[0]} ]] || findings=()
  jobs=("$work"/fuzz-*.log)
  if [[ -e ${jobs[0]} ]]; then
    total=$(awk '/^stat::number_of_executed_units:/ {sum += $2} END {print sum + 0}' "${jobs[@]}")
    echo "-- $run: ${#jobs[@]} jobs, $total runs"
    for log in "${jobs[@]}"; do
      echo "   $(basename "$log"): $(figures "$log")"
    done
  else
    echo "-- $run: $(figures "$work/log")"
  fi
  if ((status != 0 || ${#findings[@]} > 0)); then
    failed=1
    echo "$run failed (exit $status):"
    tail -n 40 "$work/log"
    for f in "${findings[@]}"; do
      echo "input $(basename "$f") (in $work/artifacts), base64:"
      base64 "$f"
    done
  fi
done
exit "$failed"
