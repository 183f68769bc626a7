#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the release build's suite (with the
# files past 4 GiB and the runs under valgrind), the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then each fuzz target for a minute. Every stage runs even when an
# earlier one failed; the closing line counts the tests of both suites, and the exit status says
# whether everything passed.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh || exit 1

status=0

# RunSuite runs one build tree's tests and keeps CTest's report for the summary at the end.
RunSuite() {
  if ! (cd "$1" && ctest --output-on-failure -j"$(nproc)") | tee "$1/ctest-summary.log"; then
    status=1
  fi
}

if bash scripts/build.sh -DZELVAR_TESTS=ON; then
  RunSuite build
else
  echo "test: the release build failed" >&2
  status=1
fi

if cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVAR_SANITIZE=ON >/dev/null &&
  cmake --build build-sanitize -j"$(nproc)"; then
  RunSuite build-sanitize
else
  echo "test: the sanitizer build failed" >&2
  status=1
fi

if ! bash fuzz/run.sh 60; then
  echo "test: a fuzz target found a fault" >&2
  status=1
fi

# One closing line for both suites; a suite whose build failed counts as one failure.
for tree in build build-sanitize; do
  [ -f "$tree/ctest-summary.log" ] || echo "1 tests failed out of 1" >"$tree/ctest-summary.log"
done
grep -h -oE '[0-9]+ tests failed out of [0-9]+' build/ctest-summary.log \
  build-sanitize/ctest-summary.log |
  awk '{failed += $1; total += $6} END {printf "%d passed, %d failed\n", total - failed, failed}'
exit "$status"
