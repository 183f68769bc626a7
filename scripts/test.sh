#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the release build's suite (with the
# files past 4 GiB and the runs under valgrind), the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then each fuzz target for a minute.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

# RunSuite runs one build tree's tests and keeps CTest's report for the summary at the end.
RunSuite() {
  (cd "$1" && ctest --output-on-failure -j"$(nproc)") | tee "$1/ctest-summary.log"
}

bash scripts/build.sh -DZELVAR_TESTS=ON
RunSuite build

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVAR_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j"$(nproc)"
RunSuite build-sanitize

bash fuzz/run.sh 60

# One closing line for both suites (the fuzz runs above stop the script on any finding).
grep -h -oE '[0-9]+ tests failed out of [0-9]+' build/ctest-summary.log \
  build-sanitize/ctest-summary.log |
  awk '{failed += $1; total += $6} END {printf "%d passed, %d failed\n", total - failed, failed}'
