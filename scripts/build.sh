#!/usr/bin/env bash
# Configures and builds the release tree in build/ (the executable lands at build/zelvar).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build build -j"$(nproc)"
