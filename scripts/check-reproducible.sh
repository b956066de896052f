#!/usr/bin/env bash
# Builds the release twice, from two copies of the source tree in two temporary folders of
# different names and depths, and compares the results byte for byte: the DLL, its debug file,
# korrin-host.exe as shipped and the archive. Also fails when a build path shows up in any of
# them. The copies hold the tree's files as they are now, but .git and what .gitignore names:
# the same from a clone or from a source archive, and no git needed.
set -euo pipefail
cd "$(dirname "$0")/.."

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

sides=(one/KorrinPlugin two/checkout/src)
for side in "${sides[@]}"; do
  mkdir -p "$work/$side"
  source_files | tar --null --no-recursion -T - -cf - | tar -xf - -C "$work/$side"
  echo "-- building the release in $work/$side"
  if ! (cd "$work/$side" && bash scripts/release.sh >"$work/build.log" 2>&1); then
    tail -n 40 "$work/build.log"
    exit 1
  fi
done

# The archive's name, as release.sh wrote it in the checksum list.
archive=$(awk '{print $2}' "$work/${sides[0]}/dist/SHA256SUMS")
files=(build/release/KorrinPlugin.dll build/release/KorrinPlugin.dll.debug
       "build/release/stage/${archive%.zip}/korrin-host.exe" "dist/$archive" dist/SHA256SUMS)
status=0
for file in "${files[@]}"; do
  sums=()
  for side in "${sides[@]}"; do
    sums+=("$(sha256sum <"$work/$side/$file" | cut -d' ' -f1)")
    if strings -a "$work/$side/$file" | grep -qF "$work"; then
      echo "FAIL: $file holds a build path ($work/...)"
      status=1
    fi
  done
  if [[ ${sums[0]} == "${sums[1]}" ]]; then
    echo "same      ${sums[0]}  $file"
  else
    printf 'DIFFERENT %s\n          %s  %s\n' "${sums[0]}" "${sums[1]}" "$file"
    status=1
  fi
done
exit $status
