#!/usr/bin/env bash
# Sets up the machine, builds the configurations and runs every test: the native build
# (ASan + UBSan, fake platform), the same for i386 (the DLL's 32-bit words), the soak on an i386
# Release build without sanitizers (its memory judged), the 32-bit Windows
# build under Wine (the real DLL) with a soak of the DLL; checks that the release archive is
# reproducible; runs the fuzzers of both word sizes for a bounded time.
# After the soak, the DLL's calls are compared with the native i386 build's, one seed in
# lockstep (scripts/lockstep.sh).
#
# Compiling leaves part of the cores idle at the end of each build (its last long files), and so
# do the soaks and the lockstep (a process each): the builds that are needed later (soak32, the
# fuzz builds, the release check's) run beside the rest at the lowest priority (nice 19), which
# takes the time the steps in front leave and never theirs, and are held while a test suite
# runs. Such a step's output is kept in build/STEP.log and printed when it is waited for.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
jobs=${KORRIN_JOBS:-$(nproc)}

# beside STEP COMMAND...: runs COMMAND (a function or a program) at nice 19 in a process group
# of its own (set -m), so that a failure of the script stops it all; after STEP waits for it,
# prints its output and fails when it failed. While a test suite runs, what runs beside is held
# (hold_beside ... go_on_beside): some tests time threads against each other, so a suite runs
# on the cores alone, as it would without the steps beside.
declare -A beside_pids=()
stop_beside() {
  local pid
  for pid in "${beside_pids[@]}"; do kill -- "-$pid" 2>/dev/null || true; done
}
trap stop_beside EXIT
# Sends SIGNAL to PID and every process under it, a parent before its children, so that none
# starts another unseen (ninja starts each compiler in a process group of its own). The children
# are read from /proc (no ps on a minimal machine).
signal_tree() {
  local signal=$1 pid=$2 child
  kill "-$signal" "$pid" 2>/dev/null || return 0
  for child in $(cat /proc/"$pid"/task/*/children 2>/dev/null); do
    signal_tree "$signal" "$child"
  done
}
hold_beside() {
  local pid
  for pid in "${beside_pids[@]}"; do signal_tree STOP "$pid"; done
}
go_on_beside() {
  local pid
  for pid in "${beside_pids[@]}"; do signal_tree CONT "$pid"; done
}
# A test suite, with the steps beside held.
suite() {
  local status=0
  hold_beside
  ctest --preset "$1" -j "$jobs" || status=$?
  go_on_beside
  return "$status"
}
beside() {
  local step=$1
  shift
  set -m
  (renice -n 19 -p "$BASHPID" >/dev/null && "$@") </dev/null >"build/$step.log" 2>&1 &
  beside_pids[$step]=$!
  set +m
}
after() {
  local step=$1 status=0
  wait "${beside_pids[$step]}" || status=$?
  unset "beside_pids[$step]"
  cat "build/$step.log"
  if ((status != 0)); then
    echo "test.sh: $step failed (exit $status)" >&2
    exit "$status"
  fi
}

# AddressSanitizer's quarantine grows on its own, so only a build without it can judge memory:
# soak32 builds just the soak and the plug-in module it loads.
mkdir -p build
soak32_build() {
  cmake --preset soak32 >/dev/null
  cmake --build --preset soak32 -j "$jobs"
}
beside soak32-build soak32_build

echo "== native =="
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
suite native

echo "== native32 (i386, ASan + UBSan) =="
cmake --preset native32 >/dev/null
cmake --build --preset native32 -j "$jobs"
suite native32

fuzz_builds() {
  local preset
  for preset in fuzz fuzz32; do
    echo "== $preset build (clang, libFuzzer + ASan + UBSan) =="
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
  done
}
beside fuzz-builds fuzz_builds

echo "== win32 (under Wine) =="
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs"
# CTest starts each test program through cmake/wine-run.sh, which brings up one persistent
# Wine server and Wine's services, apart from the tests' output, for all of them.
suite win32

# The Windows build's DLL and tool against a release built afresh in another folder.
beside release-check bash scripts/check-reproducible.sh --first-from build/win32

echo "== soak32 build (beside the steps above), waited for =="
after soak32-build

# The soaks' memory phase: each target alone, 1024 calls to warm up and 1024 judged (the
# default judges 2048), at most 2 bytes a call either way; the heaps' figure moves by 0 bytes.
repeats=1024

echo "== soak32: the soak on the i386 Release build (no sanitizers), its memory judged =="
# 100000 random calls, then each target alone 2048 times: about 9 s. The random phase judges
# the resident memory's floors, and the heaps only reach their working size once the largest
# draws have come: over 20000 calls, a seed that draws them late (15799479361967) reads as 1.1
# MiB of growth; over 40000 and more it reads as some 50 KiB.
timeout 300 build/soak32/soak --calls 100000 --repeats "$repeats"

echo "== soak: every method of the DLL under Wine, with a fresh seed =="
(cd build/win32 && ../../cmake/wine-run.sh soak.exe --seconds "${KORRIN_SOAK_SECONDS:-25}" \
  --repeats "$repeats")

echo "== lockstep: one seed through the shipped DLL under Wine and the native i386 module, compared call by call =="
bash scripts/lockstep.sh --calls "${KORRIN_LOCKSTEP_CALLS:-10000}"

echo "== release: the win32 build's and one built afresh in another folder, byte for byte the same (beside the soaks) =="
after release-check

echo "== fuzz builds (beside the steps above), waited for =="
after fuzz-builds

echo "== fuzzers (clang, libFuzzer + ASan + UBSan; x86_64 and i386), bounded runs from the seeds =="
bash scripts/fuzz.sh "${KORRIN_FUZZ_SECONDS:-45}"
