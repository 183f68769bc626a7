#!/usr/bin/env bash
# Installs, with apt-get, what this Debian 12 machine lacks: what building, running and packaging
# zelvar need, and with --tests also the test and benchmark tool chain (scripts/test.sh asks for
# it). A machine that has everything is left alone, whoever runs it; installing needs root.
#   bash scripts/setup.sh [--tests]
set -euo pipefail

# Building the executable and its window, running the window, and making the Debian package.
packages=(
  build-essential cmake pkg-config libssl-dev
  nlohmann-json3-dev  # verify and unwrap read JSON (release APIs, lock files, pasted values) with it
  librhash-dev libxxhash-dev  # the window's other digests
  qt6-base-dev qt6-base-dev-tools libgl-dev fonts-dejavu-core
  qt6-base-private-dev  # the window grows with the desktop's font as with a screen's scale
  qt6-wayland
  qt6-image-formats-plugins libqt6svg6  # Qt reads WebP, TIFF, ... and SVG pictures through these
  dpkg-dev
)
# The tests, the sanitizer and fuzz builds, clang-tidy, clang-format and the benchmarks.
tests=(
  clang clang-tidy clang-format libclang-rt-14-dev llvm
  libgtest-dev libgmock-dev libbenchmark-dev openssl fonts-ipafont-gothic weston
  desktop-file-utils appstream groff-base strace valgrind coreutils time python3 git
  acl e2fsprogs gpg gpgv
  devscripts lintian  # hardening-check and lintian read the package
  xvfb xclip dbus-daemon at-spi2-core orca qt6ct  # the window on a real X display, heard by Orca
  rhash xxhash b3sum  # the yardsticks of the window's other digests
  hashdeep p7zip-full signify-openbsd nix-bin busybox  # the digest corpus's other tools
  xfsprogs btrfs-progs dosfstools exfatprogs fusefat exfat-fuse fuse  # file systems tests write on
  openssh-client curl python3-jwt python3-yaml python3-cryptography  # the pasted-text corpus's tools
)
case ${1:-} in
  "") ;;
  --tests) packages+=("${tests[@]}") ;;
  *) echo "usage: bash scripts/setup.sh [--tests]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "setup: missing ${missing[*]}; installing them needs root:" >&2
  echo "  sudo bash $0${1:+ $1}   (or, as root: apt-get install --no-install-recommends ${missing[*]})" >&2
  exit 1
fi
echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
