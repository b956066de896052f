#!/usr/bin/env bash
# Formats every source file of the tree in place with clang-format, as the test
# `source_format` checks it (the file list and the clang-format version are in
# cmake/check_format.cmake).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -DSOURCE_DIR="$PWD" -DFIX=ON -P cmake/check_format.cmake
