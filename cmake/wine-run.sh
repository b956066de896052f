#!/bin/sh
# Runs a Windows program under Wine quietly; used as CMake's cross-compiling emulator.
#
# The first program of a Wine session starts the session's wineserver and its services
# (services.exe, winedevice.exe, ...), which outlive that program and keep its standard
# streams open. Under CTest those streams are the test's output pipe, so the test would
# never be seen to finish. Start the server and the services here first, with streams of
# their own; the program itself then finds them running. Both steps are no-ops when the
# session is up already (about 0.1 s). The session starts without the caller's TZ, which
# each program reads for itself.
#
# The desktop process (explorer.exe /desktop) is the same kind of child: the first program
# that needs a window, a cursor or the like starts it, and it keeps that program's stderr
# until the desktop closes, a second after the last Wine program of the session ends. Under
# `ctest -j` that is after every other test, so one test's output pipe stayed open for minutes.
# So the desktop is started here too, with streams of its own and from /, and kept: the
# start.exe that runs it stays as long as it does. A second one finds the desktop up and
# leaves at once. rundll32 with nothing to run still makes a window, and so waits until the
# desktop answers.
#
# Wine turns Unix file names into Windows ones by the locale's character set: under a locale
# that isn't UTF-8 (LANG unset, C, POSIX) no program in a folder with non-ASCII letters in its
# path can even be started. C.UTF-8 is always there on Debian.
case $(locale charmap 2>/dev/null) in
  UTF-8) ;;
  *) export LC_ALL=C.UTF-8 ;;
esac
export WINEDEBUG=-all
env -u TZ wineserver -p </dev/null >/dev/null 2>&1 || true
env -u TZ wine cmd /c exit </dev/null >/dev/null 2>&1 || true
(cd / && env -u TZ wine explorer.exe /desktop </dev/null >/dev/null 2>&1 &)
env -u TZ wine rundll32.exe </dev/null >/dev/null 2>&1 || true
exec wine "$@"
