#!/usr/bin/env bash
# Sets up the machine, builds both configurations and runs every test: the native build
# (ASan + UBSan, fake platform) and the 32-bit Windows build under Wine (the real DLL); checks
# that the release archive is reproducible; runs the fuzzers for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
jobs=$(nproc)

echo "== native =="
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
ctest --preset native -j "$jobs"

echo "== win32 (under Wine) =="
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs"
# CTest starts each test program through cmake/wine-run.sh, which brings up one persistent
# Wine server and Wine's services, apart from the tests' output, for all of them.
ctest --preset win32 -j "$jobs"

echo "== release: built twice in two folders, byte for byte the same =="
bash scripts/check-reproducible.sh

echo "== fuzzers (clang, libFuzzer + ASan + UBSan), bounded runs from the checked-in seeds =="
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
bash scripts/fuzz.sh "${KORRIN_FUZZ_SECONDS:-45}"
