#!/usr/bin/env bash
# Installs the dependencies, then configures and builds the engine, its tools,
# tests and benchmarks into build/. Extra arguments go to the CMake configure step.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" "$@" >/dev/null
cmake --build "$root/build" -j "$(nproc)"
