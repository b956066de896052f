#!/usr/bin/env bash
# Runs every fuzz target of the fuzz (x86_64) and fuzz32 (i386) presets, whichever are built,
# from its checked-in seed corpus (copied, so the repository stays as it is), for SECONDS in
# all (default 45) on CORES cores (default 2). Any finding fails.
#
# The time goes by shares: fuzz_bits, whose four words saturate its few edges within seconds,
# has 1; fuzz_hex_dump 3; fuzz_methods and any other target 4. The targets take their turns one
# after the other, each for its share of SECONDS, on every core: the presets' builds of one
# target side by side, the cores split between them (libFuzzer's -jobs=N -workers=N for N of 2
# or more).
#
# Each run works in a folder of its own, build/fuzz-runs/<preset>-<target>/ (emptied first, kept
# after): the grown corpus, the findings (artifacts/), libFuzzer's output (log) and, with
# workers, the fuzz-<job>.log files libFuzzer writes into the folder it runs in. At the end a
# line a run gives its time, its workers, its executions and their rate a worker, and a line a
# job follows for a run with workers.
# Usage: bash scripts/fuzz.sh [--cores CORES] [SECONDS] [extra libFuzzer options...]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
cores=2
if [[ ${1:-} == --cores ]]; then
  cores=${2:-}
  shift 2 || true
fi
if [[ ! $cores =~ ^[1-9][0-9]*$ ]]; then
  echo "fuzz.sh: --cores takes a whole number of cores, 1 or more" >&2
  exit 2
fi
seconds=${1:-45}
shift || true
runs_dir=$root/build/fuzz-runs

share() {
  case $1 in
    fuzz_bits) echo 1 ;;
    fuzz_hex_dump) echo 3 ;;
    *) echo 4 ;;
  esac
}

names=()
for target in build/fuzz/fuzz_* build/fuzz32/fuzz_*; do
  [[ -x "$target" ]] || continue
  name=$(basename "$target")
  [[ " ${names[*]} " == *" $name "* ]] || names+=("$name")
done
if ((${#names[@]} == 0)); then
  echo "fuzz.sh: no fuzz target is built (cmake --preset fuzz && cmake --build --preset fuzz)" >&2
  exit 1
fi
shares=0
for name in "${names[@]}"; do shares=$((shares + $(share "$name"))); done

runs=()
for name in "${names[@]}"; do
  time=$((seconds * $(share "$name") / shares))
  ((time >= 1)) || time=1
  presets=()
  for preset in fuzz fuzz32; do
    [[ -x build/$preset/$name ]] && presets+=("$preset")
  done
  workers=$((cores / ${#presets[@]}))
  ((workers >= 1)) || workers=1
  parallel=()
  ((workers == 1)) || parallel=(-jobs="$workers" -workers="$workers")
  for preset in "${presets[@]}"; do
    run=$preset-$name
    work=$runs_dir/$run
    seeds=fuzz/corpus/${name#fuzz_}
    rm -rf "$work"
    mkdir -p "$work/corpus" "$work/artifacts"
    [[ -d "$seeds" ]] && cp -r "$seeds/." "$work/corpus/"
    echo "$time" >"$work/seconds"
    echo "-- $run: ${time}s on $workers of $cores cores, in $work"
    # The stand-in host keeps its own leak accounting, checked after every run.
    ( cd "$work"
      status=0
      "$root/build/$preset/$name" -max_total_time="$time" -detect_leaks=0 -print_final_stats=1 \
        -artifact_prefix="$work/artifacts/" "${parallel[@]}" "$@" corpus >log 2>&1 || status=$?
      echo "$status" >status ) &
    runs+=("$run")
  done
  wait
done

# The figures of libFuzzer logs: their runs in all and their mean rate, with WORDS after it.
figures() {
  local words=$1
  shift
  awk -v words="$words" '/^stat::number_of_executed_units:/ {runs += $2; logs++}
       /^stat::average_exec_per_sec:/ {rate += $2}
       END {if (logs == 0) print "no figures (it stopped early)";
            else printf "%d runs, %d a second%s\n", runs, rate / logs + 0.5, words}' "$@"
}

failed=0
for run in "${runs[@]}"; do
  work=$runs_dir/$run
  status=$(cat "$work/status")
  findings=("$work"/artifacts/*)
  [[ -e ${findings[0]} ]] || findings=()
  jobs=("$work"/fuzz-*.log)
  [[ -e ${jobs[0]} ]] || jobs=()
  if ((${#jobs[@]} > 0)); then
    echo "-- $run: $(cat "$work/seconds")s, ${#jobs[@]} workers, $(figures " a worker" "${jobs[@]}")"
    for log in "${jobs[@]}"; do
      echo "   $(basename "$log"): $(figures "" "$log")"
    done
  else
    echo "-- $run: $(cat "$work/seconds")s, 1 worker, $(figures "" "$work/log")"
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
