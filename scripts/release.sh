#!/usr/bin/env bash
# Builds the release from the source tree: KorrinPlugin.dll and korrin-host.exe only, in a build
# folder of their own (build/release), and writes
#   dist/KorrinPlugin-<version>-win32.zip   the archive, one folder of that name inside
#   dist/SHA256SUMS                         its SHA-256 checksum, for sha256sum -c
# The same source gives the same bytes wherever it is built (scripts/check-reproducible.sh
# checks it): the archive's entries are sorted by name, all 0644, and dated SOURCE_DATE_EPOCH,
# by default the time of the last commit. zip -X leaves out what would differ: owners, and the
# access and change times.
set -euo pipefail
cd "$(dirname "$0")/.."

version=$(sed -n 's/^project(KorrinPlugin VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
name=KorrinPlugin-$version-win32
build=build/release
if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) ||
    { echo "release: not a git checkout; set SOURCE_DATE_EPOCH" >&2; exit 1; }
fi

cmake --preset win32 -B "$build" -DKORRIN_TESTS=OFF >/dev/null
cmake --build "$build" -j "${KORRIN_JOBS:-$(nproc)}" --target KorrinPlugin korrin-host

stage=$build/stage
folder=$stage/$name
rm -rf "$stage"
mkdir -p "$folder/debug" dist
cp "$build/KorrinPlugin.dll" docs/methods.md CHANGELOG.md "$folder/"
cp docs/install.txt "$folder/INSTALL.txt"
cp "$build/KorrinPlugin.dll.debug" "$folder/debug/"
# The tool without its symbols; objcopy's PE header keeps the linker's time stamp of 0.
SOURCE_DATE_EPOCH=0 i686-w64-mingw32-objcopy --strip-all "$build/korrin-host.exe" \
  "$folder/korrin-host.exe"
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
