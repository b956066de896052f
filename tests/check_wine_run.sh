#!/usr/bin/env bash
# cmake/wine-run.sh as CTest uses it, in a Wine session of its own (a prefix beside the real
# one that shares its drive_c), so that what a session holds or lacks is known:
# - a program that brings up the desktop (HideCursor does) leaves its output pipe when it ends,
#   though another program of the session still runs; no desktop is up when it starts;
# - under a locale that isn't UTF-8 a program in a folder with non-ASCII letters still runs;
# - a test program there finds the programs and plug-ins beside it.
# Usage (in the win32 build folder): bash tests/check_wine_run.sh WINE_RUN
set -euo pipefail
run=$1
real_prefix=${WINEPREFIX:-$HOME/.wine}
# The real session first: Wine makes the prefix where there is none yet.
"$run" cmd /c exit >/dev/null 2>&1 || true
[[ -f $real_prefix/.update-timestamp ]] || { echo "FAIL: no Wine prefix at $real_prefix"; exit 1; }

work=$(mktemp -d)
prefix=$work/prefix
export WINEPREFIX=$prefix WINEDEBUG=-all
background=
cleanup() {
  [[ -z $background ]] || kill "$background" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

mkdir -p "$prefix/dosdevices"
cp "$real_prefix"/*.reg "$real_prefix/.update-timestamp" "$prefix/"
ln -s "$real_prefix/drive_c" "$prefix/drive_c"
ln -s ../drive_c "$prefix/dosdevices/c:"
ln -s / "$prefix/dosdevices/z:"

# The session, then long enough idle for a desktop that is not kept to close (a second).
"$run" cmd /c exit >/dev/null 2>&1 || fail "cannot start a program in the session"
sleep 3

"$run" korrin-host.exe call KorrinPlugin.dll Delay 30 >/dev/null 2>&1 &
background=$!
sleep 1
out=$("$run" korrin-host.exe call KorrinPlugin.dll HideCursor 2>&1 | cat)
[[ $out == *"= no result"* ]] || fail "HideCursor printed: $out"
kill -0 "$background" 2>/dev/null ||
  fail "HideCursor's output pipe stayed open until the other program ended"
echo "a program that brings up the desktop leaves its pipe when it ends"

folder="$work/ünï Jürgen"
mkdir "$folder"
cp korrin-host.exe KorrinPlugin.dll test_korrin_host.exe "$folder/"
out=$(cd "$folder" && env -u LANG -u LC_CTYPE LC_ALL=C "$run" korrin-host.exe call KorrinPlugin.dll \
  Fac 5 2>&1) || true
[[ $out == *$'\n= 120 '* ]] || fail "in '$folder' under LC_ALL=C, Fac 5 printed: $out"
echo "under LC_ALL=C a program in '$folder' runs"

out=$(cd "$folder" && "$run" test_korrin_host.exe --gtest_filter=KorrinHostCheck.PassesThePlugin \
  2>&1) || fail "test_korrin_host in '$folder' failed: $out"
echo "a test program in '$folder' finds korrin-host and the plug-in beside it"
