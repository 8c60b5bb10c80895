#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests, the content tools and the game need.
# Does nothing when every package is already there; uses sudo only when not root.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-dev clang-format
  libsdl2-dev
  libgl-dev libgl1-mesa-dri libegl-mesa0 libegl-dev mesa-utils
  libode-dev
  libvorbis-dev libogg-dev
  espeak-ng
  libstb-dev
  libfreetype-dev fonts-dejavu-core
  libgtest-dev libgmock-dev googletest
  libbenchmark-dev
  xvfb xdotool
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
