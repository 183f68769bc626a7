#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz and fuzzes each for SECONDS (default 60),
# one after the other, from a scratch copy of its committed corpus, so the corpus in the
# repository does not grow. Fails on the first crash, leak, timeout or broken property; the
# input that did it is left in build-fuzz/artifacts.
#   fuzz/run.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZELVAR_FUZZ=ON -DZELVAR_TESTS=OFF >/dev/null
cmake --build build-fuzz --target fuzz_all -j2

targets=("$@")
[ ${#targets[@]} -ne 0 ] || targets=(decode pieces roundtrip kernels md5 scan)
work=$(mktemp -d "${TMPDIR:-/tmp}/zelvar-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p build-fuzz/artifacts

for target in "${targets[@]}"; do
  dict=()
  case $target in
    decode | pieces | kernels) dict=(-dict=fuzz/base64.dict) ;;
    scan) dict=(-dict=fuzz/scan.dict) ;;
  esac
  mkdir -p "$work/$target"
  cp fuzz/corpus/"$target"/* "$work/$target/"
  echo "fuzz: $target for ${seconds}s" >&2
  nice -n 19 build-fuzz/fuzz/fuzz_"$target" "$work/$target" "${dict[@]}" \
    -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -max_len=8192 \
    -artifact_prefix=build-fuzz/artifacts/"$target"- -print_final_stats=1 \
    2>"$work/$target.log" || { tail -n 60 "$work/$target.log" >&2; exit 1; }
  grep -E 'DONE|stat::number_of_executed_units|stat::average_exec_per_sec' \
    "$work/$target.log" >&2 || true
  echo "fuzz: $target corpus $(ls "$work/$target" | wc -l) inputs" >&2
done
