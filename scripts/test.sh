#!/usr/bin/env bash
# Installs, builds and runs every test through CTest, headless.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# Debug information does not change the code the tests run; line tables
# alone build sooner.
"$root/scripts/build.sh" -DENGINE_LINE_TABLES=ON
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
ctest --test-dir "$root/build" --output-on-failure -j "$(nproc)"
