#!/usr/bin/env bash
# Makes the Debian package from the already built tree, then checks that it holds exactly the
# expected files, that only the window's libraries are merely recommended, and that the unpacked
# tree runs where it lies and carries consistent desktop metadata. Exits 77 (skipped) without
# dpkg's tools.
# Usage: PackageTest.sh CPACK CPACK-CONFIG VERSION EXPECTED-FILE...
set -u
cpack=$1 config=$2 version=$3
shift 3
expected=$(printf '%s\n' "$@" | LC_ALL=C sort)

for tool in dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

# shellcheck source=tests/package/Checks.sh
source "$(dirname "$0")/Checks.sh"

if ! "$cpack" --config "$config" -B "$folder" >"$folder/cpack.log" 2>&1; then
  cat "$folder/cpack.log"
  exit 1
fi
deb=$folder/zelvar_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { ls "$folder"; echo "no $deb"; exit 1; }

files=$(dpkg-deb -c "$deb" | awk '/^-/ { sub(/^\.\//, "", $6); print $6 }' | LC_ALL=C sort)
[ "$files" = "$expected" ] || Fail "the package's files differ from the expected ones:" \
  "$(diff <(echo "$expected") <(echo "$files"))"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Version)" = "$version" ] || Fail "Version is '$(field Version)', not $version"
for name in Maintainer Section Description; do
  [ -n "$(field "$name")" ] || Fail "no $name field"
done
[ -z "$(field Homepage)" ] || Fail "a Homepage field: $(field Homepage)"
# The batch mode must install without Qt: Qt may only be recommended, and only with the window.
[[ $(field Depends) == *libc6* ]] || Fail "Depends lacks libc6: $(field Depends)"
[[ $(field Depends) != *qt* ]] || Fail "Depends names Qt: $(field Depends)"
window=false
[[ $expected == *zelvar-qt.so* ]] && window=true
if $window; then
  [[ $(field Recommends) == *libqt6widgets6* ]] || Fail "Recommends lacks Qt: $(field Recommends)"
  # A native window on a Wayland session needs Qt's Wayland platform plugin.
  [[ ", $(field Recommends)," == *", qt6-wayland,"* ]] ||
    Fail "Recommends lacks the Wayland plugin: $(field Recommends)"
  # A decoded picture is shown through Qt's image format plugins, WebP and SVG among them.
  for plugin in qt6-image-formats-plugins libqt6svg6; do
    [[ ", $(field Recommends)," == *", $plugin,"* ]] ||
      Fail "Recommends lacks the image format plugin $plugin: $(field Recommends)"
  done
  # The window checks SHA digests with libcrypto; the batch mode never needs it.
  [[ $(field Recommends) == *libssl3* ]] || Fail "Recommends lacks libcrypto: $(field Recommends)"
  [[ $(field Depends) != *libssl* ]] || Fail "Depends names libcrypto: $(field Depends)"
  # So it checks CRC32, RIPEMD-160, GOST, ... with librhash and the XXH family with libxxhash.
  for library in librhash0 libxxhash0; do
    [[ $(field Recommends) == *$library* ]] || Fail "Recommends lacks $library: $(field Recommends)"
    [[ $(field Depends) != *$library* ]] || Fail "Depends names $library: $(field Depends)"
  done
else
  [ -z "$(field Recommends)" ] || Fail "Recommends without a window: $(field Recommends)"
fi

# One version everywhere a user looks: the package, the man page, the changelog, the metadata.
dpkg-deb -x "$deb" "$folder/root"
share=$folder/root/usr/share
[[ $(zcat "$share/man/man1/zelvar.1.gz" | head -n 1) == *"\"zelvar $version\""* ]] ||
  Fail "the man page's header is not of zelvar $version: $(zcat "$share/man/man1/zelvar.1.gz" | head -n 1)"
[[ $(zcat "$share/doc/zelvar/changelog.gz" | head -n 1) == "zelvar ($version) "* ]] ||
  Fail "the changelog's last entry is not $version: $(zcat "$share/doc/zelvar/changelog.gz" | head -n 1)"
if $window; then
  release=$(grep -o -m 1 '<release version="[^"]*"' "$share/metainfo/org.zelvar.Zelvar.metainfo.xml")
  [ "$release" = "<release version=\"$version\"" ] || Fail "the metadata's last release: $release"
