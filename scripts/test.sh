#!/usr/bin/env bash
# Installs, builds and runs every test through CTest, headless.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
ctest --test-dir "$root/build" --output-on-failure -j "$(nproc)"
