#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz (the CMake preset "fuzz") and fuzzes each
# for SECONDS (default 60), as the fuzz build's tests, one for each target fuzz/CMakeLists.txt
# lists: every one, or the ones named. A target that finds a fault fails, and the input that did
# it is left in build-fuzz/artifacts. CTEST_PARALLEL_LEVEL runs that many at once.
#   fuzz/run.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)"

only=()
if [ $# -ne 0 ]; then
  only=(-R "^fuzz\.($(IFS='|' && echo "$*"))\$")
fi
# A name that matches no target finds no test, which the preset makes a failure.
ZELVAR_FUZZ_SECONDS=$seconds exec ctest --preset fuzz --timeout $((seconds + 600)) "${only[@]}"
