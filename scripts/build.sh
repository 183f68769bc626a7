#!/usr/bin/env bash
# Configures and builds the release tree in build/, the CMake preset "release" (the executable
# lands at build/zelvar); the arguments go to the configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release "$@" >/dev/null
cmake --build --preset release -j"$(nproc)"
