#!/usr/bin/env bash
# Draws the sample dining room with the tests' own double-precision reference
# renderer (tests/playthrough/ReferenceRenderer.h) and stores the picture as
# tests/data/reference3d/dining.png, which the software pipeline's picture is
# compared with. Run it when the room, its camera or the renderer change, and
# look at the picture before committing it.
# Usage: scripts/update-reference-render.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j 3 --target playthrough_tests
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ENGINE_UPDATE_REFERENCE_RENDER=1
"$build/tests/playthrough_tests" --gtest_filter='ReferenceRender.*'
git -C "$root" status --short -- tests/data/reference3d
