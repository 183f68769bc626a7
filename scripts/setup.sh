#!/usr/bin/env bash
# Installs, with apt-get, whatever the build, the tests and the benchmarks need and this Debian 12
# machine lacks. Run as root; a machine that has everything is left alone.
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang clang-tidy libclang-rt-14-dev llvm
  libgtest-dev libgmock-dev libbenchmark-dev libssl-dev openssl
  nlohmann-json3-dev  # verify reads the JSON of release APIs and lock files with it
  qt6-base-dev qt6-base-dev-tools libgl-dev fonts-dejavu-core fonts-ipafont-gothic
  qt6-wayland weston xvfb
  qt6-image-formats-plugins libqt6svg6  # Qt reads WebP, TIFF, ... and SVG pictures through these
  desktop-file-utils appstream dpkg-dev groff-base strace valgrind coreutils time python3 git
  acl e2fsprogs gpg gpgv
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$package")
done

if [ ${#missing[@]} -ne 0 ]; then
  echo "setup: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
