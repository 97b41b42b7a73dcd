#!/usr/bin/env bash
# Plays the sample game's tours headless and writes what they show as the
# new reference pictures under tests/data/playthrough/<setting>/, in place
# of the old ones. Look at every picture that changed (git status, git diff
# --stat, an image viewer) before committing them.
# Usage: scripts/update-references.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target playthrough_tests
# A shot no tour takes any more leaves no stale picture behind.
find "$root/tests/data/playthrough" -mindepth 2 -name '*.png' -delete
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ENGINE_UPDATE_REFERENCES=1
ctest --test-dir "$build" -R '^PlayThrough/Tours\.' -j "$(nproc)" --output-on-failure
git -C "$root" status --short -- tests/data/playthrough
