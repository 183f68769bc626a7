#!/usr/bin/env bash
# Fuzzes one target for ZELVAR_FUZZ_SECONDS (60 unless set) from a scratch copy of its committed
# corpus, so that the corpus in the repository does not grow. Fails on a crash, leak, timeout or
# broken property, and leaves the input that did it at ARTIFACT-PREFIX followed by its kind.
#   FuzzOne.sh EXECUTABLE CORPUS ARTIFACT-PREFIX [LIBFUZZER-OPTION...]
set -euo pipefail
executable=$1 corpus=$2 artifacts=$3
shift 3
seconds=${ZELVAR_FUZZ_SECONDS:-60}

work=$(mktemp -d "${TMPDIR:-/tmp}/zelvar-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$(dirname "$artifacts")"
cp "$corpus"/* "$work/corpus/"
echo "fuzz: $(basename "$executable") for ${seconds}s"
if ! nice -n 19 "$executable" "$work/corpus" "$@" -max_total_time="$seconds" -rss_limit_mb=2048 \
  -timeout=10 -max_len=8192 -artifact_prefix="$artifacts" -print_final_stats=1 2>"$work/log"; then
  tail -n 60 "$work/log"
  exit 1
fi
grep -E 'DONE|stat::number_of_executed_units|stat::average_exec_per_sec' "$work/log" || true
echo "fuzz: corpus $(ls "$work/corpus" | wc -l) inputs"
