#!/usr/bin/env bash
# scripts/fuzz.sh in a tree of its own with stand-in fuzz targets that behave as libFuzzer does
# with -jobs=N (each job's log, fuzz-<job>.log, goes into the folder the target runs in): every
# target's figures come from its own logs, nothing lands in the tree's root or in the seeds,
# and a target that leaves a finding fails the run.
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

mkdir -p "$tree/scripts" "$tree/build/fuzz" "$tree/fuzz/corpus/alpha" "$tree/fuzz/corpus/beta"
cp "$source_dir/scripts/fuzz.sh" "$tree/scripts/"
echo seed >"$tree/fuzz/corpus/alpha/seed"
echo seed >"$tree/fuzz/corpus/beta/seed"

# A target whose runs are its own number times 1000 plus the job's number; it adds an input to
# the corpus it is given, and leaves a finding when it is gamma.
for target in alpha:1 beta:2 gamma:3; do
  name=${target%:*}
  runs=$((${target#*:} * 1000))
  cat >"$tree/build/fuzz/fuzz_$name" <<EOF
#!/usr/bin/env bash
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
gamma=$tree/build/fuzz/fuzz_gamma
mv "$gamma" "$tree/gamma"

(cd "$tree" && bash scripts/fuzz.sh 1 -jobs=2 >"$tree/out" 2>&1) || fail "exit $? with two good targets"
for expected in "-- fuzz-fuzz_alpha: 2 jobs, 2001 runs" "   fuzz-0.log: 1000 runs, 100 a second" \
                "   fuzz-1.log: 1001 runs, 100 a second" "-- fuzz-fuzz_beta: 2 jobs, 4001 runs" \
                "   fuzz-0.log: 2000 runs, 200 a second" "   fuzz-1.log: 2001 runs, 200 a second"; do
  grep -qxF -- "$expected" "$tree/out" || fail "no line '$expected'"
done
# Each target's job lines under its own heading, in that order.
[[ $(grep -A2 -e '-- fuzz-fuzz_alpha:' "$tree/out" | tail -n 1) == "   fuzz-1.log: 1001 runs"* ]] ||
  fail "fuzz_alpha's section shows another target's figures"
leftovers=$(find "$tree" -maxdepth 1 -name 'fuzz-*' | head -n 1)
[[ -z $leftovers ]] || fail "left $leftovers in the tree's root"
[[ ! -e $tree/fuzz/corpus/alpha/grown ]] || fail "wrote into the seed corpus"
[[ -e $tree/build/fuzz-runs/fuzz-fuzz_alpha/corpus/grown ]] ||
  fail "no grown corpus in build/fuzz-runs/fuzz-fuzz_alpha"

(cd "$tree" && bash scripts/fuzz.sh 1 >"$tree/out" 2>&1) || fail "exit $? without -jobs"
grep -qxF -- "-- fuzz-fuzz_beta: 2000 runs, 200 a second" "$tree/out" || fail "no figures of one run"

mv "$tree/gamma" "$gamma"
status=0
(cd "$tree" && bash scripts/fuzz.sh 1 >"$tree/out" 2>&1) || status=$?
((status == 1)) || fail "exit $status with a failing target, not 1"
grep -qxF "fuzz-fuzz_gamma failed (exit 77):" "$tree/out" || fail "the failing target not named"
grep -qF "input crash-1 (in $tree/build/fuzz-runs/fuzz-fuzz_gamma/artifacts)" "$tree/out" ||
  fail "the finding not shown"
echo "fuzz.sh: each target's figures from its own logs, nothing in the root, findings fail"
