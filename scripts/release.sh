#!/usr/bin/env bash
# Builds the release from the source tree: KorrinPlugin.dll and korrin-host.exe only, in a build
# folder of their own (build/release), and writes
#   dist/KorrinPlugin-<version>-win32.zip   the archive, one folder of that name inside
#   dist/SHA256SUMS                         its SHA-256 checksum, for sha256sum -c
# The same source gives the same bytes wherever it is built (scripts/check-reproducible.sh
# checks it): the archive's entries are sorted by name, all 0644, and dated SOURCE_DATE_EPOCH,
# by default midnight UTC of the newest release's date in CHANGELOG.md, a fact of the source
# itself, so a clone and a source archive of one commit give the same bytes (no git needed).
# zip -X leaves out what would differ: owners, and the access and change times. Before it
# writes the archive it checks the DLL and debug file it stages (cmake/check_debug_split.cmake).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

version=$(sed -n 's/^project(KorrinPlugin VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
name=KorrinPlugin-$version-win32
# KORRIN_RELEASE_BUILD=DIR stages it from DIR instead, a win32 build folder configured already
# (scripts/check-reproducible.sh --first-from).
build=${KORRIN_RELEASE_BUILD:-build/release}
if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
  # "## [1.0.0] - 2026-12-30": the first such heading is the newest release.
  released=$(sed -n -E 's/^## \[[0-9]+\.[0-9]+\.[0-9]+\] - ([0-9]{4}-[0-9]{2}-[0-9]{2})$/\1/p' \
    CHANGELOG.md | head -n 1)
  [[ -n $released ]] ||
    { echo "release: CHANGELOG.md names no release date; set SOURCE_DATE_EPOCH" >&2; exit 1; }
  SOURCE_DATE_EPOCH=$(date -u -d "$released" +%s)
fi

[[ -n ${KORRIN_RELEASE_BUILD:-} ]] || cmake --preset win32 -B "$build" -DKORRIN_TESTS=OFF >/dev/null
cmake --build "$build" -j "${KORRIN_JOBS:-$(nproc)}" --target KorrinPlugin korrin-host

stage=$build/stage
folder=$stage/$name
rm -rf "$stage"
mkdir -p "$folder/debug" dist
cp "$build/KorrinPlugin.dll" docs/methods.md docs/korrin-host.md CHANGELOG.md "$folder/"
cp docs/install.txt "$folder/INSTALL.txt"
cp "$build/KorrinPlugin.dll.debug" "$folder/debug/"
# The tool without its symbols; objcopy's PE header keeps the linker's time stamp of 0.
SOURCE_DATE_EPOCH=0 i686-w64-mingw32-objcopy --strip-all "$build/korrin-host.exe" \
  "$folder/korrin-host.exe"
# What ships: no debug sections, no symbols, the link naming the staged debug file, CRC and all.
(cd "$build" && cmake -DOBJDUMP=i686-w64-mingw32-objdump -DADDR2LINE=i686-w64-mingw32-addr2line \
  -DDLL="$root/$folder/KorrinPlugin.dll" -DDEBUG_FILE="$root/$folder/debug/KorrinPlugin.dll.debug" \
  -P "$root/cmake/check_debug_split.cmake" >/dev/null)
find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

archive=$PWD/dist/$name.zip
rm -f "$archive"
# zip stores local times: UTC makes them the same on every machine.
(cd "$stage" && find "$name" -type f | LC_ALL=C sort | TZ=UTC zip -X -D -q -9 "$archive" -@)
(cd dist && sha256sum "$name.zip" >SHA256SUMS)
echo "release: dist/$name.zip"
cat dist/SHA256SUMS
