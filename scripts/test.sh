#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the release build's suite (with the
# files past 4 GiB and the runs under valgrind), the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then each fuzz target for a minute.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

bash scripts/build.sh -DZELVAR_TESTS=ON
(cd build && ctest --output-on-failure -j"$(nproc)")

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVAR_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j"$(nproc)"
(cd build-sanitize && ctest --output-on-failure -j"$(nproc)")

bash fuzz/run.sh 60
