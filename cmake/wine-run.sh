#!/bin/sh
# Runs a Windows program under Wine quietly; used as CMake's cross-compiling emulator.
export WINEDEBUG=-all
exec wine "$@"
