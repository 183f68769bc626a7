#!/usr/bin/env bash
# Runs clang-tidy, with the checks .clang-tidy names, over the first-party sources that the build
# tree BUILD (default: build, configured first) compiles, one file a core at a time; with a
# revision REV, only over those changed since it. Exits 1 when any check finds anything.
#   bash scripts/tidy.sh [BUILD [REV]]
set -euo pipefail
cd "$(dirname "$0")/.."
tree=${1:-build}
since=${2:-}
database="$tree/compile_commands.json"
if [ ! -f "$database" ]; then
  echo "tidy: $database is missing: configure $tree first (cmake --preset release)" >&2
  exit 2
fi

# The sources the tree compiles, less what the build generates (moc, resources).
mapfile -t files < <(python3 - "$database" "$PWD" <<'PY'
import json, os, sys
database, root = sys.argv[1], sys.argv[2]
tree = os.path.dirname(os.path.abspath(database))
for name in sorted({entry["file"] for entry in json.load(open(database))}):
    if name.startswith(root + "/") and not name.startswith(tree + "/"):
        print(os.path.relpath(name, root))
PY
)
if [ -n "$since" ]; then
  mapfile -t changed < <(git diff --name-only "$since" --)
  mapfile -t files < <(comm -12 <(printf '%s\n' "${files[@]}" | sort) \
                                <(printf '%s\n' "${changed[@]}" | sort))
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "tidy: no source to check"
  exit 0
fi

echo "tidy: checking ${#files[@]} sources"
if printf '%s\0' "${files[@]}" |
   xargs -0 -n 4 -P "$(nproc)" clang-tidy -p "$tree" --quiet 2>/dev/null; then
  echo "tidy: clean"
else
  echo "tidy: the checks above found something (.clang-tidy names them)" >&2
  exit 1
fi
