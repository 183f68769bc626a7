#!/usr/bin/env bash
# Sources the bash completion script and checks what it offers for a table of command lines, in
# a folder with known files: the options it offers must be the option words of the batch mode's
# table, which WORDS (zelvar_option_words) prints, and after -f a file's name.
# Usage: CompletionTest.sh COMPLETION-SCRIPT WORDS
set -u
# shellcheck source=/dev/null
source "$1" || exit 1
mapfile -t words < <("$2" | tr ' ' '\n' | grep . | LC_ALL=C sort)
((${#words[@]})) || { echo "$2 printed no option word"; exit 1; }

folder=$(mktemp -d) || exit 1
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 1
touch known.txt "two words.txt"
mkdir sub

# Completions LINE prints, one per line and sorted, what the function registered for zelvar
# offers at the end of LINE (a trailing space starts a new, empty word).
Completions() {
  local function
  function=$(complete -p zelvar | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
  [ -n "$function" ] || { echo "no completion registered for zelvar"; return; }
  read -ra COMP_WORDS <<<"$1"
  [[ $1 == *' ' ]] && COMP_WORDS+=("")
  COMP_LINE=$1
  COMP_POINT=${#1}
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  "$function" zelvar "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  ((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
}

# Starting PREFIX prints, each after a "|", the table's words that start with PREFIX.
Starting() {
  local word
  for word in "${words[@]}"; do [[ $word == "$1"* ]] && printf '|%s' "$word"; done
}

# Each case: the command line, then the expected completions separated by "|". Every word of the
# table is offered at the start of a word, after an operation and after a file's name; each word,
# and its first three characters, offer the table's words that start with them.
cases=(
  "zelvar $(Starting '')"
  "zelvar -$(Starting -)"
  "zelvar -m $(Starting '')"
  "zelvar -e -i abc -o -f out $(Starting '')"
)
for word in "${words[@]}"; do
  cases+=("zelvar $word$(Starting "$word")" "zelvar ${word:0:3}$(Starting "${word:0:3}")")
done
cases+=(
  "zelvar -i -f |known.txt|sub|two words.txt"
  "zelvar -e --input --file kn|known.txt"
  "zelvar -d -i -f in.b64 -o -f tw|two words.txt"
  "zelvar -i |--file|-f"
  "zelvar -m -o --|--file"
  "zelvar -i -f nothing-like-this|"
)

failures=0
for case in "${cases[@]}"; do
  line=${case%%|*}
  expected=$(tr '|' '\n' <<<"${case#*|}" | sed '/^$/d')
  actual=$(Completions "$line")
  if [ "$actual" != "$expected" ]; then
    printf 'for "%s"\n  expected: %s\n  got:      %s\n' "$line" "${expected//$'\n'/ | }" \
      "${actual//$'\n'/ | }"
    failures=$((failures + 1))
  fi
done
exit $((failures != 0))
