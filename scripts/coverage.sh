#!/usr/bin/env bash
# Line and branch coverage of the plug-in's code by the native test suite: builds the coverage
# preset (GCC, Debug, gcov instrumentation, the fake platform, no sanitizers) in
# build/coverage, runs every test of it, and reports with gcovr, per folder (plugin/, core/,
# methods/, classes/ and the platform layer: platform/ and the fake platform natively linked in
# its place) and per file, with every line and branch not taken listed by file.
#
#   bash scripts/coverage.sh          # after bash scripts/setup.sh (which installs gcovr)
#
# The report is printed and written to build/coverage/coverage.txt (per file, with the lines and
# branches missed), build/coverage/coverage.json (gcovr's summary) and, for reading the branches
# line by line, build/coverage/html/index.html. Branches the compiler adds for exceptions are
# left out (the plug-in's code has none), as are branches gcov finds unreachable. KORRIN_JOBS
# sets the number of jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${KORRIN_JOBS:-$(nproc)}
build=build/coverage
command -v gcovr >/dev/null || {
  echo "coverage: gcovr is missing; run bash scripts/setup.sh" >&2
  exit 2
}

cmake --preset coverage >/dev/null
cmake --build --preset coverage -j "$jobs"
# Counts from an earlier run would add to this one's.
find "$build" -name '*.gcda' -delete
ctest --preset coverage -j "$jobs"

folders=(plugin core methods classes platform)
filters=()
for folder in "${folders[@]}"; do filters+=(--filter "$folder/"); done
filters+=(--filter tests/support/fake_platform.cpp)
# Only the objects of the plug-in's code and of the fake platform are read: gcov then meets no
# object whose source it can't find (CMake's compiler checks), for which it would leave a .gcov
# file behind in the source tree.
objects=("$build/CMakeFiles/korrin_plugin_objects.dir" "$build/CMakeFiles/korrin_fake_platform.dir"
         "$build/CMakeFiles/korrin_fake_platform_pic.dir")
common=(--root . "${filters[@]}" --exclude-throw-branches --exclude-unreachable-branches
        "${objects[@]}")

mkdir -p "$build/html"
gcovr "${common[@]}" --branches --txt "$build/coverage.txt" \
  --json-summary "$build/coverage.json" --json-summary-pretty \
  --html-details "$build/html/index.html" >/dev/null
gcovr "${common[@]}" --txt "$build/coverage-lines.txt" >/dev/null

# Per folder, from gcovr's per-file summary.
python3 - "$build/coverage.json" "${folders[@]}" <<'EOF'
import json, sys
summary = json.load(open(sys.argv[1]))
folders = sys.argv[2:]
def share(done, total):
    return f"{100.0 * done / total:5.1f}%" if total else "  n/a "
rows = {}
for f in summary["files"]:
    name = f["filename"]
    key = "platform (fake, native)" if name.startswith("tests/support/") else name.split("/")[0]
    r = rows.setdefault(key, [0, 0, 0, 0])
    r[0] += f["line_covered"]; r[1] += f["line_total"]
    r[2] += f["branch_covered"]; r[3] += f["branch_total"]
print(f"{'folder':<26}{'lines':>18}{'branches':>18}")
order = folders + ["platform (fake, native)"]
for key in order:
    if key not in rows:
        continue
    lc, lt, bc, bt = rows[key]
    print(f"{key + '/' if '(' not in key else key:<26}{lc:>7}/{lt:<5}{share(lc, lt):>6}"
          f"{bc:>7}/{bt:<5}{share(bc, bt):>6}")
print(f"{'all':<26}{summary['line_covered']:>7}/{summary['line_total']:<5}"
      f"{share(summary['line_covered'], summary['line_total']):>6}"
      f"{summary['branch_covered']:>7}/{summary['branch_total']:<5}"
      f"{share(summary['branch_covered'], summary['branch_total']):>6}")
missed = [f for f in summary["files"]
          if f["line_covered"] < f["line_total"] or f["branch_covered"] < f["branch_total"]]
if missed:
    print("\nfiles with a line or branch not taken (lines in coverage-lines.txt, branches in"
          " coverage.txt and html/):")
    for f in missed:
        print(f"  {f['filename']}: lines {f['line_covered']}/{f['line_total']},"
              f" branches {f['branch_covered']}/{f['branch_total']}")
EOF
echo "coverage: build/coverage/coverage.txt, build/coverage/html/index.html"
