#!/usr/bin/env bash
# Checks the man page against the program and its install: the options its OPTIONS section
# describes must be exactly the option words of the batch mode's table, which WORDS
# (zelvar_option_words) prints, and every path its FILES section names must be one that
# `cmake --install` places (the package holds exactly those).
# Usage: ManPageTest.sh WORDS MAN-PAGE CMAKE BUILD-TREE
set -u
words=$1 page=$2 cmake=$3 tree=$4
# shellcheck source=tests/package/Checks.sh
source "$(dirname "$0")/Checks.sh"

# Section NAME prints the roff lines of the man page's section NAME, up to the next .SH.
Section() { awk -v name="$1" '/^\.SH / { on = ($0 == ".SH " name); next } on' "$page"; }
# Plain turns roff into the text it shows: no macro at the start, no quotes, font or escapes.
Plain() { sed -E 's/^\.[A-Z]+ ?//; s/\\f[BIRP]//g; s/\\%//g; s/\\-/-/g; s/"//g'; }

# The table's option words.
table=$("$words" | tr ' ' '\n' | grep . | LC_ALL=C sort -u)
# The man page's: what the line after each .TP of OPTIONS names.
described=$(Section OPTIONS | awk 'tp { print; tp = 0 } /^\.TP/ { tp = 1 }' | Plain |
  grep -oE -- '--?[a-z0-9-]+' | LC_ALL=C sort -u)
[ -n "$table" ] || Fail "$words printed no option word"
[ "$table" = "$described" ] || Fail "the man page's options differ from the option table's:" \
  "$(diff <(echo "$table") <(echo "$described"))"

# The FILES section's paths, each on the line after a .TP.
mapfile -t named < <(Section FILES | awk 'tp { print; tp = 0 } /^\.TP/ { tp = 1 }' | Plain |
  awk '{ print $1 }')
[ ${#named[@]} -gt 0 ] || Fail "the man page names no file"
if ! DESTDIR=$folder/root "$cmake" --install "$tree" >"$folder/install.log" 2>&1; then
  cat "$folder/install.log"
  exit 1
fi
for path in "${named[@]}"; do
  [[ $path == /* ]] || { Fail "FILES names '$path', not an absolute path"; continue; }
  [ -e "$folder/root$path" ] || Fail "FILES names $path, which cmake --install does not place"
done
exit $((failures != 0))
