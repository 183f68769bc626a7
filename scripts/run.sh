#!/usr/bin/env bash
# Installs what is missing, builds, and runs zelvar with the arguments given.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bash "$here/setup.sh"
bash "$here/build.sh" -DZELVAR_TESTS=OFF >/dev/null
exec "$here/../build/zelvar" "$@"
