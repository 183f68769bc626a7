#!/usr/bin/env bash
# Checks the README's table of the batch mode against the program: the options its rows name must
# be exactly the option words of the batch mode's table, which WORDS (zelvar_option_words)
# prints. Usage: ReadmeTest.sh WORDS README
set -u
words=$1 readme=$2
# shellcheck source=tests/package/Checks.sh
source "$(dirname "$0")/Checks.sh"

table=$("$words" | tr ' ' '\n' | grep . | LC_ALL=C sort -u)
# The first cell of each row of the table under "## Batch mode", its words in backquotes.
listed=$(awk '/^## / { on = ($0 == "## Batch mode"); next } on && /^\| `/' "$readme" |
  cut -d'|' -f2 | grep -oE -- '(^|[ `])--?[a-z0-9][a-z0-9-]*' | tr -d ' `' | LC_ALL=C sort -u)
[ -n "$table" ] || Fail "$words printed no option word"
[ "$table" = "$listed" ] || Fail "the README's options differ from the option table's:" \
  "$(diff <(echo "$table") <(echo "$listed"))"
exit $((failures != 0))
