#!/usr/bin/env bash
# Lockstep: one seed through the shipped DLL under Wine (build/win32's soak.exe and
# KorrinPlugin.dll) and through the native i386 module on the fake platform (the soak of a
# native i386 build), each recording every call (soak --record), then the two records compared
# call by call by lockstep_compare: results (bytes, encodings, reference counts), the receiver
# and arguments after the call, the faults. The methods whose results come from the machine
# are compared for their kind and references only (tools/soak/record.cpp, MachineEntries).
#
#   bash scripts/lockstep.sh [--calls N] [--seed S]
#
# Defaults: 20000 calls, a fresh seed (printed, with the command that replays it). The builds
# must be there: build/win32, build/native32 (the comparer, and the native soak unless there is
# build/soak32, i386 without AddressSanitizer). The records and the two soaks' output are left
# in build/lockstep/. Exit 0 when both soaks found nothing and the two records agree.
set -euo pipefail
cd "$(dirname "$0")/.."

calls=20000
seed=$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')
while [ $# -gt 0 ]; do
  case $1 in
    --calls) calls=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    *) echo "usage: bash scripts/lockstep.sh [--calls N] [--seed S]" >&2; exit 2 ;;
  esac
done

# The native side: the i386 build without sanitizers if there is one, else the ASan one; the
# comparer from any native build.
native=
for dir in build/soak32 build/native32; do
  if [ -x "$dir/soak" ]; then native=$dir; break; fi
done
compare=
for dir in build/native32 build/native build/soak32; do
  if [ -x "$dir/lockstep_compare" ]; then compare=$dir/lockstep_compare; break; fi
done
if [ -z "$native" ] || [ -z "$compare" ] || [ ! -f build/win32/soak.exe ]; then
  echo "lockstep: build the win32 and native32 presets first (soak32 too, for a faster native side)" >&2
  exit 2
fi

out=build/lockstep
mkdir -p "$out"
rm -f "$out"/shipped.record "$out"/native.record
echo "lockstep: seed $seed, $calls calls; the shipped DLL (build/win32) against $native"
echo "lockstep: replay with: bash scripts/lockstep.sh --calls $calls --seed $seed"
# The two sides run at once, each with its output in a log of its own, printed after.
status=0
(cd build/win32 && ../../cmake/wine-run.sh soak.exe --calls "$calls" --seed "$seed" \
  --record ../lockstep/shipped.record) >"$out/shipped.log" 2>&1 &
shipped=$!
"$native/soak" --calls "$calls" --seed "$seed" --record "$out/native.record" \
  >"$out/native.log" 2>&1 || status=$?
wait "$shipped" || status=$?
for side in shipped native; do sed "s/^/$side: /" "$out/$side.log"; done
(cd "$out" && "../../$compare" shipped.record native.record) || status=$?
exit "$status"
