#!/usr/bin/env bash
# LargeFileTest.sh ZELVAR MAKE_FILE SIZE: the batch mode on a file of SIZE bytes of varied data,
# past every 32-bit count. The digest must be md5sum's; the encoding written to a file must be
# GNU base64's at 76 columns with CR LF between lines and none at the end; decoding that file
# must give the input back. Each zelvar run streams, so its peak memory must stay under 64 MiB
# whatever the size. Exit 77 (skipped) when the disk lacks room for the files.
set -euo pipefail
zelvar=$1
make_file=$2
size=$3
limit_kib=65536

work=$(mktemp -d "${TMPDIR:-/tmp}/zelvar-large-XXXXXX")
trap 'rm -rf "$work"' EXIT

groups=$(((size + 2) / 3))
encoded_size=$((4 * groups + 2 * ((groups - 1) / 19)))
# The input, its encoding and the decoded copy, with 1 GiB to spare.
need_kib=$(((2 * size + encoded_size) / 1024 + 1048576))
free_kib=$(df -Pk "$work" | awk 'NR == 2 { print $4 }')
if [ "$free_kib" -lt "$need_kib" ]; then
  gib() { awk -v kib="$1" 'BEGIN { printf "%.1f GiB", kib / 1048576 }'; }
  echo "skipped: a file of $size bytes needs $(gib "$need_kib") free in \$TMPDIR" \
    "(${TMPDIR:-/tmp}), which has $(gib "$free_kib"); set TMPDIR to a folder with room"
  exit 77
fi

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# measure NAME COMMAND...: runs COMMAND, prints its peak memory, fails past the limit.
measure() {
  local name=$1
  shift
  /usr/bin/time -f %M -o "$work/peak" "$@" || fail "$name exited with status $?"
  local peak
  peak=$(tail -n 1 "$work/peak")
  echo "peak memory of $name: $peak KiB"
  [ "$peak" -lt "$limit_kib" ] || fail "$name used $peak KiB, the limit is $limit_kib KiB"
}

digest_of() { md5sum | cut -d ' ' -f 1; }

"$make_file" "$work/in" "$size" "$size"
want=$(digest_of <"$work/in")
echo "input: $size bytes, md5sum $want"

measure "zelvar -m" "$zelvar" -m -i -f "$work/in" -o -f "$work/digest"
[ "$(cat "$work/digest")" = "$want" ] || fail "digest $(cat "$work/digest"), md5sum says $want"

measure "zelvar -e" "$zelvar" -e -i -f "$work/in" -o -f "$work/in.b64"
[ "$(stat -c %s "$work/in.b64")" -eq "$encoded_size" ] || fail "encoding has the wrong size"
encoded=$(digest_of <"$work/in.b64")
# GNU base64 ends every line with LF: make each line end CR LF, then drop the last one.
gnu=$(base64 -w 76 "$work/in" | sed 's/$/\r/' | head -c -2 | digest_of)
echo "encoding: $encoded_size bytes, md5sum $encoded (GNU base64, reshaped: $gnu)"
[ "$encoded" = "$gnu" ] || fail "the encoding differs from GNU base64's"

measure "zelvar -d" "$zelvar" -d -i -f "$work/in.b64" -o -f "$work/back"
back=$(digest_of <"$work/back")
echo "decoded: $(stat -c %s "$work/back") bytes, md5sum $back"
[ "$back" = "$want" ] || fail "decoding the encoding did not give the input back"
echo "passed"
