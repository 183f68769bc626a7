#!/usr/bin/env bash
# Compares the hardening flags the build uses with what dpkg-buildflags gives for Debian's
# packages with every hardening feature (DEB_BUILD_MAINT_OPTIONS=hardening=+all), less the
# optimisation and debugging flags and the file-prefix map, which the build leaves to its build
# type. Exits 77 (skipped) without dpkg-buildflags.
# Usage: HardeningTest.sh "CFLAGS" "CPPFLAGS" "LDFLAGS" (each a CMake list, ';' between flags)
set -u
command -v dpkg-buildflags >/dev/null || { echo "skipped: dpkg-buildflags is not installed"; exit 77; }
failures=0
for pair in CXXFLAGS:"$1" CPPFLAGS:"$2" LDFLAGS:"$3"; do
  name=${pair%%:*} ours=${pair#*:}
  debian=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$name" | tr ' ' '\n' |
    grep -vE '^(-g|-O[0-9s]?|-ffile-prefix-map=.*)?$' | LC_ALL=C sort)
  ours=$(tr ';' '\n' <<<"$ours" | LC_ALL=C sort)
  if [ "$debian" != "$ours" ]; then
    echo "$name: the build uses '$(echo $ours)', dpkg-buildflags gives '$(echo $debian)'"
    failures=$((failures + 1))
  fi
done
exit $((failures != 0))
