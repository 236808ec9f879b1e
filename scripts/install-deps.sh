#!/usr/bin/env bash
# Installs what Pelmora needs to build, test and run, from Debian 12 packages; with
# `fuzz`, also what scripts/fuzz.sh needs.
# Quick when everything is already there: it only calls apt-get for what is missing.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  libvips-dev libvips-tools libexif-dev liblcms2-dev libtiff-dev libdeflate-dev zlib1g-dev libopenjp2-7-dev
  libgtest-dev googletest
  xvfb xauth x11-utils xdotool fonts-dejavu-core
  desktop-file-utils
)
# Groups named on the command line add what one more script needs.
for group in "$@"; do
  case $group in
    fuzz) PACKAGES+=(clang libclang-rt-14-dev llvm) ;;   # scripts/fuzz.sh: libFuzzer, sanitizers, symbolizer
    *) echo "install-deps.sh: unknown group $group" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
SUDO=
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Need root (or sudo) to install: ${missing[*]}" >&2; exit 1; }
  SUDO=sudo
fi
export DEBIAN_FRONTEND=noninteractive
# A fresh machine has no package lists yet; refresh them when they are old or absent.
if [ -z "$(find /var/lib/apt/lists -maxdepth 1 -name '*Packages*' -mmin -1440 2>/dev/null | head -1)" ]; then
  $SUDO apt-get update
fi
if ! $SUDO apt-get install -y --no-install-recommends "${missing[@]}"; then
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
