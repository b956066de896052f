#!/usr/bin/env bash
# Sets up the machine, builds the configurations and runs every test: the native build
# (ASan + UBSan, fake platform), the same for i386 (the DLL's 32-bit words), the soak on an i386
# Release build without sanitizers (its memory judged), the 32-bit Windows
# build under Wine (the real DLL) with a soak of the DLL; checks that the release archive is
# reproducible; runs the fuzzers of both word sizes for a bounded time.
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
# Just the soak and the plug-in module it loads are built. 20000 random calls, then each target
# alone 3072 times: about 40 s.
cmake --preset soak32 >/dev/null
cmake --build --preset soak32 -j "$jobs"
timeout 300 build/soak32/soak --calls 20000

echo "== win32 (under Wine) =="
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs"
# CTest starts each test program through cmake/wine-run.sh, which brings up one persistent
# Wine server and Wine's services, apart from the tests' output, for all of them.
ctest --preset win32 -j "$jobs"

echo "== soak: every method of the DLL under Wine, with a fresh seed =="
(cd build/win32 && ../../cmake/wine-run.sh soak.exe --seconds "${KORRIN_SOAK_SECONDS:-25}")

echo "== release: built twice in two folders, byte for byte the same =="
bash scripts/check-reproducible.sh

echo "== fuzzers (clang, libFuzzer + ASan + UBSan; x86_64 and i386), bounded runs from the seeds =="
for preset in fuzz fuzz32; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
bash scripts/fuzz.sh "${KORRIN_FUZZ_SECONDS:-45}"
