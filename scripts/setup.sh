#!/usr/bin/env bash
# Installs everything the builds and tests need on Debian 12, as root. Packages already
# present are skipped, so a warm machine is quick. With Debian's essential set (bash,
# coreutils, findutils, grep, sed, tar, gzip, mawk) these are every program the scripts call;
# none of them needs git, so a source archive builds and tests as a clone does.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang-14 libclang-rt-14-dev
  g++-multilib  # the i386 builds (native32, fuzz32): 32-bit libstdc++, ASan and UBSan runtimes
  googletest libgtest-dev libbenchmark-dev
  g++-mingw-w64-i686
  binutils-mingw-w64-i686  # objcopy, objdump, nm, addr2line, c++filt: the release, crash-address.sh
  binutils  # strings: the reproducibility check looks for build paths
  wine wine32:i386
  tzdata  # the zones the TimeZone tests run under
  zip     # the release archive
  clang-format  # clang-format 14, for the source_format test and scripts/format.sh
  libmpfr-dev  # the correctly rounded reference for the hyperbolic functions (reference/)
  gcovr  # scripts/coverage.sh: line and branch coverage of the native suite
)

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  need_update=1
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

# A fresh machine may be running its own apt (unattended-upgrades at boot): wait for its locks
# instead of failing at once with "Could not get lock". install waits by itself; update doesn't,
# so it is tried again (every 15 s, for 5 minutes).
apt=(apt-get -q -o DPkg::Lock::Timeout=600)
update() {
  local try
  for ((try = 1; ; try++)); do
    "${apt[@]}" update && return
    ((try < 20)) || return 1
    echo "setup: apt-get update failed; again in 15 s"
    sleep 15
  done
}
if ((${#missing[@]} > 0)); then
  echo "setup: installing ${missing[*]}"
  update
  DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y "${missing[@]}"
elif [[ -n "${need_update:-}" ]]; then
  update
fi

# The Wine prefix, made once; later Windows programs start in well under a second.
export WINEDEBUG=-all
if [[ ! -d "${WINEPREFIX:-$HOME/.wine}/drive_c" ]]; then
  echo "setup: creating the Wine prefix"
  # No Mono or Gecko: nothing here needs them, and their installers would ask.
  WINEDLLOVERRIDES="mscoree=;mshtml=" wineboot --init >/dev/null 2>&1 || true
  wineserver -w || true
fi
echo "setup: done"
