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
export WINEDEBUG=-all
env -u TZ wineserver -p </dev/null >/dev/null 2>&1 || true
env -u TZ wine cmd /c exit </dev/null >/dev/null 2>&1 || true
exec wine "$@"
