#!/usr/bin/env bash
# Plays the sample game's tours in a real window under a private X server
# (xvfb-run) and writes a screenshot of every shot, read back from the
# window, into a folder: the whole game to look at in a minute.
# Usage: scripts/play-tour.sh [FOLDER [FILTER]]
#   FOLDER  where the screenshots go (default: build/tour-shots), one folder per
#           setting, each picture named <tour>-<index>-<shot>.png
#   FILTER  the tours and settings to play, as a GoogleTest filter on
#           "<tour>_<mode>_<width>x<height>" (default: all; e.g. '*house*',
#           '*software_800x600')
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
folder="$(realpath -m "${1:-$build/tour-shots}")"
filter="${2:-*}"
command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed (scripts/install-deps.sh installs it)" >&2; exit 1; }
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target playthrough_tests
rm -rf "$folder"
mkdir -p "$folder"
# The frames go to SDL's X11 window; the sound to no device.
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy ENGINE_TOUR_SHOTS="$folder"
xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$build/tests/playthrough_tests" --gtest_filter="PlayThrough/Tours.*/$filter" --gtest_brief=1
echo "screenshots in $folder:"
find "$folder" -name '*.png' | sort | sed "s|^$folder/|  |"
