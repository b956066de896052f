#!/usr/bin/env bash
# Builds the release twice, from two copies of the source tree in two temporary folders of
# different names and depths, and compares the results byte for byte: the DLL, its debug file,
# korrin-host.exe as shipped and the archive. Also fails when a build path shows up in any of
# them. The copies hold the tree's files as they are now, but .git and what .gitignore names:
# the same from a clone or from a source archive, and no git needed.
#
#   bash scripts/check-reproducible.sh [--first-from BUILD]
#
# --first-from BUILD: the first side is this tree itself, its release staged from BUILD, a
# build folder of the win32 preset here that is configured already (scripts/test.sh hands it
# build/win32, built and tested just before), so that only the second side is built afresh. The
# two sides still lie in folders of different names and depths, and BUILD's DLL and tool are
# the release's own targets with the win32 preset's settings; that they are the same bytes with
# the test programs configured beside them is part of what is compared.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
first_build=
if [[ ${1:-} == --first-from ]]; then
  first_build=${2:-}
  [[ -f $first_build/CMakeCache.txt ]] ||
    { echo "check-reproducible: --first-from takes a configured win32 build folder" >&2; exit 2; }
  shift 2
fi
if (($# > 0)); then
  echo "usage: bash scripts/check-reproducible.sh [--first-from BUILD]" >&2
  exit 2
fi

# The source files, NUL-separated. .gitignore's lines are read in the forms it uses: "/dir/" or
# "/name" at the top of the tree, and a bare pattern ("*.swp") for a name anywhere.
source_files() {
  local pattern
  local -a ignored=(-name .git)
  while IFS= read -r pattern || [[ -n $pattern ]]; do
    pattern=${pattern%/}
    case $pattern in
      '' | '#'*) ;;
      /*) ignored+=(-o -path ".$pattern") ;;
      *) ignored+=(-o -name "$pattern") ;;
    esac
  done <.gitignore
  find . \( "${ignored[@]}" \) -prune -o \( -type f -o -type l \) -print0
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each side: the tree it is built from and its build folder in that tree.
sides=("$work/one/KorrinPlugin" "$work/two/checkout/src")
builds=(build/release build/release)
if [[ -n $first_build ]]; then
  sides[0]=$root
  builds[0]=$first_build
fi
for i in 0 1; do
  side=${sides[i]}
  if [[ $side == "$root" ]]; then
    echo "-- staging the release in $side from $first_build"
    env=(KORRIN_RELEASE_BUILD="$first_build")
  else
    mkdir -p "$side"
    source_files | tar --null --no-recursion -T - -cf - | tar -xf - -C "$side"
    echo "-- building the release in $side"
    env=()
  fi
  if ! (cd "$side" && env "${env[@]}" bash scripts/release.sh >"$work/build.log" 2>&1); then
    tail -n 40 "$work/build.log"
    exit 1
  fi
done

# The archive's name, as release.sh wrote it in the checksum list.
archive=$(awk '{print $2}' "${sides[0]}/dist/SHA256SUMS")
# The files, each as BUILD/... (in a side's build folder) or as a path in the side's tree.
files=(BUILD/KorrinPlugin.dll BUILD/KorrinPlugin.dll.debug
       "BUILD/stage/${archive%.zip}/korrin-host.exe" "dist/$archive" dist/SHA256SUMS)
status=0
for file in "${files[@]}"; do
  sums=()
  for i in 0 1; do
    path=${sides[i]}/${file/#BUILD/${builds[i]}}
    sums+=("$(sha256sum <"$path" | cut -d' ' -f1)")
    # (With --first-from the tree's own path needs no search: the same bytes as a copy's,
    # found free of that copy's path, can't hold it.)
    if strings -a "$path" | grep -qF "$work"; then
      echo "FAIL: $file holds a build path ($work/...)"
      status=1
    fi
  done
  name=${file/#BUILD/${builds[1]}}
  if [[ ${sums[0]} == "${sums[1]}" ]]; then
    echo "same      ${sums[0]}  $name"
  else
    printf 'DIFFERENT %s\n          %s  %s\n' "${sums[0]}" "${sums[1]}" "$name"
    status=1
  fi
done
exit $status
