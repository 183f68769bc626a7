# Sourced by the package's test scripts: a temporary folder, removed at the end, and Fail, which
# tells one failed check and counts it, so that a script runs all its checks and ends with
# `exit $((failures != 0))`.
folder=$(mktemp -d) || exit 1
trap 'rm -rf "$folder"' EXIT
failures=0
Fail() {
  echo "$*"
  failures=$((failures + 1))
}
