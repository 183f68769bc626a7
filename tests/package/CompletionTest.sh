#!/usr/bin/env bash
# Sources the bash completion script and checks what it offers for a table of command lines, in
# a folder with known files. Usage: CompletionTest.sh COMPLETION-SCRIPT
set -u
# shellcheck source=/dev/null
source "$1" || exit 1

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

# Each case: the command line, then the expected completions separated by "|".
cases=(
  "zelvar --ba|--base64-decode|--base64-encode"
  "zelvar -|--base64-decode|--base64-encode|--file|--help|--input|--md5-hash|--no-window|--output"\
"|-d|-e|-f|-h|-i|-m|-n|-o"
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
