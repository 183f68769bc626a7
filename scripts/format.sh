#!/usr/bin/env bash
# Checks that every C++ source of the tree (src, tests, fuzz, bench) is laid out as .clang-format
# says, and names each file that is not; with --fix, lays them out instead. The test command runs
# the check, so that a newcomer's clang-format -i changes only the lines they wrote.
#   bash scripts/format.sh [--fix]
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -d '' files < <(find src tests fuzz bench -type f \( -name '*.cpp' -o -name '*.h' \) \
                          -print0 | sort -z)
if [ "${1:-}" = --fix ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! command -v clang-format >/dev/null; then
  echo "format: clang-format is missing: bash scripts/setup.sh --tests installs it" >&2
  exit 2
fi
unformatted=()
for file in "${files[@]}"; do
  clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done
if [ ${#unformatted[@]} -ne 0 ]; then
  printf 'format: not laid out as .clang-format says: %s\n' "${unformatted[@]}" >&2
  echo "format: bash scripts/format.sh --fix lays them out" >&2
  exit 1
fi
echo "format: ${#files[@]} sources follow .clang-format"
