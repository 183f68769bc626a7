#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test, one CMake workflow preset a stage (see
# CMakePresets.json): the release build's suite (with the files past 4 GiB and the runs under
# valgrind), the whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer, the tests
# of the threaded code under ThreadSanitizer, then each fuzz target for a minute; and clang-tidy
# over every first-party source (scripts/tidy.sh), which counts as one test. Every stage runs even
# when an earlier one failed; the closing line counts the tests of every stage, and the exit
# status says whether everything passed.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --tests || exit 1

# Every build and every test run uses all the cores.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

# Each stage: its workflow preset and its build tree.
stages=(release:build sanitize:build-sanitize tsan:build-tsan fuzz:build-fuzz)
status=0

for stage in "${stages[@]}"; do
  preset=${stage%%:*} tree=${stage#*:}
  mkdir -p "$tree"
  if ! cmake --workflow --preset "$preset" | tee "$tree/workflow.log"; then
    echo "test: the $preset stage failed" >&2
    status=1
  fi
done

# clang-tidy over every source the release tree compiles (its compile_commands.json).
if bash scripts/tidy.sh build | tee build/tidy.log; then
  echo "0 tests failed out of 1" >> build/tidy.log
else
  echo "test: clang-tidy found something" >&2
  echo "1 tests failed out of 1" >> build/tidy.log
  status=1
fi

# Every test that was skipped, with its reason (ctest itself names it but does not say why): a
# script's "skipped: ..." line, or the message after GoogleTest's "Skipped".
for stage in "${stages[@]}"; do
  tree=${stage#*:}
  [ -f "$tree/Testing/Temporary/LastTest.log" ] || continue
  grep -oE 'Test +#[0-9]+: [^ ]+ \.*\*\*\*Skipped' "$tree/workflow.log" | awk '{ print $3 }' |
    awk -v tree="$tree" 'NR == FNR { skipped[$1] = 1; next }
      /^[0-9]+\/[0-9]+ Test: / { name = $3; told = 0; next }
      !(name in skipped) || told { next }
      /^skipped: / { sub(/^skipped: /, ""); reason = $0 }
      after { reason = $0 }
      { after = /: Skipped$/ }
      reason != "" { printf "test: skipped in %s: %s: %s\n", tree, name, reason; told = 1; reason = "" }' \
      - "$tree/Testing/Temporary/LastTest.log"
done

# One closing line for every stage; a stage whose build failed, and so ran no test, counts as one
# failure.
{
  for stage in "${stages[@]}"; do
    tree=${stage#*:}
    grep -h -oE '[0-9]+ tests failed out of [0-9]+' "$tree/workflow.log" ||
      echo "1 tests failed out of 1"
  done
  grep -h -oE '[0-9]+ tests failed out of [0-9]+' build/tidy.log
} | awk '{failed += $1; total += $6} END {printf "%d passed, %d failed\n", total - failed, failed}'
exit "$status"
