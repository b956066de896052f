#!/usr/bin/env bash
# scripts/fuzz.sh in a tree of its own with stand-in fuzz targets that behave as libFuzzer does
# with -jobs=N (each job's log, fuzz-<job>.log, goes into the folder the target runs in): every
# target gets its share of the time and of the cores, its figures come from its own logs,
# nothing lands in the tree's root or in the seeds, and a target that leaves a finding fails the
# run.
# Usage: bash tests/check_fuzz_script.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
fail() {
  echo "FAIL: $*"
  echo "--- fuzz.sh printed:"
  cat "$tree/out"
  exit 1
}

mkdir -p "$tree/scripts" "$tree/build/fuzz" "$tree/build/fuzz32" "$tree/fuzz/corpus/alpha" \
  "$tree/fuzz/corpus/beta"
cp "$source_dir/scripts/fuzz.sh" "$tree/scripts/"
echo seed >"$tree/fuzz/corpus/alpha/seed"
echo seed >"$tree/fuzz/corpus/beta/seed"

# A target whose runs are its own number times 1000 plus the job's number; it keeps the words
# it was started with (in args, in the folder it runs in), adds an input to the corpus it is
# given, and leaves a finding when it is gamma. fuzz_bits has the small share of the time.
for target in alpha:1 beta:2 gamma:3 bits:4; do
  name=${target%:*}
  runs=$((${target#*:} * 1000))
  cat >"$tree/build/fuzz/fuzz_$name" <<EOF
#!/usr/bin/env bash
echo "\$*" >args
jobs=0; prefix=; corpus=
for word; do
  case \$word in
    -jobs=*) jobs=\${word#-jobs=} ;;
    -artifact_prefix=*) prefix=\${word#-artifact_prefix=} ;;
    -*) ;;
    *) corpus=\$word ;;
  esac
done
echo grown >"\$corpus/grown"
stats() { printf 'Done %d runs\nstat::number_of_executed_units: %d\nstat::average_exec_per_sec:     %d\n' \$1 \$1 \$((\$1 / 10)); }
if ((jobs == 0)); then
  stats $runs
else
  for ((job = 0; job < jobs; job++)); do
    stats \$(($runs + job)) >"fuzz-\$job.log"
  done
  cat fuzz-*.log  # libFuzzer shows each job's log when the job ends
fi
[[ $name != gamma ]] || { echo crash >"\${prefix}crash-1"; exit 77; }
EOF
  chmod +x "$tree/build/fuzz/fuzz_$name"
done
cp "$tree/build/fuzz/fuzz_alpha" "$tree/build/fuzz32/"
gamma=$tree/build/fuzz/fuzz_gamma
mv "$gamma" "$tree/gamma"

# Shares 4, 4 and 1 of 18 seconds; alpha's two builds side by side on 2 cores each.
(cd "$tree" && bash scripts/fuzz.sh --cores 4 18 -dict=words >"$tree/out" 2>&1) ||
  fail "exit $? with good targets"
for expected in "-- fuzz-fuzz_alpha: 8s, 2 workers, 2001 runs, 100 a second a worker" \
                "   fuzz-0.log: 1000 runs, 100 a second" "   fuzz-1.log: 1001 runs, 100 a second" \
                "-- fuzz32-fuzz_alpha: 8s, 2 workers, 2001 runs, 100 a second a worker" \
                "-- fuzz-fuzz_beta: 8s, 4 workers, 8006 runs, 200 a second a worker" \
                "   fuzz-3.log: 2003 runs, 200 a second" \
                "-- fuzz-fuzz_bits: 2s, 4 workers, 16006 runs, 400 a second a worker"; do
  grep -qxF -- "$expected" "$tree/out" || fail "no line '$expected'"
done
for started in "fuzz-fuzz_alpha:-max_total_time=8 .* -jobs=2 -workers=2 -dict=words corpus" \
                "fuzz32-fuzz_alpha:-max_total_time=8 .* -jobs=2 -workers=2 -dict=words corpus" \
                "fuzz-fuzz_beta:-max_total_time=8 .* -jobs=4 -workers=4 -dict=words corpus" \
                "fuzz-fuzz_bits:-max_total_time=2 .* -jobs=4 -workers=4 -dict=words corpus"; do
  run=${started%%:*}
  grep -qx -- "${started#*:}" "$tree/build/fuzz-runs/$run/args" ||
    fail "$run was started with '$(cat "$tree/build/fuzz-runs/$run/args")'"
done
# Each target's job lines under its own heading, in that order.
[[ $(grep -A2 -e '-- fuzz-fuzz_alpha: 8s, 2 workers' "$tree/out" | tail -n 1) == \
   "   fuzz-1.log: 1001 runs"* ]] || fail "fuzz_alpha's section shows another target's figures"
leftovers=$(find "$tree" -maxdepth 1 -name 'fuzz-*' | head -n 1)
[[ -z $leftovers ]] || fail "left $leftovers in the tree's root"
[[ ! -e $tree/fuzz/corpus/alpha/grown ]] || fail "wrote into the seed corpus"
[[ -e $tree/build/fuzz-runs/fuzz-fuzz_alpha/corpus/grown ]] ||
  fail "no grown corpus in build/fuzz-runs/fuzz-fuzz_alpha"

# One core: one worker a run and no jobs; every target at least a second.
(cd "$tree" && bash scripts/fuzz.sh --cores 1 1 >"$tree/out" 2>&1) || fail "exit $? on one core"
grep -qxF -- "-- fuzz-fuzz_beta: 1s, 1 worker, 2000 runs, 200 a second" "$tree/out" ||
  fail "no figures of one run"
grep -qx -- "-max_total_time=1 .* corpus" "$tree/build/fuzz-runs/fuzz-fuzz_bits/args" ||
  fail "fuzz_bits was started with '$(cat "$tree/build/fuzz-runs/fuzz-fuzz_bits/args")'"
if grep -q -- "-jobs" "$tree/build/fuzz-runs/fuzz-fuzz_beta/args"; then fail "jobs on one core"; fi

status=0
(cd "$tree" && bash scripts/fuzz.sh --cores none 1 >"$tree/out" 2>&1) || status=$?
((status == 2)) || fail "exit $status for a bad --cores, not 2"

mv "$tree/gamma" "$gamma"
status=0
(cd "$tree" && bash scripts/fuzz.sh 1 >"$tree/out" 2>&1) || status=$?
((status == 1)) || fail "exit $status with a failing target, not 1"
grep -qxF "fuzz-fuzz_gamma failed (exit 77):" "$tree/out" || fail "the failing target not named"
grep -qF "input crash-1 (in $tree/build/fuzz-runs/fuzz-fuzz_gamma/artifacts)" "$tree/out" ||
  fail "the finding not shown"
echo "fuzz.sh: each target its share of the time and of the cores, its figures from its own" \
  "logs, nothing in the root, findings fail"
