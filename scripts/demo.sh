#!/usr/bin/env bash
# Sets up the machine, builds the Windows DLL and korrin-host.exe, and shows the plug-in at
# work under Wine: everything it registers, calls from several families and a TimeZone.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$(nproc)" --target KorrinPlugin korrin-host

# Every run goes through the tests' own Wine launcher, which starts the Wine session
# detached from the caller's output first (see cmake/wine-run.sh).
wine_run=$PWD/cmake/wine-run.sh
cd build/win32

# Shows the command as it would be typed (words that need it in double quotes), then runs it.
demo() {
  local line="korrin-host" word
  for word in "$@"; do
    if [[ -z $word || $word =~ [^A-Za-z0-9._/:=+-] ]]; then
      line+=" \"${word//\"/\\\"}\""
    else
      line+=" $word"
    fi
  done
  printf '\n$ %s\n' "$line"
  "$wine_run" korrin-host.exe "$@"
}

demo --version
demo list KorrinPlugin.dll
demo call KorrinPlugin.dll BitwiseRotate 0xF1 1 0 8
demo call KorrinPlugin.dll Hexstring "AB" 2 4 "" "|" " " "."
demo call KorrinPlugin.dll Fac 20
demo new KorrinPlugin.dll TimeZone
printf '\n$ TZ=Asia/Kolkata korrin-host new KorrinPlugin.dll TimeZone\n'
TZ=Asia/Kolkata "$wine_run" korrin-host.exe new KorrinPlugin.dll TimeZone
demo check KorrinPlugin.dll
