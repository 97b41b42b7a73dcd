#!/usr/bin/env bash
# Installs every Debian package the engine, its tools, tests and benchmarks use.
# Safe to run again: packages already present are skipped, and apt is not touched
# at all when nothing is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config python3
  libgtest-dev libgmock-dev libbenchmark-dev
  libegl-dev libgl-dev libgl1-mesa-dri
  libsdl2-dev libx11-dev xvfb xauth xdotool
  libfreetype-dev fonts-liberation fonts-vlgothic
  libcairo2-dev poppler-utils
  libjpeg62-turbo-dev zlib1g-dev libpng-dev
  libogg-dev libvorbis-dev
  libxvidcore-dev
  liblua5.1-0-dev libtolua++5.1-dev
)

# One query for all of them, read in the shell itself: a process per
# package made this check take seconds.
declare -A installed=()
while read -r package status; do
  if [ "$status" = "install ok installed" ]; then installed[$package]=1; fi
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for package in "${packages[@]}"; do
  [ -n "${installed[$package]:-}" ] || missing+=("$package")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    exec sudo "$0" "$@"
  fi
  echo "install-deps: run as root to install: ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
