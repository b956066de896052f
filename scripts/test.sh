#!/usr/bin/env bash
# Sets up the machine, builds the configurations and runs every test: the native build
# (ASan + UBSan, fake platform), the same for i386 (the DLL's 32-bit words), the soak on an i386
# Release build without sanitizers (its memory judged), the 32-bit Windows
# build under Wine (the real DLL) with a soak of the DLL; checks that the release archive is
# reproducible; runs the fuzzers of both word sizes for a bounded time.
# After the soak, the DLL's calls are compared with the native i386 build's, one seed in
# lockstep (scripts/lockstep.sh).
#
# The soaks and the lockstep run one process each (and Wine's server), a core or so, for about
# a minute: the fuzz builds run beside them at the lowest priority (nice 19), which takes the
# cores they leave and never theirs, and the release check after them. Their output is kept in
# build/fuzz-builds.log and shown when they are waited for.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
jobs=${KORRIN_JOBS:-$(nproc)}

echo "== native =="
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
ctest --preset native -j "$jobs"

echo "== native32 (i386, ASan + UBSan) =="
cmake --preset native32 >/dev/null
cmake --build --preset native32 -j "$jobs"
ctest --preset native32 -j "$jobs"

echo "== soak32: the soak on the i386 Release build (no sanitizers), its memory judged =="
# AddressSanitizer's quarantine grows on its own, so only a build without it can judge memory.
# Just the soak and the plug-in module it loads are built here; it runs after the win32 suite.
cmake --preset soak32 >/dev/null
cmake --build --preset soak32 -j "$jobs"

echo "== win32 (under Wine) =="
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs"
# CTest starts each test program through cmake/wine-run.sh, which brings up one persistent
# Wine server and Wine's services, apart from the tests' output, for all of them.
ctest --preset win32 -j "$jobs"

echo "== fuzz builds (clang, libFuzzer + ASan + UBSan; x86_64 and i386), beside the soaks, at nice 19 =="
fuzz_builds() {
  local preset
  for preset in fuzz fuzz32; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
  done
}
# A process group of their own (set -m), so that a failure below stops them all.
set -m
(renice -n 19 -p "$BASHPID" >/dev/null && fuzz_builds) </dev/null >build/fuzz-builds.log 2>&1 &
fuzz_builds_pid=$!
set +m
trap 'kill -- "-$fuzz_builds_pid" 2>/dev/null || true' EXIT
# The soaks' memory phase: each target alone, 1024 calls to warm up and 1024 judged (the
# default judges 2048), at most 2 bytes a call either way; the heaps' figure moves by 0 bytes.
repeats=1024

echo "== soak32: the soak on the i386 Release build (no sanitizers), its memory judged =="
# 20000 random calls, then each target alone 2048 times: about 10 s.
timeout 300 build/soak32/soak --calls 20000 --repeats "$repeats"

echo "== soak: every method of the DLL under Wine, with a fresh seed =="
(cd build/win32 && ../../cmake/wine-run.sh soak.exe --seconds "${KORRIN_SOAK_SECONDS:-25}" \
  --repeats "$repeats")

echo "== lockstep: one seed through the shipped DLL under Wine and the native i386 module, compared call by call =="
bash scripts/lockstep.sh --calls "${KORRIN_LOCKSTEP_CALLS:-10000}"

echo "== release: the win32 build's and one built afresh in another folder, byte for byte the same =="
bash scripts/check-reproducible.sh --first-from build/win32

echo "== fuzz builds, waited for =="
fuzz_status=0
wait "$fuzz_builds_pid" || fuzz_status=$?
trap - EXIT
cat build/fuzz-builds.log
if ((fuzz_status != 0)); then
  echo "test.sh: the fuzz builds failed (exit $fuzz_status)" >&2
  exit "$fuzz_status"
fi

echo "== fuzzers (clang, libFuzzer + ASan + UBSan; x86_64 and i386), bounded runs from the seeds =="
bash scripts/fuzz.sh "${KORRIN_FUZZ_SECONDS:-45}"