fi

# Debian's hardening, as hardening-check reads it in the binaries themselves (control-flow
# protection is not among the flags Debian 12 builds with), and Debian's rules, as lintian reads
# the package.
binaries=("$folder/root/usr/bin/zelvar")
$window && binaries+=("$folder/root/usr/lib/zelvar/zelvar-qt.so")
if ! command -v hardening-check >/dev/null; then
  Fail "hardening-check is not installed (bash scripts/setup.sh --tests installs it)"
elif ! report=$(hardening-check --nocfprotection "${binaries[@]}" 2>&1); then
  Fail "hardening-check: $report"
fi
if ! command -v lintian >/dev/null; then
  Fail "lintian is not installed (bash scripts/setup.sh --tests installs it)"
elif ! report=$(lintian --fail-on error,warning "$deb" 2>&1); then
  Fail "lintian: $report"
fi

# The unpacked tree is a relocated install: the batch mode runs, and the executable finds its
# window module relative to itself and gets as far as looking for a display.
zelvar=$folder/root/usr/bin/zelvar
digest=$("$zelvar" -m -i abc)
[ "$digest" = 900150983cd24fb0d6963f7d28e17f72 ] || Fail "zelvar -m -i abc printed '$digest'"
if $window; then
  # No display and no platform named: QT_QPA_PLATFORM=offscreen, say, would bring the window up
  # and keep it running; timeout ends such a run instead of holding the test for ever.
  message=$(timeout 30 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$zelvar" 2>&1)
  no_display="zelvar: cannot show the window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"
  [ "$message" = "$no_display" ] || Fail "zelvar without a display said '$message'"
  # As the root of a system without /proc, where the executable cannot read its own place, it
  # must find the module where the package puts it. Given the C library alone, the loader misses
  # the window's libraries, and zelvar names the packages that bring them, all of which the
  # package recommends; given the module's libraries too, it loads the module.
  chroot=$(command -v chroot)
  if [ "$(id -u)" = 0 ] && [ -n "$chroot" ]; then
    jail=$folder/jail
    cp -a "$folder/root" "$jail"
    Libraries() { ldd "$1" | grep -oE '/[^ ]+' | while read -r library; do
      mkdir -p "$jail$(dirname "$library")" && cp -L "$library" "$jail$library"; done; }
    Libraries "$jail/usr/bin/zelvar"
    message=$(timeout 30 env -i "$chroot" "$jail" /usr/bin/zelvar 2>&1)
    pattern="^zelvar: cannot show the window: lib[^ ]+ is missing; install the window's libraries "
    pattern+="with 'apt install ([a-z0-9 .+-]+)'; any argument runs the batch tool without it "
    pattern+="\(zelvar -h\)$"
    if [[ $message =~ $pattern ]]; then
      for package in ${BASH_REMATCH[1]}; do
        [[ ", $(field Recommends)," =~ ,\ $package[\ ,] ]] ||
          Fail "zelvar names $package, which the package does not recommend: $(field Recommends)"
      done
    else
      Fail "zelvar without /proc and without Qt said '$message'"
    fi
    Libraries "$jail/usr/lib/zelvar/zelvar-qt.so"
    message=$(timeout 30 env -i "$chroot" "$jail" /usr/bin/zelvar 2>&1)
    [ "$message" = "$no_display" ] || Fail "zelvar without /proc said '$message'"
  else
    echo "not checked: a root without /proc needs chroot, and so root"
  fi
  # zelvar-window, which "Open With" starts with a file, is a link to zelvar that shows the
  # window, not a batch run of the file.
  link=$(readlink "$folder/root/usr/bin/zelvar-window")
  [ "$link" = zelvar ] || Fail "usr/bin/zelvar-window links to '$link', not zelvar"
  message=$(timeout 30 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
    "$folder/root/usr/bin/zelvar-window" "$zelvar" 2>&1)
  [ "$message" = "$no_display" ] || Fail "zelvar-window FILE without a display said '$message'"
  # The installed metadata must name a launcher the package really installs.
  if command -v appstreamcli >/dev/null &&
    ! report=$(appstreamcli validate-tree --no-net "$folder/root" 2>&1); then
    Fail "appstreamcli validate-tree on the unpacked package: $report"
  fi
fi
exit $((failures != 0))
