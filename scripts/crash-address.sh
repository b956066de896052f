#!/usr/bin/env bash
# Reads a crash address in KorrinPlugin.dll from the release's debug file: prints, for each
# address, the function it lies in, then every caller that was inlined into it, each with file
# and line, demangled.
# Usage: bash scripts/crash-address.sh DEBUG_FILE OFFSET...
#        bash scripts/crash-address.sh --load LOAD_ADDRESS DEBUG_FILE ADDRESS...
# OFFSET is Event Viewer's "Fault offset": the offset from the DLL's start (its RVA). ADDRESS is
# an absolute address from a debugger or a crash dump, LOAD_ADDRESS the address the DLL was
# loaded at. All in hex, with or without 0x. Exit 0 when every address was found, 1 when one
# has no line information (outside the plug-in's code, or a debug file of another build), 2 for
# a wrong command line.
set -euo pipefail

tools=i686-w64-mingw32
usage() {
  echo "usage: $0 [--load LOAD_ADDRESS] DEBUG_FILE ADDRESS..." >&2
  exit 2
}
# A hex word as a number; anything else is a usage error.
number() {
  local digits=${1#0[xX]}
  [[ $digits =~ ^[0-9A-Fa-f]{1,8}$ ]] || { echo "$0: '$1' is not a hex address" >&2; usage; }
  echo $((16#$digits))
}

load=
if [[ ${1:-} == --load ]]; then
  (($# >= 2)) || usage
  load=$(number "$2")
  shift 2
fi
(($# >= 2)) || usage
debug=$1
shift
[[ -f $debug ]] || { echo "$0: no file $debug" >&2; exit 2; }

header=$("$tools-objdump" -p "$debug") || { echo "$0: $debug is not a PE file" >&2; exit 2; }
base=$(awk '$1 == "ImageBase" {print $2}' <<<"$header")
[[ -n $base ]] || { echo "$0: $debug has no image base" >&2; exit 2; }
base=$((16#$base))
module=$(basename "$debug" .debug)

# The code symbol at or below an address, from the debug file's symbol table: all there is to
# say of code without line information (the C runtime's, libgcc's).
nearest() {
  "$tools-nm" -n -C --defined-only --radix=d "$debug" | awk -v at="$1" '
    ($2 == "T" || $2 == "t") && $1 + 0 <= at + 0 {
      name = $0; sub(/^[^ ]+ [^ ]+ /, "", name)
      if (name !~ /^\./) { best = $1 + 0; found = name }
    }
    END { if (found != "") printf "nearest symbol below it: %s + 0x%x\n", found, at - best }'
}

status=0
for word in "$@"; do
  address=$(number "$word")
  if [[ -n $load ]]; then
    if ((address < load)); then
      printf '0x%x: below the load address 0x%x\n' "$address" "$load"
      status=1
      continue
    fi
    rva=$((address - load))
    where=$(printf '0x%x - load address 0x%x = %s+0x%x' "$address" "$load" "$module" "$rva")
  else
    rva=$address
    where=$(printf '%s+0x%x' "$module" "$rva")
  fi
  linked=$((base + rva))
  printf '%s, 0x%x in the debug file (image base 0x%x):\n' "$where" "$linked" "$base"
  # addr2line's own demangling (-C) drops the first character of every name, taking it for the
  # extra leading underscore of i686 Windows symbols; but the names in the debug information
  # have none (only the symbol table's do). So: names as they are, one underscore taken from
  # symbol-table names, then c++filt without stripping.
  lines=$("$tools-addr2line" -f -i -p -e "$debug" "$(printf '0x%x' "$linked")" |
    sed -E 's/(^|[ (])__Z/\1_Z/g' | "$tools-c++filt" -n)
  echo "$lines"
  if [[ $lines == *"??"* ]]; then
    echo "(no line information here: not the plug-in's code, or another build's debug file)"
    nearest "$linked"
    status=1
  fi
done
exit "$status"
